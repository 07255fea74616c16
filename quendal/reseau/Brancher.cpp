/*
 * Connects a network member to the plugin's parameters in both directions. Outwards, releve turns
 * the parameters into a list ready for JSON; inwards, the two setters look up an identifier, bound
 * the value and pass a normalised one to poserEnGeste. brancher wraps all three in callbacks that
 * hold the state by reference, so it must outlive them.
 */
#include "quendal/reseau/Brancher.h"

#include "quendal/Geste.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace quendal::reseau
{

namespace
{
constexpr int longueurNom = 40;

// The double whose shortest decimal writing gives back the float, so that
// the JSON carries 0.6 rather than 0.6000000238418579.
double decimal(float v)
{
    if (!std::isfinite(v))
        return 0.0;
    // 0.6f is written 0.6 at six digits, and 0.6 read back as a double converts to the same float,
    // so 0.6 is returned; a float that needs nine digits falls through to its exact value.
    for (int chiffres = 6; chiffres < 9; ++chiffres)
    {
        std::ostringstream ecrit;
        // A global locale with a decimal comma would otherwise change the text.
        ecrit.imbue(std::locale::classic());
        ecrit << std::setprecision(chiffres) << v;
        std::istringstream lu(ecrit.str());
        lu.imbue(std::locale::classic());
        double d = 0.0;
        if ((lu >> d) && (float) d == v)
            return d;
    }
    return (double) v;
}
} // namespace

void brancher(Membre& membre, juce::AudioProcessorValueTreeState& parametres)
{
    Membre::Rappels r;
    r.releve = [&parametres] { return releve(parametres); };
    r.reglerValeur = [&parametres](const juce::String& id, float v) { reglerValeur(parametres, id, v); };
    r.reglerBrut = [&parametres](const juce::String& id, float v) { reglerBrut(parametres, id, v); };
    membre.installer(std::move(r));
}

juce::var releve(const juce::AudioProcessorValueTreeState& parametres)
{
    juce::Array<juce::var> liste;
    for (auto* p : parametres.processor.getParameters())
    {
        // Only ranged parameters can convert to their own units; others are left out.
        auto* r = dynamic_cast<juce::RangedAudioParameter*>(p);
        if (r == nullptr)
            continue;
        const float valeur = r->getValue();
        auto texte = r->getText(valeur, 1024);
        const auto unite = r->getLabel();
        if (unite.isNotEmpty() && !texte.endsWith(unite))
            texte << " " << unite;
        liste.add(objet({{"id", r->getParameterID()},
                         {"nom", r->getName(longueurNom)},
                         {"valeur", decimal(valeur)},
                         {"brut", decimal(r->convertFrom0to1(valeur))},
                         {"texte", texte},
                         {"pas", r->getNumSteps()}}));
    }
    return juce::var(liste);
}

void reglerValeur(juce::AudioProcessorValueTreeState& parametres, const juce::String& id, float v)
{
    // NaN is tested first because jlimit's comparisons would let it through.
    if (auto* p = parametres.getParameter(id))
        poserEnGeste(*p, std::isnan(v) ? 0.0f : juce::jlimit(0.0f, 1.0f, v));
}

void reglerBrut(juce::AudioProcessorValueTreeState& parametres, const juce::String& id, float v)
{
    if (auto* p = parametres.getParameter(id))
    {
        const auto& plage = p->getNormalisableRange();
        // In a range of 20 to 20000, NaN becomes 0 and then 20.
        const float brut = juce::jlimit(plage.start, plage.end, std::isnan(v) ? 0.0f : v);
        poserEnGeste(*p, p->convertTo0to1(brut));
    }
}

} // namespace quendal::reseau
