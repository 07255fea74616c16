/*
 * Builds the report's two plots as SVG text: the mean spectra before and after, and a
 * time-frequency map of what was removed. Both place frequencies through the same logarithmic
 * scale from 20 Hz to 20 kHz, inside a frame given in the plot's own units. The small helpers
 * return SVG fragments that the two public functions join in painting order, as SVG draws later
 * elements over earlier ones. Styling is left to class names, apart from the colours of the
 * removal map and its scale, which come from one gradient.
 */
#include "tools/rendu/Graphiques.h"

#include "autovox/Ligne.h"
#include "quendal/Texte.h"

#include <algorithm>
#include <cmath>

namespace sorvelin::rendu
{

using quendal::fr;

namespace
{
// The plots' own units: the page scales them to its width.
constexpr double largeur = 720.0;
constexpr double fMin = 20.0, fMax = 20000.0;
constexpr double margeGauche = 66.0, margeDroite = 14.0, margeBas = 40.0;
constexpr double plageDb = 70.0;       // shown below the highest point of the input's spectrum
constexpr double coupeMaximale = 15.0; // dB at the deep end of the colour scale
// The labels' largest size (the page's narrow-screen size) and the width of
// a character at that size, generously: what a label must have room for.
constexpr double taillePolice = 24.0;
constexpr double largeurCaractere = 0.62 * taillePolice;
constexpr double hauteurRang = 28.0; // a row of hump labels

// A plot's rectangle in SVG units; y grows downwards, so `y0` is the top edge.
struct Cadre
{
    double x0, y0, x1, y1;
    double largeur() const { return x1 - x0; }
    double hauteur() const { return y1 - y0; }
};

// A number as SVG takes it: a point, one decimal.
juce::String n(double v)
{
    return juce::String(v, 1);
}

juce::String texteSvg(const juce::String& t)
{
    // The ampersand goes first, or the ones brought in by the other two replacements would be
    // escaped again.
    return t.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;");
}

// "−20": the minus sign of typesetting.
juce::String negatif(int v)
{
    return v == 0 ? juce::String("0") : fr("−") + juce::String(std::abs(v));
}

// Position on the log axis, from 0 at 20 Hz to 1 at 20 kHz; frequencies outside are held at the
// ends. 200 Hz gives log(10) / log(1000) = 1/3, so x = 66 + 640 / 3 = 279.3 in the spectra.
double tDeFrequence(double f)
{
    return std::log(juce::jlimit(fMin, fMax, f) / fMin) / std::log(fMax / fMin);
}

double xDeFrequence(double f, const Cadre& c)
{
    return c.x0 + tDeFrequence(f) * c.largeur();
}

juce::String texteFrequenceAxe(double f)
{
    // The division is cut to an integer, which suits the ticks in the table: 2000 gives "2 k".
    if (f >= 1000.0)
        return juce::String((int) (f / 1000.0)) + " k";
    return juce::String((int) f);
}

// The ticks of the frequency axis; the secondary ones are hidden on narrow
// screens.
struct Graduation
{
    double f;
    bool secondaire;
};
constexpr Graduation graduations[] = {{20, false},   {50, true},   {100, false}, {200, true},    {500, true},
                                      {1000, false}, {2000, true}, {5000, true}, {10000, false}, {20000, true}};

// Gives a whole attribute with its leading space, ready to be put inside a tag, or nothing.
juce::String classe(bool secondaire)
{
    return secondaire ? " class=\"secondaire\"" : "";
}

juce::String ligne(double x0, double y0, double x1, double y1, const char* classeLigne)
{
    return "<line x1=\"" + n(x0) + "\" y1=\"" + n(y0) + "\" x2=\"" + n(x1) + "\" y2=\"" + n(y1) + "\" class=\"" +
           classeLigne + "\"/>";
}

// `contenu` is escaped here; `classes` is inserted as it stands and must already be a valid
// attribute.
juce::String texte(double x, double y, const juce::String& contenu, const char* ancre, const char* base,
                   const juce::String& classes = {})
{
    return "<text x=\"" + n(x) + "\" y=\"" + n(y) + "\" text-anchor=\"" + ancre + "\" dominant-baseline=\"" + base +
           "\"" + classes + ">" + texteSvg(contenu) + "</text>";
}

// The frequency grid and labels: along the bottom, or up the left side.
juce::String grilleFrequences(const Cadre& c, bool verticale)
{
    juce::String s;
    for (const auto& g : graduations)
    {
        if (verticale)
        {
            const double y = c.y1 - tDeFrequence(g.f) * c.hauteur();
            s << ligne(c.x0, y, c.x1, y, "grille")
              << texte(c.x0 - 8, y, texteFrequenceAxe(g.f), "end", "central", classe(g.secondaire));
            continue;
        }
        const double x = xDeFrequence(g.f, c);
        // The labels at both ends grow inwards, so that they do not stick out of the plot.
        const char* ancre = g.f <= fMin ? "start" : g.f >= fMax ? "end" : "middle";
        s << ligne(x, c.y0, x, c.y1, "grille")
          << texte(x, c.y1 + 8, texteFrequenceAxe(g.f), ancre, "hanging", classe(g.secondaire));
    }
    return s;
}

// Greys what lies above half the sample rate.
juce::String auDelaDeNyquist(const Cadre& c, double nyquist, bool verticale)
{
    // Written as a negation so that NaN stops here too. A 44.1 kHz file has its limit at 22050 Hz,
    // past the axis, and gets no grey; at 16 kHz the limit is 8000 Hz and the grey runs from x =
    // 621.1 to 706.
    if (!(nyquist > 0.0) || nyquist >= fMax)
        return {};
    if (verticale)
    {
        const double y = c.y1 - tDeFrequence(nyquist) * c.hauteur();
        return "<rect x=\"" + n(c.x0) + "\" y=\"" + n(c.y0) + "\" width=\"" + n(c.largeur()) + "\" height=\"" +
               n(y - c.y0) + "\" class=\"absent\"/>";
    }
    const double x = xDeFrequence(nyquist, c);
    return "<rect x=\"" + n(x) + "\" y=\"" + n(c.y0) + "\" width=\"" + n(c.x1 - x) + "\" height=\"" + n(c.hauteur()) +
           "\" class=\"absent\"/>";
}

// Mean power over ± a 24th of an octave around f; where that band holds
// fewer than two bins (low frequencies), the bins on either side
// interpolated.
double puissanceAutour(const std::vector<double>& spectre, double pasHz, double f)
{
    const double q = std::pow(2.0, 1.0 / 24.0);
    const double derniere = (double) spectre.size() - 1.0;
    // Bin 0, the constant part of the signal, is kept out of the averages. With bins 10 Hz apart,
    // 1000 Hz covers 971.5 to 1029.3 Hz, so bins 98 to 102: five of them.
    const double debut = std::max(1.0, std::ceil(f / q / pasHz));
    const double fin = std::min(derniere, std::floor(f * q / pasHz));
    // Also true when no bin falls in the band and `fin` is below `debut`. With the same spacing,
    // 105 Hz gives k = 10.5, halfway between bins 10 and 11.
    if (fin - debut < 1.0)
    {
        const double k = juce::jlimit(0.0, derniere, f / pasHz);
        const auto k0 = (size_t) std::floor(k);
        const auto k1 = std::min(k0 + 1, spectre.size() - 1);
        const double t = k - (double) k0;
        return spectre[k0] * (1.0 - t) + spectre[k1] * t;
    }
    double somme = 0.0;
    for (auto k = (size_t) debut; k <= (size_t) fin; ++k)
        somme += spectre[k];
    return somme / (fin - debut + 1.0);
}

constexpr int pointsCourbe = 360;

// Points are evenly spaced on the log axis: i = 0 is 20 Hz, 120 is 200 Hz, 360 is 20 kHz.
double frequenceDuPoint(int i)
{
    return fMin * std::pow(fMax / fMin, (double) i / pointsCourbe);
}

juce::String courbeSpectre(const std::vector<double>& spectre, double pasHz, double reference, const Cadre& c,
                           double nyquistFichier, const char* classeCourbe)
{
    if (spectre.size() < 2 || !(pasHz > 0.0))
        return {};
    // Up to the highest frequency the file holds (the analysis may run at a
    // higher rate).
    double nyquist = pasHz * (double) (spectre.size() - 1);
    if (nyquistFichier > 0.0)
        nyquist = std::min(nyquist, nyquistFichier);
    juce::String d;
    for (int i = 0; i <= pointsCourbe; ++i)
    {
        const double f = frequenceDuPoint(i);
        if (f > nyquist)
            break;
        // The floor of 1e-30 keeps the logarithm finite on silence, at -300 dB.
        const double db = 10.0 * std::log10(std::max(puissanceAutour(spectre, pasHz, f), 1e-30)) - reference;
        // Values outside the 70 dB range are held on the edge of the plot. In a plot 250 high, -20
        // dB lies 20 / 70 * 250 = 71.4 below the top.
        const double y = c.y0 + juce::jlimit(0.0, plageDb, -db) / plageDb * c.hauteur();
        d << (i == 0 ? "M" : "L") << n(xDeFrequence(f, c)) << " " << n(y);
    }
    return "<path d=\"" + d + "\" class=\"" + classeCourbe + "\"/>";
}

// The humps' labels, left to right, each in the first row where it does
// not touch the one before; at most three rows. Returns the rows used.
struct Etiquette
{
    // `x` is where the hump lies; `centre` is where its text goes, which differs near the edges.
    double f, x, centre;
    int rang;
    juce::String texte;
};

// Uses only the frame's left and right edges, since its height depends on the number of rows
// returned in `rangs` (0 without labels).
std::vector<Etiquette> placerEtiquettes(const std::vector<double>& bosses, const Cadre& c, int& rangs)
{
    std::vector<Etiquette> e;
    for (const double f : bosses)
        if (std::isfinite(f) && f > 0.0)
            e.push_back({f, xDeFrequence(f, c), 0.0, 0, autovox::texteHz(f)});
    // Each row remembers only where its last label ends, so the labels must come from left to
    // right.
    std::sort(e.begin(), e.end(), [](const Etiquette& a, const Etiquette& b) { return a.x < b.x; });
    double finDuRang[3] = {-1e9, -1e9, -1e9};
    rangs = 0;
    for (auto& et : e)
    {
        const double demi = 0.5 * largeurCaractere * et.texte.length();
        // Keeps the whole text inside the frame: a hump at the left edge, x = 66, with a label
        // 89.3 wide is centred at 110.6.
        et.centre = juce::jlimit(c.x0 + demi, c.x1 - demi, et.x);
        int choisi = 0;
        double meilleur = -1e18;
        for (int r = 0; r < 3; ++r)
        {
            const double marge = et.centre - demi - finDuRang[r];
            if (marge >= 6.0)
            {
                choisi = r;
                meilleur = 1e18;
                break;
            }
            // When no row leaves the 6 units of space, the label goes to the row where it overlaps
            // least.
            if (marge > meilleur)
            {
                meilleur = marge;
                choisi = r;
            }
        }
        et.rang = choisi;
        finDuRang[choisi] = et.centre + demi;
        rangs = std::max(rangs, choisi + 1);
    }
    return e;
}

juce::String couleurHex(juce::Colour c)
{
    return "#" + c.toDisplayString(false).toLowerCase();
}

// The gradient is built once, on the first call. No cut, or a positive value, gives white; -6 dB
// falls at 6 / 15 = 0.4, on the orange stop; -15 dB and below give the darkest colour.
juce::Colour couleurDeCoupe(float db)
{
    static const juce::ColourGradient rampe = []
    {
        juce::ColourGradient r(juce::Colours::white, 0, 0, juce::Colour(0xFF3B0F4F), 1, 0, false);
        r.addColour(0.15, juce::Colour(0xFFFCE3C4));
        r.addColour(0.4, juce::Colour(0xFFF59A3C));
        r.addColour(0.7, juce::Colour(0xFFC4322E));
        return r;
    }();
    return rampe.getColourAtPosition(juce::jlimit(0.0, 1.0, (double) -db / coupeMaximale));
}

double pasDeTemps(double duree)
{
    // The first step that makes at most 8 intervals: 30 s gives 5 s, since 30 / 2 = 15 is too many
    // and 30 / 5 = 6 fits. Past 8 hours the step stays at 2 hours.
    for (const double pas : {0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0, 3600.0})
        if (duree / pas <= 8.0)
            return pas;
    return 7200.0;
}

juce::String ouvrirSvg(double hauteur, const juce::String& titre)
{
    // The title goes into an attribute, so its quotation marks are escaped as well.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"graphique\" viewBox=\"0 0 " + n(largeur) + " " +
           n(hauteur) + "\" role=\"img\" aria-label=\"" + texteSvg(titre).replace("\"", "&quot;") + "\">";
}

juce::String cadreTrace(const Cadre& c)
{
    return "<rect x=\"" + n(c.x0) + "\" y=\"" + n(c.y0) + "\" width=\"" + n(c.largeur()) + "\" height=\"" +
           n(c.hauteur()) + "\" class=\"cadre\"/>";
}
} // namespace

juce::String texteDuree(double s)
{
    if (s < 60.0)
        return (s < 10.0 ? quendal::texteDecimal(s, 1) : juce::String(juce::roundToInt(s))) + " s";
    // Rounded before it is split, so the seconds stay below 60: 119.6 gives "2:00", not "1:60".
    // 3725 gives "1:02:05".
    const int total = juce::roundToInt(s);
    const int heures = total / 3600, minutes = (total / 60) % 60, secondes = total % 60;
    auto deux = [](int v) { return juce::String(v).paddedLeft('0', 2); };
    return (heures > 0 ? juce::String(heures) + ":" + deux(minutes) : juce::String(minutes)) + ":" + deux(secondes);
}

juce::String svgSpectres(const Mesures& m, double bas, double haut, double nyquist, const std::vector<double>& bosses)
{
    // The humps' labels take rows above the plot.
    Cadre c{margeGauche, 0.0, largeur - margeDroite, 0.0};
    int rangs = 0;
    const auto etiquettes = placerEtiquettes(bosses, c, rangs);
    // Two rows of labels put the top of the plot at 66 and its bottom at 316, for a drawing 356
    // high.
    c.y0 = 10.0 + hauteurRang * rangs;
    c.y1 = c.y0 + 250.0;
    const double hauteur = c.y1 + margeBas;

    juce::String s = ouvrirSvg(hauteur, fr("Spectre moyen avant et après"));
    // The processed zone, then what the file cannot hold.
    const double x0 = xDeFrequence(std::min(bas, haut), c), x1 = xDeFrequence(std::max(bas, haut), c);
    // The bounds may come in either order, and a very narrow zone still gets one unit of width so
    // that it shows.
    s << "<rect x=\"" << n(x0) << "\" y=\"" << n(c.y0) << "\" width=\"" << n(std::max(x1 - x0, 1.0)) << "\" height=\""
      << n(c.hauteur()) << "\" class=\"zone\"/>";
    s << auDelaDeNyquist(c, nyquist, false);
    s << grilleFrequences(c, false);

    // dB grid, 0 at the input's highest point.
    double reference = -300.0;
    // Takes the same smoothed points as the curve, not the raw bins, so that 0 dB matches what is
    // drawn. Both curves use this reference, which keeps the gap between them equal to the change
    // in level.
    for (int i = 0; i <= pointsCourbe && m.spectreAvant.size() > 1 && m.pasHz > 0.0; ++i)
        reference =
            std::max(reference,
                     10.0 * std::log10(std::max(puissanceAutour(m.spectreAvant, m.pasHz, frequenceDuPoint(i)), 1e-30)));
    for (int db = 0; db <= (int) plageDb; db += 10)
    {
        const double y = c.y0 + db / plageDb * c.hauteur();
        s << ligne(c.x0, y, c.x1, y, "grille")
          << texte(c.x0 - 8, y, negatif(-db), "end", "central", classe((db / 10) % 2 == 1));
    }

    for (const auto& e : etiquettes)
    {
        const double y = 10.0 + hauteurRang * e.rang;
        // The mark stays at the hump's true frequency even where its text had to be moved
        // sideways.
        s << ligne(e.x, y + hauteurRang - 2.0, e.x, c.y1, "bosse")
          << texte(e.centre, y + hauteurRang / 2.0, e.texte, "middle", "central", " class=\"bosse\"");
    }
    s << courbeSpectre(m.spectreAvant, m.pasHz, reference, c, nyquist, "avant")
      << courbeSpectre(m.spectreApres, m.pasHz, reference, c, nyquist, "apres") << cadreTrace(c) << "</svg>";
    return s;
}

juce::String svgCorrection(const Mesures& m, double nyquist, int numero)
{
    // Identifiers are shared by the whole page, so each plot on it needs its own `numero` for its
    // scale to find its own gradient.
    const auto idEchelle = "echelle-coupe-" + juce::String(numero);
    const double largeurEchelle = 92.0;
    const Cadre c{margeGauche, 12.0, largeur - largeurEchelle, 252.0};
    const double hauteur = c.y1 + margeBas;
    juce::String s = ouvrirSvg(hauteur, fr("Ce qui a été retiré au fil du temps"));

    // One pixel per cell, low frequencies at the bottom, stretched without
    // smoothing.
    if (m.colonnes > 0 && m.lignes > 0)
    {
        // The image is not cleared first, as the loops set every pixel. `correction` holds one
        // column after another, lowest frequency first, and needs `colonnes` * `lignes` values:
        // with 4 rows, column 2 and row 1 read index 9 and land on pixel row 2, counted from the
        // top.
        juce::Image cellules(juce::Image::RGB, m.colonnes, m.lignes, false);
        for (int col = 0; col < m.colonnes; ++col)
            for (int r = 0; r < m.lignes; ++r)
                cellules.setPixelAt(col, m.lignes - 1 - r,
                                    couleurDeCoupe(m.correction[(size_t) col * (size_t) m.lignes + (size_t) r]));
        juce::MemoryOutputStream flux;
        juce::PNGImageFormat png;
        png.writeImageToStream(cellules, flux);
        s << "<image x=\"" << n(c.x0) << "\" y=\"" << n(c.y0) << "\" width=\"" << n(c.largeur()) << "\" height=\""
          << n(c.hauteur()) << "\" preserveAspectRatio=\"none\" class=\"cellules\" href=\"data:image/png;base64,"
          << juce::Base64::toBase64(flux.getData(), flux.getDataSize()) << "\"/>";
    }
    s << auDelaDeNyquist(c, nyquist, true);
    // Frequencies: the rows span fMin..fMax evenly in log frequency, as the
    // x axis of the spectra does.
    s << grilleFrequences(c, true);

    // Keeps the division below from being by zero for an empty file.
    const double duree = std::max(m.duree, 1e-3);
    const double pas = pasDeTemps(duree);
    int i = 0;
    // The small margin keeps the tick at the very end in spite of rounding in the sum.
    for (double t = 0.0; t <= duree + 1e-9; t += pas, ++i)
    {
        const double x = c.x0 + t / duree * c.largeur();
        // Only the half-second step needs a decimal. From one minute on, the ticks read as minutes
        // and seconds.
        const auto etiquette = duree < 60.0 ? quendal::texteDecimal(t, pas < 1.0 ? 1 : 0) + " s" : texteDuree(t);
        s << ligne(x, c.y0, x, c.y1, "grille")
          << texte(x, c.y1 + 8, etiquette,
                   i == 0            ? "start"
                   : x > c.x1 - 40.0 ? "end"
                                     : "middle",
                   "hanging", classe(i % 2 == 1));
    }
    s << cadreTrace(c);

    // The colour scale, 0 dB at the top.
    const Cadre barre{c.x1 + 12.0, c.y0, c.x1 + 28.0, c.y1};
    s << "<defs><linearGradient id=\"" << idEchelle << "\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">";
    // These positions repeat the stops of `couleurDeCoupe` and must change with them, or the scale
    // would no longer match the cells. They are written with two decimals because 0.15 would not
    // survive the single one of `n`.
    for (const double t : {0.0, 0.15, 0.4, 0.7, 1.0})
        s << "<stop offset=\"" << juce::String(t, 2) << "\" stop-color=\""
          << couleurHex(couleurDeCoupe((float) (-t * coupeMaximale))) << "\"/>";
    s << "</linearGradient></defs><rect x=\"" << n(barre.x0) << "\" y=\"" << n(barre.y0) << "\" width=\""
      << n(barre.largeur()) << "\" height=\"" << n(barre.hauteur()) << "\" fill=\"url(#" << idEchelle
      << ")\" class=\"cadre\"/>";
    for (int db = 0; db <= (int) coupeMaximale; db += 3)
    {
        const double y = barre.y0 + barre.hauteur() * db / coupeMaximale;
        // Narrow screens keep 0, 6, 12 and 15 dB. The 6 dB label lies at 12 + 240 * 6 / 15 = 108.
        s << texte(barre.x1 + 6, y, negatif(-db), "start", "central", classe(db == 3 || db == 9));
    }
    return s + "</svg>";
}

} // namespace sorvelin::rendu
