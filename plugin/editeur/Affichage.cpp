/*
 * Paints a frequency display in layers and turns mouse drags on its two edges into parameter
 * writes. Curves arrive through `montrer`, edge values through the parameter attachments, and both
 * end in `redessiner`, which asks for the repaint that reads them. Painting and hit-testing each
 * build a `Geometrie` from `zone`, so an edge is grabbed where it is drawn. A drag runs from
 * `mouseDown`, which picks the edge, through `mouseDrag`, which opens the gesture and writes, to
 * `mouseUp`, which closes it.
 */
#include "plugin/editeur/Affichage.h"

#include "engine/ZoneEffective.h"
#include "plugin/Parametres.h"
#include "plugin/PluginProcessor.h"
#include "plugin/editeur/Disposition.h"
#include "plugin/editeur/Geometrie.h"
#include "plugin/editeur/Theme.h"
#include "quendal/Texte.h"

#include <cmath>

namespace
{
using sorvelin::Geometrie;
using sorvelin::rayonAffichage;

// The spectrum is drawn from its own peak down to 70 dB below it, over 92 %
// of the display's height; a spectrum whose peak is at or below -150 dB is
// no sound at all and is not drawn.
constexpr float etendueSpectre = 70.0f, partSpectre = 0.92f, spectreMuet = -150.0f;
// Bins are held to this range before any arithmetic, so an infinite value cannot spoil the scale.
// Not-a-number takes the floor, which is below `spectreMuet` and therefore never makes a silent
// spectrum look audible.
constexpr float plancherSpectre = -300.0f, plafondSpectre = 300.0f;
// The second of two curves, at this opacity of the first's colours.
constexpr float opaciteSeconde = 0.4f;

// With two curves, the signal whose cut is the deepest: " (côtés)".
juce::String quelleCourbe(const sorvelin::Moteur::Courbes& c)
{
    if (c.seconde.empty())
        return {};
    // The first index is the stereo mode, the second the signal: left/right mode with
    // `voieMaximale` 1 gives "droite". Any mode other than left/right takes the first row, and any
    // `voieMaximale` other than 1 takes the first name, so the table is never read out of bounds.
    static const char* const noms[2][2] = {{"milieu", "côtés"}, {"gauche", "droite"}};
    const int voie = c.voieMaximale == 1 ? 1 : 0;
    return " (" + quendal::fr(noms[c.stereo == sorvelin::ModeStereo::gaucheDroite ? 1 : 0][voie]) + ")";
}

// The correction is drawn between these, whatever the engine says.
constexpr float coupeAffichee = -18.0f, hausseAffichee = 8.0f;
// A zone edge is taken within this many pixels.
constexpr float prise = 9.0f;
// A drag keeps the zone's edges this ratio apart.
constexpr float ecartBords = 1.5f;

// Alpha out of 255: 0x21 is 33, about 13 % opaque, and 0xBF is 191, about 75 %.
constexpr juce::uint8 opaciteSpectre = 0x21, opaciteBord = 0xBF;

// A value from the engine, held to a range; not-a-number takes `siNan`.
float borne(float v, float bas, float haut, float siNan)
{
    // The test comes first because every comparison with not-a-number is false: `jlimit` alone
    // would let it through to the path coordinates.
    return std::isnan(v) ? siNan : juce::jlimit(bas, haut, v);
}

// The bins drawn: from the first at or above 25 Hz (never bin 0) to the last
// at or below 20 kHz. Empty when debut > fin.
struct Cases
{
    // The defaults describe an empty range, which `casesMontrees` returns as it is for unusable
    // input.
    size_t debut = 1, fin = 0;
};

Cases casesMontrees(size_t n, double hzParCase)
{
    Cases c;
    if (n < 2 || !(hzParCase > 0.0) || !std::isfinite(hzParCase))
        return c;
    const double premiere = std::ceil(Geometrie::fMin / hzParCase);
    const double derniere = std::floor(Geometrie::fMax / hzParCase);
    // The bounds are compared as doubles before the cast, since converting a double too large for
    // `size_t` is undefined. A first bin past the end becomes n while the last is at most n - 1,
    // so the range comes out empty.
    c.debut = premiere < 1.0 ? 1 : premiere >= (double) n ? n : (size_t) premiere;
    c.fin = derniere >= (double) (n - 1) ? n - 1 : derniere < 1.0 ? 0 : (size_t) derniere;
    // The division may round across a limit, so both ends are checked again with the product the
    // drawing uses. `debut` is at least 1, which stops the second loop before `fin` could go below
    // zero and wrap.
    while (c.debut <= c.fin && (double) c.debut * hzParCase < Geometrie::fMin)
        ++c.debut;
    while (c.fin >= c.debut && (double) c.fin * hzParCase > Geometrie::fMax)
        --c.fin;
    return c;
}

// Walks the shown bins and calls `point(x, y)` once per group of neighbours
// less than half a pixel apart on the axis: above a few kHz several bins
// share a pixel, and a path through each of them costs without showing
// more. A group is drawn at its first bin's x, at its highest point when
// `sommet` (the spectrum's peaks stay), otherwise at its mean.
template <typename Hauteur, typename Point>
void parColonnes(const Geometrie& geo, Cases cases, double hzParCase, bool sommet, Hauteur hauteur, Point point)
{
    constexpr float demiPixel = 0.5f;
    float xGroupe = 0.0f, yGroupe = 0.0f;
    int n = 0;
    // Bins at x = 100.0, 100.2, 100.4 and 100.6 with y = 50, 40, 60 and 30 make two groups: the
    // first three are drawn at 100.0, the last at 100.6. The first group's height is 40 with
    // `sommet`, because y grows downwards and the smallest is the highest, and (50 + 40 + 60) / 3
    // = 50 without it.
    for (size_t i = cases.debut; i <= cases.fin; ++i)
    {
        const float x = geo.x((double) i * hzParCase), y = hauteur(i);
        if (n > 0 && x - xGroupe >= demiPixel)
        {
            point(xGroupe, sommet ? yGroupe : yGroupe / (float) n);
            n = 0;
        }
        if (n == 0)
        {
            xGroupe = x;
            yGroupe = y;
        }
        else
            yGroupe = sommet ? std::min(yGroupe, y) : yGroupe + y;
        ++n;
    }
    // A group is sent out only when the next one begins, so the last is still pending when the
    // loop ends.
    if (n > 0)
        point(xGroupe, sommet ? yGroupe : yGroupe / (float) n);
}
} // namespace

SorvelinEditor::Affichage::Affichage(juce::AudioProcessorValueTreeState& etat, quendal::parametres::Ecrivain& e)
    : ecrivain(e)
{
    // `valeur` is captured by reference and must be a member, as the callback runs long after this
    // constructor returns. `etat` is used only during construction, and must hold both parameters
    // since the pointer is dereferenced unchecked.
    auto suivre = [&](sorvelin::Parametre quoi, float& valeur)
    {
        auto a = std::make_unique<juce::ParameterAttachment>(
            *etat.getParameter(sorvelin::id(quoi)),
            [this, &valeur](float v)
            {
                valeur = v;
                redessiner();
            },
            nullptr);
        // Runs the callback once with the parameter's present value; without it the edge would
        // keep its built-in default until the parameter next changed.
        a->sendInitialUpdate();
        return a;
    };
    attacheBas = suivre(sorvelin::Parametre::bas, bas);
    attacheHaut = suivre(sorvelin::Parametre::haut, haut);
}

SorvelinEditor::Affichage::~Affichage()
{
    if (geste)
        if (const char* id = idDuBord(bordActif))
            ecrivain.finir(id);
}

void SorvelinEditor::Affichage::placer(juce::Rectangle<int> panneau)
{
    zone = panneau;
    setBounds(panneau.expanded(1));
}

void SorvelinEditor::Affichage::montrer(sorvelin::Moteur::Courbes& nouvelles, double frequenceDesCourbes)
{
    std::swap(courbes, nouvelles);
    frequence = frequenceDesCourbes;
    redessiner();
}

std::pair<float, float> SorvelinEditor::Affichage::bordsMontres() const
{
    return {(float) sorvelin::bordMontre(bas, frequence), (float) sorvelin::bordMontre(haut, frequence)};
}

void SorvelinEditor::Affichage::redessiner()
{
    // `repaint` takes local coordinates while `zone` is in the window's: a panel at (40, 60) puts
    // the component at (39, 59), and the area asked for starts at (1, 1).
    repaint(zone - getPosition());
}

juce::Point<int> SorvelinEditor::Affichage::dansLaFenetre(const juce::MouseEvent& e) const
{
    return e.getPosition() + getPosition();
}

void SorvelinEditor::Affichage::paint(juce::Graphics& g)
{
    // Moves the origin back to the window's, so everything painted below can use `zone` without
    // converting.
    g.setOrigin(-getPosition());
    peindreCadre(g);
    // Before the engine's first frame there is nothing else to show.
    if (courbes.spectre.empty() || !(courbes.hzParCase > 0.0) || !std::isfinite(courbes.hzParCase))
        return;
    peindreCourbes(g);
}

void SorvelinEditor::Affichage::peindreCadre(juce::Graphics& g)
{
    const auto& p = *sorvelin::paletteActuelle;
    const Geometrie geo(zone);
    const float dx = geo.dx, dy = geo.dy, dw = geo.dw, dh = geo.dh;

    g.setColour(p.surface);
    g.fillRoundedRectangle(dx, dy, dw, dh, rayonAffichage);
    g.setColour(p.trait);
    g.drawRoundedRectangle(dx, dy, dw, dh, rayonAffichage, 1.0f);

    struct Repere
    {
        double valeur;
        const char* texte;
    };
    for (const auto& [f, texte] : {Repere{100.0, "100"}, Repere{1000.0, "1 k"}, Repere{10000.0, "10 k"}})
    {
        const int x = (int) geo.x(f);
        // The line is inset by 6 pixels at both ends; at 12 pixels of height or less it would have
        // no length or run backwards. The width tests below guard the horizontal lines likewise.
        if (dh > 12.0f)
        {
            g.setColour(p.trait);
            g.drawVerticalLine(x, dy + 6.0f, dy + dh - 6.0f);
        }
        g.setColour(p.texteDiscret);
        g.setFont(sorvelin::mono(9.5f));
        g.drawText(texte, x + 4, (int) (dy + dh) - 16, 40, 12, juce::Justification::centredLeft, true);
    }

    for (const auto& [n, texte] : {Repere{-12.0, "-12"}, Repere{-6.0, "-6"}, Repere{6.0, "+6"}})
    {
        const float y = geo.y((float) n);
        if (dw > 12.0f)
        {
            g.setColour(p.trait);
            g.drawHorizontalLine((int) y, dx + 6.0f, dx + dw - 6.0f);
        }
        // A label would run into the frequency labels below this height.
        if (y <= dy + dh - 32.0f)
        {
            g.setColour(p.texteDiscret);
            g.setFont(sorvelin::mono(9.0f));
            g.drawText(texte, (int) (dx + 16.0f), (int) (y - 11.0f), 34, 11, juce::Justification::centredLeft, true);
        }
    }
    if (dw > 12.0f)
    {
        g.setColour(p.ligneZero);
        g.drawHorizontalLine((int) geo.y0, dx + 6.0f, dx + dw - 6.0f);
    }
}

// The order of layers matters: the veil goes over the silhouette and the curves to dim what lies
// outside the zone, then the edges and the texts are drawn on top so that they stay undimmed.
void SorvelinEditor::Affichage::peindreCourbes(juce::Graphics& g)
{
    const auto& p = *sorvelin::paletteActuelle;
    const Geometrie geo(zone);
    const float dx = geo.dx, dy = geo.dy, dw = geo.dw, dh = geo.dh;
    const double hz = courbes.hzParCase;

    const auto cases = casesMontrees(courbes.spectre.size(), hz);
    if (cases.debut <= cases.fin)
    {
        // The peak is sought among the shown bins only, so a strong bin 0 or one above the axis
        // does not flatten the rest.
        float crete = plancherSpectre;
        for (size_t i = cases.debut; i <= cases.fin; ++i)
            crete = std::max(crete, borne(courbes.spectre[i], plancherSpectre, plafondSpectre, plancherSpectre));

        if (crete > spectreMuet)
        {
            // For a height of 200 the scale is 0.92 × 200 / 70 = 2.63 pixels per dB: the peak
            // stands 184 pixels above the base line, a bin 35 dB lower stands at 92, and one 70 dB
            // or more below lies on the line. The `min` keeps the upper limit from passing under
            // the base line in a very short panel, where `jlimit` would get its bounds reversed.
            const float plafond = std::min(dy + 4.0f, geo.yb), echelle = partSpectre * dh / etendueSpectre;
            juce::Path silhouette;
            silhouette.startNewSubPath(geo.x((double) cases.debut * hz), geo.yb);
            parColonnes(
                geo, cases, hz, true,
                [&](size_t i)
                {
                    const float s = borne(courbes.spectre[i], plancherSpectre, plafondSpectre, plancherSpectre);
                    return juce::jlimit(plafond, geo.yb, geo.yb - (s - crete + etendueSpectre) * echelle);
                },
                [&](float x, float y) { silhouette.lineTo(x, y); });
            // The path starts and ends on the base line, so closing it adds a flat bottom and the
            // fill stays under the spectrum.
            silhouette.lineTo(dx + 8.0f + geo.largeurTrace, geo.yb);
            silhouette.closeSubPath();
            g.setColour(p.texte.withAlpha(opaciteSpectre));
            g.fillPath(silhouette);
        }
    }

    // With two curves the second is drawn first, lighter in the same colours.
    const auto tracer = [&](const std::vector<float>& correction, float opacite)
    {
        // The shorter of the two lengths is used, so a correction whose size differs from the
        // spectrum's is never read past its end. Not-a-number is drawn at 0 dB, on the zero line.
        const auto casesCorrection = casesMontrees(std::min(correction.size(), courbes.spectre.size()), hz);
        if (casesCorrection.debut > casesCorrection.fin)
            return;
        juce::Path courbe;
        bool debut = true;
        parColonnes(
            geo, casesCorrection, hz, false,
            [&](size_t i) { return geo.y(borne(correction[i], coupeAffichee, hausseAffichee, 0.0f)); },
            [&](float x, float y)
            {
                if (debut)
                    courbe.startNewSubPath(x, y);
                else
                    courbe.lineTo(x, y);
                debut = false;
            });
        // The gradient spans the panel rather than the path, so a given x has the same hue on both
        // curves.
        g.setGradientFill(juce::ColourGradient::horizontal(p.courbeDebut.withMultipliedAlpha(opacite), dx,
                                                           p.courbeFin.withMultipliedAlpha(opacite), dx + dw));
        g.strokePath(courbe, juce::PathStrokeType(2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    };
    if (!courbes.seconde.empty())
        tracer(courbes.seconde, opaciteSeconde);
    tracer(courbes.correction, 1.0f);

    const auto [basMontre, hautMontre] = bordsMontres();
    const float xb = geo.x(basMontre), xh = geo.x(hautMontre);
    {
        // The clip must end with this block, otherwise it would also cut the handles and texts
        // drawn afterwards. It lies one pixel inside the panel, which keeps the veil off the
        // outline.
        juce::Graphics::ScopedSaveState garde(g);
        juce::Path interieur;
        interieur.addRoundedRectangle(dx + 1.0f, dy + 1.0f, std::max(dw - 2.0f, 0.0f), std::max(dh - 2.0f, 0.0f),
                                      rayonAffichage - 1.0f);
        g.reduceClipRegion(interieur);
        g.setColour(p.voile);
        g.fillRect(juce::Rectangle<float>(dx, dy, xb - dx, dh));
        g.fillRect(juce::Rectangle<float>(xh, dy, dx + dw - xh, dh));
    }

    for (int bord = 0; bord < 2; ++bord)
    {
        const float x = bord == 0 ? xb : xh;
        // Either state lights the edge: `bordActif` holds for the length of a drag, `bordSurvole`
        // follows the pointer when no button is down.
        const bool enAvant = bordActif == bord || bordSurvole == bord;
        g.setColour(enAvant ? p.courbeFin : p.courbeDebut.withAlpha(opaciteBord));
        // Starting at 26 with a height of `dh` - 32, the bar ends 6 pixels above the bottom, like
        // the grid lines.
        if (dh > 32.0f)
            g.fillRect(juce::Rectangle<float>(x - 1.0f, dy + 26.0f, 2.0f, dh - 32.0f));
        g.fillRoundedRectangle(x - 4.0f, dy + dh / 2.0f - 14.0f, 8.0f, 28.0f, 4.0f);

        g.setColour(enAvant ? p.texte : p.texteSecondaire);
        g.setFont(sorvelin::mono(10.0f));
        // This puts the edge values above the axis labels, which start 16 pixels from the bottom.
        // Both values sit inside the zone, 7 pixels from their edge: the right one starts at x -
        // 69 and is 62 wide, so it ends at x - 7.
        const int y = (int) (dy + dh) - 30;
        if (bord == 0)
            g.drawText(SorvelinProcessor::texteHz(basMontre), (int) (x + 7.0f), y, 62, 12,
                       juce::Justification::centredLeft, false);
        else
            g.drawText(SorvelinProcessor::texteHz(hautMontre), (int) (x - 69.0f), y, 62, 12,
                       juce::Justification::centredRight, false);
    }

    g.setColour(p.texteDiscret);
    g.setFont(sorvelin::mono(10.0f));
    const float largeurTextes = std::max(dw - 20.0f, 0.0f), hauteurTextes = std::max(dh - 20.0f, 0.0f);
    // The box starts 28 pixels further right than the next text's and is 28 narrower, so both end
    // 10 pixels from the panel's right side.
    g.drawText(texteZone(),
               juce::Rectangle<float>(dx + 38.0f, dy + 10.0f, std::max(largeurTextes - 28.0f, 0.0f), hauteurTextes),
               juce::Justification::topLeft, true);
    // -0 would read "-0.0": nothing cut reads "0.0".
    const float coupe = borne(courbes.correctionMaximale, coupeAffichee, hausseAffichee, 0.0f) + 0.0f;
    g.drawText("correction maximale " + juce::String(coupe, 1) + " dB" + quelleCourbe(courbes),
               juce::Rectangle<float>(dx + 10.0f, dy + 10.0f, largeurTextes, hauteurTextes),
               juce::Justification::topRight, true);
}

juce::String SorvelinEditor::Affichage::texteZone() const
{
    const auto [basMontre, hautMontre] = bordsMontres();
    return quendal::fr("zone traitée ") + SorvelinProcessor::texteHz(basMontre) + quendal::fr(" – ") +
           SorvelinProcessor::texteHz(hautMontre) + quendal::fr(" · glisse les bords");
}

int SorvelinEditor::Affichage::bordSous(juce::Point<int> point) const
{
    if (!zone.contains(point))
        return -1;
    const Geometrie geo(zone);
    const auto [basMontre, hautMontre] = bordsMontres();
    // The distance is horizontal only, so an edge can be taken at any height of the panel. The
    // nearer edge wins and a tie goes to the low one: with edges at 100 and 110, x = 105 gives 0
    // and x = 106 gives 1.
    const float e0 = std::abs((float) point.x - geo.x(basMontre)), e1 = std::abs((float) point.x - geo.x(hautMontre));
    if (std::min(e0, e1) > prise)
        return -1;
    return e1 < e0 ? 1 : 0;
}

const char* SorvelinEditor::Affichage::idDuBord(int bord)
{
    // Callers use the null result as their test for "no edge", so -1 can be passed in directly.
    return bord == 0   ? sorvelin::id(sorvelin::Parametre::bas)
           : bord == 1 ? sorvelin::id(sorvelin::Parametre::haut)
                       : nullptr;
}

void SorvelinEditor::Affichage::mouseMove(const juce::MouseEvent& e)
{
    const int b = bordSous(dansLaFenetre(e));
    setMouseCursor(b >= 0 ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
    if (b != bordSurvole)
    {
        bordSurvole = b;
        redessiner();
    }
}

void SorvelinEditor::Affichage::survolerAilleurs()
{
    if (bordSurvole != -1)
    {
        bordSurvole = -1;
        redessiner();
    }
}

void SorvelinEditor::Affichage::mouseDown(const juce::MouseEvent& e)
{
    // Only the edge is remembered here; nothing is written until the pointer moves.
    bordActif = bordSous(dansLaFenetre(e));
}

void SorvelinEditor::Affichage::mouseDrag(const juce::MouseEvent& e)
{
    const char* id = idDuBord(bordActif);
    if (id == nullptr)
        return;

    // Each edge stays within its parameter's range.
    const auto& b = sorvelin::description(sorvelin::Parametre::bas);
    // The limits come from the stored values, not the edges as shown. Within the parameter ranges,
    // `bas` at 200 Hz stops the high edge at 300 Hz, and `haut` at 3000 Hz stops the low edge at
    // 2000 Hz.
    const auto& h = sorvelin::description(sorvelin::Parametre::haut);
    const float f = Geometrie(zone).frequence((float) dansLaFenetre(e).x);
    const float cible = bordActif == 1 ? juce::jlimit(std::max(ecartBords * bas, h.debut), h.fin, f)
                                       : (f < b.debut ? b.debut : std::min(f, std::min(haut / ecartBords, b.fin)));
    // `geste` keeps the answer of `commencer`: if it is false, the next move asks again and
    // `mouseUp` does not call `finir`.
    if (!geste)
        geste = ecrivain.commencer(id);
    ecrivain.glisser(id, cible);
}

void SorvelinEditor::Affichage::mouseUp(const juce::MouseEvent&)
{
    if (const char* id = idDuBord(bordActif); id != nullptr && geste)
        ecrivain.finir(id);
    // Both are reset even when no gesture was opened, as after a plain click. The repaint follows
    // because the highlight depends on `bordActif`.
    geste = false;
    bordActif = -1;
    redessiner();
}

// The edge is looked up from the pointer again because JUCE calls this after `mouseUp`, which has
// already cleared `bordActif`.
void SorvelinEditor::Affichage::mouseDoubleClick(const juce::MouseEvent& e)
{
    // Back to where a fresh instance starts: the ends of the audible range.
    const int b = bordSous(dansLaFenetre(e));
    if (const char* id = idDuBord(b))
        ecrivain.poserBrut(id,
                           sorvelin::description(b == 0 ? sorvelin::Parametre::bas : sorvelin::Parametre::haut).defaut);
}
