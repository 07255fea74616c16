/*
 * Turns an Auto run into parameter changes: the closure built here reads the current knobs, runs
 * the analysis, shows the decision to the witness, then converts it to values keyed by parameter
 * identifier. A decision carrying an error yields that error alone.
 */
#include "plugin/AnalyseAuto.h"

#include "plugin/Parametres.h"

namespace sorvelin
{

quendal::autoreglage::Resultat enParametres(const autovox::Decision& d)
{
    quendal::autoreglage::Resultat r;
    r.erreur = d.erreur;
    if (d.erreur.isNotEmpty())
        return r;
    using P = Parametre;
    r.valeurs = {{id(P::mode), d.choix.instrument ? 1.0f : 0.0f},
                 {id(P::resonances), d.choix.resonances},
                 {id(P::profondeur), d.choix.profondeur},
                 {id(P::bas), d.choix.bas},
                 {id(P::haut), d.choix.haut},
                 {id(P::retrait), 0.0f}};
    r.texte = d.texte;
    return r;
}

quendal::autoreglage::Auto::Calcul analyseAuto(const std::atomic<float>& equilibre, const std::atomic<float>& brillance,
                                               std::function<juce::String()> nomPiste, TemoinAuto temoin)
{
    // Both atomics are captured by reference and must outlive the closure; the name getter and the
    // witness are moved in and belong to it.
    return [&equilibre, &brillance, nomPiste = std::move(nomPiste),
            temoin = std::move(temoin)](const juce::AudioBuffer<float>& capture, double frequence)
    {
        autovox::Actuels actuels;
        actuels.equilibre = equilibre.load();
        actuels.brillance = brillance.load();
        const auto decision = autovox::regler(capture, frequence, nomPiste ? nomPiste() : juce::String(), actuels);
        // Called before the conversion, so the witness also receives decisions that ended in an
        // error.
        if (temoin)
            temoin(decision);
        return enParametres(decision);
    };
}

} // namespace sorvelin
