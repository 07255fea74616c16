/*
 * Joins the network member to the plug-in's parameters through three callbacks: one builds a
 * snapshot from the live parameters, one gives the track name, and one hands a received setting to
 * the writer. The snapshot only reads; changes go through the writer, which turns them into host
 * gestures.
 */
#include "quendal/parametres/Brancher.h"

#include "quendal/reseau/Message.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace quendal::parametres
{

namespace
{
constexpr int longueurNom = 40;

// The double whose shortest decimal writing gives back the float, so that
// the JSON carries 0.6 rather than 0.6000000238418579.
double decimal(float v)
{
    // JSON has no writing for infinity or not a number, so both are sent as 0.
    if (!std::isfinite(v))
        return 0.0;
    // More digits are tried only while the text does not read back as the same float: 0.6 passes
    // at six, one third needs eight (0.33333334). A value that fails even at eight is simply
    // widened.
    for (int chiffres = 6; chiffres < 9; ++chiffres)
    {
        std::ostringstream ecrit;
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

void brancher(reseau::Membre& membre, Ecrivain& ecrivain, const juce::AudioProcessorValueTreeState& parametres,
              std::function<juce::String()> piste)
{
    reseau::Membre::Rappels r;
    r.releve = [&parametres] { return releve(parametres); };
    r.piste = std::move(piste);
    r.regler = [&ecrivain](const reseau::Regler& reglage) { regler(ecrivain, reglage); };
    membre.installer(std::move(r));
}

juce::var releve(const juce::AudioProcessorValueTreeState& parametres)
{
    juce::Array<juce::var> liste;
    for (auto* p : parametres.processor.getParameters())
    {
        auto* r = dynamic_cast<juce::RangedAudioParameter*>(p);
        if (r == nullptr)
            continue;
        const float valeur = r->getValue();
        auto texte = r->getText(valeur, 1024);
        const auto unite = r->getLabel();
        // A text of "3" with the unit "dB" becomes "3 dB", while "3 dB" stays as it is.
        if (unite.isNotEmpty() && !texte.endsWith(unite))
            texte << " " << unite;
        liste.add(reseau::objet({{"id", r->getParameterID()},
                                 {"nom", r->getName(longueurNom)},
                                 {"valeur", decimal(valeur)},
                                 {"brut", decimal(r->convertFrom0to1(valeur))},
                                 {"texte", texte},
                                 {"pas", r->getNumSteps()}}));
    }
    return juce::var(liste);
}

void regler(Ecrivain& ecrivain, const reseau::Regler& reglage)
{
    // Only the unit is decided here; clamping and the refusal of a non-number are left to the
    // writer.
    const auto v = (float) reglage.lu();
    if (reglage.unite == reseau::Regler::Unite::brut)
        ecrivain.poserBrut(reglage.parametre, v);
    else
        ecrivain.poserNormalise(reglage.parametre, v);
}

} // namespace quendal::parametres
