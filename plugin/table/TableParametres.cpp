/*
 * Holds the parameter table and the conversions that read it. A raw value goes through plage and
 * valeurLegale to become one the parameter can hold, or through indiceChoix to become a choice's
 * text. Typed text comes back through the lire functions, which try a strict reading first and
 * then fall back to a looser one. The tables are constant and nothing else is shared, so calls
 * need no particular order.
 */
#include "plugin/table/TableParametres.h"

#include "quendal/Texte.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace sorvelin
{

namespace
{
using P = Parametre;
using G = Genre;

// clang-format off
const std::array<DescriptionParametre, nombreParametres> table{{
    {P::resonances, "resonances", "Résonances", G::lineaire, 0, 100, 60, "", {}, "part de résonances retirée, %"},
    {P::equilibre, "equilibre", "Équilibre", G::lineaire, 0, 100, 60, "", {}, "correction d'équilibre à long terme, %"},
    {P::brillance, "brillance", "Brillance", G::lineaire, -100, 100, 0, "", {}, "inclinaison de la brillance, %"},
    {P::retrait, "retrait", "Écouter ce qui est retiré", G::interrupteur, 0, 1, 0, "", {"Non", "Oui"}, "écouter ce qui est retiré"},
    {P::mode, "mode", "Onglet", G::choix, 0, 1, 0, "", {"Voix", "Instrument"}, "onglet"},
    {P::profondeur, "profondeur", "Profondeur", G::lineaire, 25, 300, 100, "%", {}, "profondeur de la correction, %"},
    {P::bas, "bas", "Zone traitée : début", G::frequence, 20, 5000, 20, "", {}, "début de la zone traitée, Hz"},
    {P::haut, "haut", "Zone traitée : fin", G::frequence, 1000, 20000, 20000, "", {}, "fin de la zone traitée, Hz"},
    {P::stereo, "stereo", "Stéréo", G::choix, 0, 2, 0, "", {"Liée", "Milieu / côtés", "Gauche / droite"},
     "une courbe pour les deux canaux, ou une par milieu et côtés, ou par canal", 2},
}};
// clang-format on

const std::array<Parametre, 8> memoire{P::resonances, P::equilibre, P::brillance, P::profondeur,
                                       P::bas,        P::haut,      P::mode,      P::stereo};

// Logarithmic range for the zone edges: whole Hz below 1 kHz, 10 Hz steps
// from 1 kHz up, so that what the user sees is exactly what is stored.
juce::NormalisableRange<float> plageLog(float min, float max)
{
    // The three functions map proportion to value, value to proportion, and value to nearest step.
    // The start must be above zero, since it is a divisor inside a logarithm. Halfway through 20
    // to 5000 is 20 * sqrt(250), about 316 Hz.
    return {min, max, [](float s, float e, float p) { return s * std::pow(e / s, p); },
            [](float s, float e, float v) { return std::log(juce::jlimit(s, e, v) / s) / std::log(e / s); },
            [](float s, float e, float v)
            {
                // 316.2 becomes 316 and 1234 becomes 1230; 999.6 rounds to 1000, which is also a
                // step of the upper part.
                const float r = v < 1000.0f ? std::round(v) : std::round(v / 10.0f) * 10.0f;
                return juce::jlimit(s, e, r);
            }};
}
} // namespace

const std::array<DescriptionParametre, nombreParametres>& tableParametres()
{
    return table;
}

const DescriptionParametre& description(Parametre p)
{
    // Indexed by the enum's value, so the table's rows must stay in the enum's order.
    return table[(size_t) p];
}

// Exact, case-sensitive match. The pointer leads into the static table, so the caller must not
// free it.
const DescriptionParametre* trouverParametre(const juce::String& id)
{
    for (const auto& d : table)
        if (id == d.id)
            return &d;
    return nullptr;
}

const std::array<Parametre, 8>& ordreMemoire()
{
    return memoire;
}

int nombreChoix(const DescriptionParametre& d)
{
    int n = 0;
    // The bound is tested before the text: a choice that fills all three slots, as "stereo" does,
    // has no null to stop at.
    if (d.genre == Genre::choix || d.genre == Genre::interrupteur)
        while (n < choixMaximum && d.choix[(size_t) n] != nullptr)
            ++n;
    return n;
}

int indiceChoix(const DescriptionParametre& d, float brut)
{
    const int n = nombreChoix(d);
    if (n == 0 || std::isnan(brut))
        return 0;
    // Limited before the cast, as converting an out-of-range float to int is undefined. For
    // "stereo", 1.5 rounds to 2 and 7 is held to 2.
    return (int) juce::jlimit(0.0f, (float) (n - 1), std::round(brut));
}

const char* texteChoix(const DescriptionParametre& d, float brut)
{
    return nombreChoix(d) == 0 ? "" : d.choix[(size_t) indiceChoix(d, brut)];
}

juce::NormalisableRange<float> plage(const DescriptionParametre& d)
{
    if (d.genre == Genre::frequence)
        return plageLog(d.debut, d.fin);
    // Amounts, switches and choices all step by one, so a choice's plain value lands on its index.
    return {d.debut, d.fin, 1.0f};
}

float valeurLegale(const DescriptionParametre& d, float brut)
{
    if (std::isnan(brut))
        return brut;
    const auto p = plage(d);
    // For "bas", 9000 is held to 5000 and 1234 snaps to 1230; for "profondeur", 10 is raised to
    // 25.
    return p.snapToLegalValue(juce::jlimit(d.debut, d.fin, brut));
}

// Needs a description with two texts; the numeric kinds have null ones.
juce::String texteInterrupteur(const DescriptionParametre& d, bool allume)
{
    return quendal::fr(d.choix[allume ? 1 : 0]);
}

bool lireMotInterrupteur(const juce::String& texte, bool& allume)
{
    const auto t = texte.trim().toLowerCase();
    for (const char* oui : {"oui", "on", "vrai", "true", "yes", "1"})
        if (t == oui)
            return allume = true, true;
    for (const char* non : {"non", "off", "faux", "false", "no", "0"})
        if (t == non)
            return allume = false, true;
    return false;
}

// Words are tried before numbers; text that is neither makes the && stop early and reads as off.
bool lireInterrupteur(const juce::String& texte)
{
    bool allume = false;
    if (lireMotInterrupteur(texte, allume))
        return allume;
    double v = 0.0;
    return quendal::lireNombre(texte.trim(), v) && actif((float) v);
}

juce::String texteHz(float hz)
{
    if (hz < 1000.0f)
        return juce::String((int) std::round(hz)) + " Hz";

    // Formatted with the classic locale so that a host's locale never
    // changes the text; the decimal point then becomes a comma.
    const float khz = hz / 1000.0f;
    std::ostringstream flux;
    flux.imbue(std::locale::classic());
    // One fixed decimal below 10 kHz: 2500 gives "2,5 kHz" and 1000 gives "1,0 kHz". From there up
    // the stream's default format drops trailing zeros: 16000 gives "16 kHz", 13750 gives "13,75
    // kHz".
    if (hz < 10000.0f)
        flux << std::fixed << std::setprecision(1);
    flux << (double) khz;
    return juce::String(flux.str()).replaceCharacter('.', ',') + " kHz";
}

bool lireFrequence(const juce::String& texte, double& hz)
{
    // The unit last, then the number alone.
    auto t = texte.trim().toLowerCase();
    double facteur = 1.0;
    // "khz" is tested first because it also ends in "hz"; the other order would leave a stray "k"
    // on the number.
    if (t.endsWith("khz"))
    {
        facteur = 1000.0;
        t = t.dropLastCharacters(3);
    }
    else if (t.endsWith("hz"))
        t = t.dropLastCharacters(2);

    double v = 0.0;
    if (!quendal::lireNombre(t, v))
        return false;
    // Written only once the number has been read, so a failure leaves the caller's value alone.
    // "12,5 kHz" gives 12.5 * 1000 = 12500.
    hz = v * facteur;
    return true;
}

float lireHz(const juce::String& texte)
{
    double v = 0.0;
    if (!lireFrequence(texte, v))
        v = texte.getFloatValue(); // as the framework reads a typed number

    // Beyond any range: the range's end on that side.
    if (std::isnan(v))
        return 0.0f;
    // The limit turns an infinity into a finite value and keeps the sign, so the parameter's own
    // range then picks the right end.
    return (float) juce::jlimit(-1.0e9, 1.0e9, v);
}

} // namespace sorvelin
