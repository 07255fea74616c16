/*
 * Splits a window into rectangles by handing out its height row by row. r holds the height still
 * free, and each row takes at most that, so a short window gives empty rows rather than negative
 * heights. The title and status rows come off the top, the strip, bottom row and knobs off the
 * bottom, and the display gets what is left.
 */
#include "plugin/editeur/Disposition.h"

namespace sorvelin
{

namespace
{
constexpr int marge = 16;
constexpr int hauteurTitre = 40, hauteurLigneAuto = 20, ecartLigne = 4, hauteurPied = 15, hauteurBas = 28;
constexpr int largeurOnglets = 196, hauteurOnglets = 30;
constexpr int largeurAuto = 140, hauteurAuto = 30, ecartAuto = 10;
// The knob row: 146 pixels while at least 256 remain, then shrinking down
// to 120 as the window gets shorter.
constexpr int boutonsPleins = 146, boutonsReduits = 120, resteBoutons = 256, seuilBoutons = 230;
constexpr int largeurRetrait = 230, largeurAB = 64, largeurCopier = 116, hauteurAB = 26, ecartAB = 6;
} // namespace

Disposition disposer(int largeur, int hauteur)
{
    Disposition d;
    const int w = std::max(0, largeur - 2 * marge);
    int r = std::max(0, hauteur - 2 * marge);

    const int t = std::min(r, hauteurTitre);
    d.titre = {marge, marge, w, t};
    r -= t;
    // Right-aligned in the title row and centred on its height; the Auto button is then placed
    // from the left edge of the tabs.
    d.onglets = {marge + w - largeurOnglets, marge + (t - hauteurOnglets) / 2, largeurOnglets, hauteurOnglets};
    d.boutonAuto = {d.onglets.getX() - largeurAuto - ecartAuto, marge + t / 2 - hauteurAuto / 2, largeurAuto,
                    hauteurAuto};

    const int a = std::min(r, hauteurLigneAuto);
    d.ligneAuto = {marge, marge + t, w, a};
    d.ligne = {marge, t + marge + 2, w, std::max(a, 2) - 2};
    r -= a;
    const int g = std::min(r, ecartLigne);
    r -= g;
    const int y = marge + t + a + g;

    const int p = std::min(r, hauteurPied);
    d.pied = {marge, y + r - p, w, p};
    r -= p;
    const int b = std::min(r, hauteurBas);
    d.bas = {marge, y + r - b, w, b};
    r -= b;

    // Examples: r = 300 gives 256 - 110 = 146, r = 240 gives 130, and r = 230 gives 120. Below
    // that k stays at 120 until r itself is smaller.
    int k = r >= seuilBoutons ? std::min(r, resteBoutons) - (resteBoutons - boutonsPleins) : boutonsReduits;
    k = std::min(k, r);
    d.boutons = {marge, y + r - k, w, k};
    r -= k;
    d.affichage = {marge, y, w, r};

    const int q = d.boutons.getWidth() / 4;
    int x = d.boutons.getX(), reste = d.boutons.getWidth();
    for (size_t i = 0; i < d.molettes.size(); ++i)
    {
        // The last knob takes the rounding remainder: a width of 1001 gives 250, 250, 250 and 251.
        const int l = i + 1 < d.molettes.size() ? std::min(q, reste) : reste;
        d.molettes[i] = {x, d.boutons.getY(), l, k};
        x += l;
        reste -= l;
    }

    d.retrait = {d.bas.getX(), d.bas.getY(), largeurRetrait, d.bas.getHeight()};
    // The A/B pair is centred in the row, but pushed right when needed to stay 8 pixels clear of
    // the toggle.
    const int xAB = std::max(d.bas.getX() + d.bas.getWidth() / 2 - (largeurAB + ecartAB + largeurCopier) / 2,
                             d.retrait.getRight() + 8);
    const int yAB = d.bas.getY() + d.bas.getHeight() / 2 - hauteurAB / 2;
    d.choixAB = {xAB, yAB, largeurAB, hauteurAB};
    d.copier = {xAB + largeurAB + ecartAB, yAB, largeurCopier, hauteurAB};
    return d;
}

} // namespace sorvelin
