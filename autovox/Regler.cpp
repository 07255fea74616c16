/*
 * Chooses a track's correction setting by trying candidates on the capture itself. regler checks
 * and mends the capture, listens to it while mesurerSonie runs beside it, then classifies the
 * source and picks the zone from the results. That fixes the trial settings except "resonances"
 * and "profondeur", which conclure searches for through Essais. Later stages read what earlier
 * ones stored in the Diagnostic, so their order matters. Too little sound ends the run early with
 * only `erreur` set.
 */
#include "autovox/Regler.h"

#include "autovox/ChoixBosses.h"
#include "autovox/Classement.h"
#include "autovox/Ecoute.h"
#include "autovox/Essais.h"
#include "autovox/Ligne.h"
#include "autovox/Recherche.h"
#include "autovox/Spectres.h"
#include "autovox/Zone.h"
#include "quendal/Texte.h"
#include "quendal/analyseur/Analyseur.h"

#include <cmath>
#include <future>
#include <system_error>

namespace sorvelin::autovox
{

using quendal::fr;

namespace
{
constexpr int tramesMin = 8;
constexpr int tramesMinCapture = 4;

// Louder than any real track (+60 dBFS): held there so that no power or
// energy of the analysis can overflow.
constexpr float ampleurMax = 1000.0f;

// The capture as the analysis may read it: a sample that is not a number
// counts as silence. Copied only when something needs mending.
const juce::AudioBuffer<float>& capturePropre(const juce::AudioBuffer<float>& capture, juce::AudioBuffer<float>& copie)
{
    // A NaN fails the <= comparison, so one test catches NaN, infinities and excessive levels, and
    // the scan stops at the first.
    bool saine = true;
    for (int ch = 0; ch < capture.getNumChannels() && saine; ++ch)
    {
        const float* x = capture.getReadPointer(ch);
        for (int i = 0; i < capture.getNumSamples() && saine; ++i)
            saine = std::abs(x[i]) <= ampleurMax;
    }
    if (saine)
        return capture;
    copie.makeCopyOf(capture);
    for (int ch = 0; ch < copie.getNumChannels(); ++ch)
    {
        float* x = copie.getWritePointer(ch);
        // Infinities become silence like NaN, while a finite 5000 is held at 1000.
        for (int i = 0; i < copie.getNumSamples(); ++i)
            x[i] = std::isfinite(x[i]) ? juce::jlimit(-ampleurMax, ampleurMax, x[i]) : 0.0f;
    }
    // The result refers to one of the two arguments, so `copie` must outlive its use.
    return copie;
}

quendal::Analyseur::Bilan mesurerSonie(const juce::AudioBuffer<float>& capture, double frequence)
{
    quendal::Analyseur analyseur;
    const bool stereo = capture.getNumChannels() >= 2;
    analyseur.preparer(frequence, stereo ? 2 : 1);
    analyseur.ajouter(capture.getReadPointer(0), stereo ? capture.getReadPointer(1) : nullptr, capture.getNumSamples());
    return analyseur.bilan();
}

Reglages reglagesDEssai(const Actuels& actuels, const Classement& c, const Zone& z)
{
    // "resonances" and "profondeur" stay at their defaults here because Essais overwrites both for
    // each trial.
    Reglages r;
    r.equilibre = actuels.equilibre;
    r.brillance = actuels.brillance;
    r.retrait = false;
    r.actif = true;
    r.instrument = c.instrument;
    r.bas = (float) z.bas;
    r.haut = (float) z.haut;
    return r;
}

// Stage 9: the strength found, measured, and what it becomes.
Conclusion conclure(Essais& essais, int immobiles, bool courbeComplete)
{
    Conclusion c;
    const Essai T = [&essais](double x) { return essais(x); };
    const Anticipation anticiper = [&essais](double x) { return essais.anticiper(x); };
    c.cible = cibleRetrait(essais.bosses());
    // chercherForce needs at least one hump; without any, strength 0 means the base "resonances"
    // at 100 % depth.
    double x = essais.bosses().empty() ? 0.0 : chercherForce(T, c.cible, anticiper);
    x = securiserForce(T, x);
    // Run before the curve is copied so that these trials appear in it; x is already settled and
    // does not change.
    if (courbeComplete)
        parcourirForces(T, anticiper);

    const Cle cle = essais.cle(x);
    const Mesure m = essais(x);
    for (const auto& [k, mesure] : essais.mesures())
        c.courbe.push_back({(double) k.first, (double) k.second, mesure.retrait, mesure.creux});
    c.resonances = cle.first;
    c.profondeur = cle.second;
    c.retrait = m.retrait;
    c.creux = m.creux;
    c.bosses = essais.bosses();
    // The heights follow the order of the measured humps, which have not changed since that trial,
    // so index i matches in both lists.
    for (size_t i = 0; i < c.bosses.size(); ++i)
        c.bosses[i].apres = m.hauteurs[i];
    c.immobiles = immobiles;
    // May exceed the curve's size: when humps are dropped, the strongest trial made to test them
    // stays counted although its measure is discarded.
    c.essais = essais.nombreEssais();
    return c;
}

// Runs `f` on another thread when one can be had, else here and now.
template <typename F> auto enParallele(F f) -> std::future<decltype(f())>
{
    try
    {
        return std::async(std::launch::async, f);
    }
    catch (const std::system_error&)
    {
        // Deferred, `f` runs inside the caller's get().
        return std::async(std::launch::deferred, f);
    }
}

Decision echec(const char* raison)
{
    Decision r;
    r.erreur = fr(raison);
    return r;
}
} // namespace

Decision regler(const juce::AudioBuffer<float>& captureBrute, double frequence, const juce::String& nomPiste,
                const Actuels& actuels, bool courbeComplete)
{
    // Written as a negation so that a NaN rate is refused too.
    if (!(frequence > 0.0) || !std::isfinite(frequence) || captureBrute.getNumChannels() <= 0)
        return echec("le son entendu est vide");

    Spectres spectres(frequence);
    if (captureBrute.getNumSamples() < tramesMinCapture * spectres.taille)
        return echec("je n'ai pas entendu assez de son");

    // Declared before the future: on an early return, the future's destructor waits for a thread
    // that may still be reading this buffer.
    juce::AudioBuffer<float> copie;
    const auto& capture = capturePropre(captureBrute, copie);
    // The loudness meter does not depend on the listening: it runs beside it.
    auto sonie = enParallele([&capture, frequence] { return mesurerSonie(capture, frequence); });
    Decision r;
    Diagnostic& d = r.diagnostic;
    d.courbeComplete = courbeComplete;
    d.ecoute = ecouter(capture, spectres);
    if ((int) d.ecoute.trames.size() < tramesMin)
        return echec("je n'ai pas entendu assez de son");

    const auto bilan = sonie.get();
    d.classement = classer(nomPiste, d.ecoute, bilan);
    d.zone = zoneTraitee(d.ecoute.spectre, frequence, d.classement.frequenceBase, d.classement.instrument);

    // Essais keeps references to `capture` and `d.ecoute`, so neither may change while it is
    // working.
    Essais essais(capture, frequence, d.ecoute, reglagesDEssai(actuels, d.classement, d.zone), d.zone.bas, d.zone.haut,
                  d.classement.resonancesBase, d.classement.resonancesMax,
                  choisirBosses(d.ecoute, d.zone.bas, d.zone.haut, d.classement.instrument, frequence));
    // Strength -1 is the base "resonances" at 70 % depth. Started first, it runs on the other
    // thread while testerMobilite runs strength 2 on this one.
    if (!essais.bosses().empty())
        essais.anticiper(-1.0); // the search starts there, unless every hump proves immobile
    // Must precede conclure, whose target is computed from the humps that remain.
    const int immobiles = essais.testerMobilite();

    d.conclusion = conclure(essais, immobiles, courbeComplete);
    r.choix.instrument = d.classement.instrument;
    r.choix.resonances = (float) d.conclusion.resonances;
    r.choix.profondeur = (float) d.conclusion.profondeur;
    r.choix.bas = (float) d.zone.bas;
    r.choix.haut = (float) d.zone.haut;
    r.texte = ligneDiagnostic(d.classement, d.zone, d.conclusion, frequence);
    return r;
}

} // namespace sorvelin::autovox
