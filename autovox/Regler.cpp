#include "autovox/Regler.h"

#include "autovox/ChoixBosses.h"
#include "autovox/Classement.h"
#include "autovox/Ecoute.h"
#include "autovox/Essais.h"
#include "autovox/Ligne.h"
#include "autovox/Recherche.h"
#include "autovox/Spectres.h"
#include "autovox/Zone.h"
#include "plugin/Parametres.h"
#include "quendal/Texte.h"
#include "quendal/analyseur/Analyseur.h"

#include <cmath>
#include <future>
#include <system_error>

namespace sorvelin::autovox
{

using quendal::fr;
using quendal::autoreglage::Resultat;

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
        for (int i = 0; i < copie.getNumSamples(); ++i)
            x[i] = std::isfinite(x[i]) ? juce::jlimit(-ampleurMax, ampleurMax, x[i]) : 0.0f;
    }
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

void copierEcoute(const Ecoute& e, Diagnostic& d)
{
    d.partVoisee = e.partVoisee;
    d.sautMedian = e.sautMedian;
    d.partStable = e.partStable;
    d.f0Median = e.f0Median;
    d.f0Bas = e.f0Bas;
    d.f0Haut = e.f0Haut;
    d.partSifflante = e.partSifflante;
    d.variationTimbre = e.variationTimbre;
    d.clarteMediane = e.clarteMediane;
}

void copierClassement(const Classement& c, const Zone& z, Diagnostic& d)
{
    d.famille = c.famille;
    d.familleConfirmee = c.familleConfirmee;
    d.voixEntendue = c.voixEntendue;
    d.instrument = c.instrument;
    d.resonancesBase = (float) c.resonancesBase;
    d.resonancesMax = (float) c.resonancesMax;
    d.bas = (float) z.bas;
    d.haut = (float) z.haut;
}

Reglages reglagesDEssai(const Actuels& actuels, const Classement& c, const Zone& z)
{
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
Resultat conclure(Essais& essais, const Classement& c, const Zone& z, Diagnostic& d)
{
    const Essai T = [&essais](double x) { return essais(x); };
    const Anticipation anticiper = [&essais](double x) { return essais.anticiper(x); };
    d.cible = cibleRetrait(essais.bosses);
    double x = essais.bosses.empty() ? 0.0 : chercherForce(T, d.cible, anticiper);
    x = securiserForce(T, x);
    if (d.courbeComplete)
        parcourirForces(T, anticiper);

    const Cle cle = essais.cle(x);
    const Mesure m = essais(x);
    for (const auto& [k, mesure] : essais.mesures())
        d.courbe.push_back({(double) k.first, (double) k.second, mesure.retrait, mesure.creux});
    d.resonances = (float) cle.first;
    d.profondeur = (float) cle.second;
    d.retrait = m.retrait;
    d.creux = m.creux;
    d.bosses = essais.bosses;
    for (size_t i = 0; i < d.bosses.size(); ++i)
        d.bosses[i].apres = m.hauteurs[i];
    d.essais = essais.essais;

    Resultat r;
    using P = Parametre;
    r.valeurs = {{id(P::mode), c.instrument ? 1.0f : 0.0f},
                 {id(P::resonances), (float) cle.first},
                 {id(P::profondeur), (float) cle.second},
                 {id(P::bas), (float) z.bas},
                 {id(P::haut), (float) z.haut},
                 {id(P::retrait), 0.0f}};

    Conclusion l;
    l.instrument = c.instrument;
    l.famille = c.famille;
    l.resonances = cle.first;
    l.profondeur = cle.second;
    l.bas = z.bas;
    l.haut = z.haut;
    l.bosses = d.bosses;
    l.immobiles = d.immobiles;
    l.retrait = m.retrait;
    r.texte = ligneDiagnostic(l);
    return r;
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
        return std::async(std::launch::deferred, f);
    }
}

Resultat echec(const char* raison)
{
    Resultat r;
    r.erreur = fr(raison);
    return r;
}
} // namespace

Resultat regler(const juce::AudioBuffer<float>& captureBrute, double frequence, const juce::String& nomPiste,
                const Actuels& actuels, Diagnostic* diagnostic)
{
    if (!(frequence > 0.0) || !std::isfinite(frequence) || captureBrute.getNumChannels() <= 0)
        return echec("le son entendu est vide");

    Spectres spectres(frequence);
    if (captureBrute.getNumSamples() < tramesMinCapture * spectres.taille)
        return echec("je n'ai pas entendu assez de son");

    juce::AudioBuffer<float> copie;
    const auto& capture = capturePropre(captureBrute, copie);
    // The loudness meter does not depend on the listening: it runs beside it.
    auto sonie = enParallele([&capture, frequence] { return mesurerSonie(capture, frequence); });
    const Ecoute ecoute = ecouter(capture, spectres);
    if ((int) ecoute.trames.size() < tramesMin)
        return echec("je n'ai pas entendu assez de son");

    Diagnostic d;
    if (diagnostic != nullptr)
        d.courbeComplete = diagnostic->courbeComplete;
    copierEcoute(ecoute, d);

    const auto bilan = sonie.get();
    const Classement classement = classer(nomPiste, ecoute, bilan);
    const Zone zone = zoneTraitee(ecoute.spectre, frequence, classement.frequenceBase, classement.instrument);
    copierClassement(classement, zone, d);

    Essais essais(capture, frequence, ecoute, reglagesDEssai(actuels, classement, zone), zone.bas, zone.haut,
                  classement.resonancesBase, classement.resonancesMax);
    essais.bosses = choisirBosses(ecoute, zone.bas, zone.haut, classement.instrument, frequence);
    essais.bossesInitiales = essais.bosses;
    if (!essais.bosses.empty())
        essais.anticiper(-1.0); // the search starts there, unless every hump proves immobile
    d.immobiles = essais.testerMobilite();

    auto resultat = conclure(essais, classement, zone, d);
    if (diagnostic != nullptr)
        *diagnostic = std::move(d);
    return resultat;
}

} // namespace sorvelin::autovox
