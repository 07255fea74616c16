/*
 * A single table describes the parameters, and the layout and the lookups are all drawn from it.
 * reglages() walks the table and creer() turns each row into a framework parameter according to
 * its kind. Zone edges get a logarithmic range and their own pair of text conversions, texteHz for
 * display and lireHz for typed entries.
 */
#include "plugin/Parametres.h"

#include "quendal/Texte.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace sorvelin
{

namespace
{
constexpr int versionParametres = 1;

using P = Parametre;
using G = Genre;

// Each row must sit at the index equal to its Parametre value, since description() indexes the
// table without comparing identifiers. The id strings are what saved states and host automation
// refer to, so renaming one cuts it off from existing sessions.
const std::array<DescriptionParametre, nombreParametres> table{{
    {P::resonances, "resonances", "Résonances", G::lineaire, 0, 100, 60, "", {}, "part de résonances retirée, %"},
    {P::equilibre, "equilibre", "Équilibre", G::lineaire, 0, 100, 60, "", {}, "correction d'équilibre à long terme, %"},
    {P::brillance, "brillance", "Brillance", G::lineaire, -100, 100, 0, "", {}, "inclinaison de la brillance, %"},
    {P::retrait, "retrait", "Écouter ce qui est retiré", G::interrupteur, 0, 1, 0, "", {}, "écouter ce qui est retiré"},
    {P::mode, "mode", "Onglet", G::choix, 0, 1, 0, "", {"Voix", "Instrument"}, "onglet"},
    {P::profondeur, "profondeur", "Profondeur", G::lineaire, 25, 300, 100, "%", {}, "profondeur de la correction, %"},
    {P::bas, "bas", "Zone traitée : début", G::frequence, 20, 5000, 20, "", {}, "début de la zone traitée, Hz"},
    {P::haut, "haut", "Zone traitée : fin", G::frequence, 1000, 20000, 20000, "", {}, "fin de la zone traitée, Hz"},
}};

// `retrait` is left out and `mode` comes last, so a position here is not an index into the table.
const std::array<Parametre, 7> memoire{P::resonances, P::equilibre, P::brillance, P::profondeur,
                                       P::bas,        P::haut,      P::mode};

// Logarithmic range for the zone edges: whole Hz below 1 kHz, 10 Hz steps
// from 1 kHz up, so that what the user sees is exactly what is stored.
juce::NormalisableRange<float> plageLog(float min, float max)
{
    // Proportion to value, value to proportion, then snapping. On 20 to 5000, the middle position
    // gives 20 * sqrt(250), about 316.2, which snaps to 316. The lower bound must be above zero
    // for the ratio and the logarithm to exist.
    return {min, max, [](float s, float e, float p) { return s * std::pow(e / s, p); },
            [](float s, float e, float v) { return std::log(juce::jlimit(s, e, v) / s) / std::log(e / s); },
            [](float s, float e, float v)
            {
                // 1234 becomes 1230, while 432.4 becomes 432. The clamp comes after the rounding
                // so that a rounded value cannot leave the range.
                const float r = v < 1000.0f ? std::round(v) : std::round(v / 10.0f) * 10.0f;
                return juce::jlimit(s, e, r);
            }};
}

std::unique_ptr<juce::RangedAudioParameter> creer(const DescriptionParametre& d)
{
    const juce::ParameterID identifiant{d.id, versionParametres};
    const auto nom = quendal::fr(d.nom);
    switch (d.genre)
    {
    case Genre::lineaire:
        return std::make_unique<juce::AudioParameterFloat>(
            identifiant, nom, juce::NormalisableRange<float>(d.debut, d.fin, 1.0f), d.defaut,
            juce::AudioParameterFloatAttributes().withLabel(d.unite));
    case Genre::frequence:
        return std::make_unique<juce::AudioParameterFloat>(
            identifiant, nom, plageLog(d.debut, d.fin), d.defaut,
            juce::AudioParameterFloatAttributes()
                .withLabel(d.unite)
                .withStringFromValueFunction([](float valeur, int) { return texteHz(valeur); })
                .withValueFromStringFunction([](const juce::String& texte) { return lireHz(texte); }));
    case Genre::interrupteur:
        return std::make_unique<juce::AudioParameterBool>(identifiant, nom, d.defaut > 0.5f);
    // Leaves the switch instead of returning, because the list of choices has to be built first;
    // the default is then used as an index into that list.
    case Genre::choix:
        break;
    }
    juce::StringArray choix;
    for (const char* c : d.choix)
        choix.add(quendal::fr(c));
    return std::make_unique<juce::AudioParameterChoice>(identifiant, nom, choix, (int) d.defaut);
}
} // namespace

const std::array<DescriptionParametre, nombreParametres>& tableParametres()
{
    return table;
}

const DescriptionParametre& description(Parametre p)
{
    return table[(size_t) p];
}

const DescriptionParametre* trouverParametre(const juce::String& id)
{
    // The comparison is case-sensitive. The pointer returned refers to the static table, so
    // callers neither free it nor have to copy the row.
    for (const auto& d : table)
        if (id == d.id)
            return &d;
    return nullptr;
}

const std::array<Parametre, 7>& ordreMemoire()
{
    return memoire;
}

juce::AudioProcessorValueTreeState::ParameterLayout reglages()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& d : table)
        layout.add(creer(d));
    return layout;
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
    // Below 10 kHz one decimal is forced, so 2000 reads "2,0 kHz". From there up the stream's
    // default format drops trailing zeros: 12500 gives "12,5 kHz" and 20000 gives "20 kHz".
    if (hz < 10000.0f)
        flux << std::fixed << std::setprecision(1);
    flux << (double) khz;
    return juce::String(flux.str()).replaceCharacter('.', ',') + " kHz";
}

float lireHz(const juce::String& texte)
{
    // The unit last, then the number alone.
    auto t = texte.trim().toLowerCase();
    double facteur = 1.0;
    // "khz" has to be tested before "hz", since it ends in "hz" too: the other order would leave
    // the k attached to the number and lose the factor of 1000.
    if (t.endsWith("khz"))
    {
        facteur = 1000.0;
        t = t.dropLastCharacters(3);
    }
    else if (t.endsWith("hz"))
        t = t.dropLastCharacters(2);

    double v = 0.0;
    if (quendal::lireNombre(t, v))
        v *= facteur;
    else
        v = texte.getFloatValue(); // as the framework reads a typed number

    // Beyond any range: the range's end on that side.
    if (std::isnan(v))
        return 0.0f;
    // NaN is handled before this point because a clamp built on comparisons does not catch it.
    // Infinities end at plus or minus 1e9, which a float can hold.
    return (float) juce::jlimit(-1.0e9, 1.0e9, v);
}

} // namespace sorvelin
