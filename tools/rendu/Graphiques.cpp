#include "tools/rendu/Graphiques.h"

#include "plugin/Parametres.h"
#include "plugin/editeur/Theme.h"
#include "quendal/Texte.h"

#include <algorithm>
#include <cmath>

namespace sorvelin::rendu
{

using quendal::fr;

namespace
{
constexpr float echelle = 2.0f; // pixels per CSS pixel
constexpr int largeur = 960;
constexpr double fMin = 20.0, fMax = 20000.0;
constexpr float margeGauche = 52.0f, margeDroite = 16.0f, margeHaut = 14.0f, margeBas = 34.0f;
constexpr double plageDb = 70.0;       // shown below the highest point of the input's spectrum
constexpr float coupeMaximale = 15.0f; // dB at the deep end of the colour scale

const juce::Colour couleurAvant{0xFF9A9AA6};
const juce::Colour couleurApres{0xFF1F6FD1};
const juce::Colour couleurBosse{0xFFD1342F};

juce::Image nouvelleImage(int hauteur, juce::Graphics*& g, std::unique_ptr<juce::Graphics>& proprietaire)
{
    juce::Image image(juce::Image::RGB, (int) (largeur * echelle), (int) (hauteur * echelle), true);
    proprietaire = std::make_unique<juce::Graphics>(image);
    g = proprietaire.get();
    g->addTransform(juce::AffineTransform::scale(echelle));
    g->fillAll(juce::Colours::white);
    return image;
}

float xDeFrequence(double f, juce::Rectangle<float> zone)
{
    const double t = std::log(juce::jlimit(fMin, fMax, f) / fMin) / std::log(fMax / fMin);
    return zone.getX() + (float) t * zone.getWidth();
}

juce::String texteFrequenceAxe(double f)
{
    if (f >= fMax)
        return "20 kHz";
    return f >= 1000.0 ? juce::String((int) (f / 1000.0)) + " k" : juce::String((int) f);
}

// Frequency grid and labels along the bottom of `zone`.
void grilleFrequences(juce::Graphics& g, juce::Rectangle<float> zone, bool verticale)
{
    g.setFont(police(11.0f, false));
    for (const double f : {20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0})
    {
        if (verticale)
        {
            const float y = zone.getBottom() - (xDeFrequence(f, {0, 0, zone.getHeight(), 1}));
            g.setColour(CLAIR.trait.withAlpha(0.5f));
            g.drawHorizontalLine((int) std::round(y), zone.getX(), zone.getRight());
            g.setColour(CLAIR.texteDiscret);
            g.drawText(texteFrequenceAxe(f), juce::Rectangle<float>(0, y - 7, margeGauche - 6, 14),
                       juce::Justification::centredRight);
            continue;
        }
        const float x = xDeFrequence(f, zone);
        g.setColour(CLAIR.trait.withAlpha(0.5f));
        g.drawVerticalLine((int) std::round(x), zone.getY(), zone.getBottom());
        g.setColour(CLAIR.texteDiscret);
        const bool derniere = f >= fMax;
        g.drawText(texteFrequenceAxe(f),
                   juce::Rectangle<float>(derniere ? x - 60 : x - 24, zone.getBottom() + 4, derniere ? 60 : 48, 14),
                   derniere ? juce::Justification::centredRight : juce::Justification::centred);
    }
}

// Mean power over ± a 24th of an octave around f; where that band holds
// fewer than two bins (low frequencies), the bins on either side
// interpolated.
double puissanceAutour(const std::vector<double>& spectre, double pasHz, double f)
{
    const double q = std::pow(2.0, 1.0 / 24.0);
    const double derniere = (double) spectre.size() - 1.0;
    const double debut = std::max(1.0, std::ceil(f / q / pasHz));
    const double fin = std::min(derniere, std::floor(f * q / pasHz));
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

juce::Path courbeSpectre(const std::vector<double>& spectre, double pasHz, double reference,
                         juce::Rectangle<float> zone)
{
    juce::Path p;
    if (spectre.size() < 2 || !(pasHz > 0.0))
        return p;
    // Up to the highest frequency the file holds.
    const double nyquist = pasHz * (double) (spectre.size() - 1);
    const int points = 480;
    for (int i = 0; i <= points; ++i)
    {
        const double f = fMin * std::pow(fMax / fMin, (double) i / points);
        if (f > nyquist)
            break;
        const double db = 10.0 * std::log10(std::max(puissanceAutour(spectre, pasHz, f), 1e-30)) - reference;
        const float y = zone.getY() + (float) (juce::jlimit(0.0, plageDb, -db) / plageDb) * zone.getHeight();
        const float x = xDeFrequence(f, zone);
        if (i == 0)
            p.startNewSubPath(x, y);
        else
            p.lineTo(x, y);
    }
    return p;
}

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
    for (const double pas : {0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0, 3600.0})
        if (duree / pas <= 8.0)
            return pas;
    return 7200.0;
}

void legende(juce::Graphics& g, juce::Rectangle<float> zone)
{
    g.setFont(police(12.0f, false));
    auto r = juce::Rectangle<float>(zone.getRight() - 170, zone.getY() + 8, 160, 18);
    for (const auto& [texte, couleur] : {std::pair{fr("avant"), couleurAvant}, std::pair{fr("après"), couleurApres}})
    {
        g.setColour(couleur);
        g.fillRect(r.getX(), r.getCentreY() - 1.5f, 22.0f, 3.0f);
        g.setColour(CLAIR.texte);
        g.drawText(texte, r.withTrimmedLeft(28), juce::Justification::centredLeft);
        r.translate(80, 0);
    }
}

// The humps' labels, left to right, a row lower when they would touch.
void etiquetterBosses(juce::Graphics& g, juce::Rectangle<float> zone, const std::vector<double>& bosses)
{
    auto tries = bosses;
    std::sort(tries.begin(), tries.end());
    float derniereEtiquette = -1e9f;
    int rang = 0;
    for (const double f : tries)
    {
        const float x = xDeFrequence(f, zone);
        rang = x - derniereEtiquette < 56.0f ? (rang + 1) % 3 : 0;
        derniereEtiquette = x;
        const float ligne = zone.getY() + 2 + 13.0f * (float) rang;
        g.setColour(couleurBosse.withAlpha(0.7f));
        const float tirets[] = {4.0f, 3.0f};
        g.drawDashedLine(juce::Line<float>(x, ligne + 14, x, zone.getBottom()), tirets, 2, 1.2f);
        g.setColour(couleurBosse);
        g.drawText(texteHz((float) f), juce::Rectangle<float>(x - 40, ligne, 80, 14), juce::Justification::centred);
    }
}
} // namespace

juce::String texteDuree(double s)
{
    if (s < 60.0)
        return (s < 10.0 ? juce::String(s, 1).replaceCharacter('.', ',') : juce::String(juce::roundToInt(s))) + " s";
    const int total = juce::roundToInt(s);
    const int heures = total / 3600, minutes = (total / 60) % 60, secondes = total % 60;
    auto deux = [](int v) { return juce::String(v).paddedLeft('0', 2); };
    return (heures > 0 ? juce::String(heures) + ":" + deux(minutes) : juce::String(minutes)) + ":" + deux(secondes);
}

juce::Image imageSpectres(const Mesures& m, float bas, float haut, const std::vector<double>& bosses)
{
    juce::Graphics* g = nullptr;
    std::unique_ptr<juce::Graphics> proprietaire;
    const int hauteur = 320;
    auto image = nouvelleImage(hauteur, g, proprietaire);
    const juce::Rectangle<float> zone(margeGauche, margeHaut, largeur - margeGauche - margeDroite,
                                      hauteur - margeHaut - margeBas);

    // The processed zone.
    const float x0 = xDeFrequence(std::min(bas, haut), zone), x1 = xDeFrequence(std::max(bas, haut), zone);
    g->setColour(couleurApres.withAlpha(0.08f));
    g->fillRect(juce::Rectangle<float>(x0, zone.getY(), std::max(x1 - x0, 1.0f), zone.getHeight()));
    g->setColour(couleurApres.withAlpha(0.6f));
    g->setFont(police(11.0f, false));
    g->drawText(fr("zone traitée"), juce::Rectangle<float>(x0 + 4, zone.getBottom() - 18, 100, 14),
                juce::Justification::centredLeft);

    grilleFrequences(*g, zone, false);
    // dB grid, 0 at the input's highest point.
    double reference = -300.0;
    for (int i = 0; i <= 480 && m.spectreAvant.size() > 1 && m.pasHz > 0.0; ++i)
    {
        const double f = fMin * std::pow(fMax / fMin, i / 480.0);
        reference =
            std::max(reference, 10.0 * std::log10(std::max(puissanceAutour(m.spectreAvant, m.pasHz, f), 1e-30)));
    }
    g->setFont(police(11.0f, false));
    for (int db = 0; db <= (int) plageDb; db += 10)
    {
        const float y = zone.getY() + (float) (db / plageDb) * zone.getHeight();
        g->setColour(CLAIR.trait.withAlpha(0.5f));
        g->drawHorizontalLine((int) std::round(y), zone.getX(), zone.getRight());
        g->setColour(CLAIR.texteDiscret);
        g->drawText((db == 0 ? juce::String("0") : "-" + juce::String(db)) + " dB",
                    juce::Rectangle<float>(0, y - 7, margeGauche - 6, 14), juce::Justification::centredRight);
    }

    etiquetterBosses(*g, zone, bosses);

    g->setColour(couleurAvant);
    g->strokePath(courbeSpectre(m.spectreAvant, m.pasHz, reference, zone), juce::PathStrokeType(1.5f));
    g->setColour(couleurApres);
    g->strokePath(courbeSpectre(m.spectreApres, m.pasHz, reference, zone), juce::PathStrokeType(2.0f));
    g->setColour(CLAIR.trait);
    g->drawRect(zone, 1.0f);
    legende(*g, zone);
    proprietaire.reset();
    return image;
}

juce::Image imageCorrection(const Mesures& m)
{
    juce::Graphics* g = nullptr;
    std::unique_ptr<juce::Graphics> proprietaire;
    const int hauteur = 280;
    auto image = nouvelleImage(hauteur, g, proprietaire);
    const float largeurEchelle = 70.0f;
    const juce::Rectangle<float> zone(margeGauche, margeHaut, largeur - margeGauche - margeDroite - largeurEchelle,
                                      hauteur - margeHaut - margeBas);

    // One pixel per cell, low frequencies at the bottom, then stretched
    // without smoothing.
    if (m.colonnes > 0 && m.lignes > 0)
    {
        juce::Image cellules(juce::Image::RGB, m.colonnes, m.lignes, false);
        for (int c = 0; c < m.colonnes; ++c)
            for (int r = 0; r < m.lignes; ++r)
                cellules.setPixelAt(c, m.lignes - 1 - r,
                                    couleurDeCoupe(m.correction[(size_t) c * (size_t) m.lignes + (size_t) r]));
        g->setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
        g->drawImage(cellules, zone);
    }

    // Frequencies: the rows span fMin..fMax evenly in log frequency, as the
    // x axis of the spectra does.
    grilleFrequences(*g, zone, true);
    const double duree = std::max(m.duree, 1e-3);
    const double pas = pasDeTemps(duree);
    g->setFont(police(11.0f, false));
    for (double t = 0.0; t <= duree + 1e-9; t += pas)
    {
        const float x = zone.getX() + (float) (t / duree) * zone.getWidth();
        g->setColour(CLAIR.trait.withAlpha(0.35f));
        g->drawVerticalLine((int) std::round(x), zone.getY(), zone.getBottom());
        g->setColour(CLAIR.texteDiscret);
        const auto texte =
            duree < 60.0 ? juce::String(t, pas < 1.0 ? 1 : 0).replaceCharacter('.', ',') + " s" : texteDuree(t);
        g->drawText(texte, juce::Rectangle<float>(x - 30, zone.getBottom() + 4, 60, 14), juce::Justification::centred);
    }
    g->setColour(CLAIR.trait);
    g->drawRect(zone, 1.0f);

    // The colour scale, 0 dB at the top.
    const juce::Rectangle<float> barre(zone.getRight() + 18, zone.getY(), 14, zone.getHeight());
    for (int y = 0; y < (int) barre.getHeight(); ++y)
    {
        g->setColour(couleurDeCoupe(-coupeMaximale * (float) y / barre.getHeight()));
        g->fillRect(barre.getX(), barre.getY() + (float) y, barre.getWidth(), 1.0f);
    }
    g->setColour(CLAIR.trait);
    g->drawRect(barre, 1.0f);
    for (int db = 0; db <= (int) coupeMaximale; db += 3)
    {
        const float y = barre.getY() + barre.getHeight() * (float) db / coupeMaximale;
        g->setColour(CLAIR.texteDiscret);
        g->drawText((db == 0 ? juce::String("0") : "-" + juce::String(db)) + " dB",
                    juce::Rectangle<float>(barre.getRight() + 4, y - 7, 44, 14), juce::Justification::centredLeft);
    }
    proprietaire.reset();
    return image;
}

} // namespace sorvelin::rendu
