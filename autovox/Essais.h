#pragma once

#include "autovox/Bosse.h"
#include "autovox/Ecoute.h"
#include "autovox/Mesure.h"
#include "autovox/Spectres.h"
#include "engine/Moteur.h"
#include "engine/Reglages.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <future>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace sorvelin::autovox
{

// A trial setting: ("resonances", "profondeur"), whole percents.
using Cle = std::pair<int, int>;

// The setting tried at strength x (-1 … 2, clamped): -1 … 0 lowers the depth
// from 100 % to 70 %, 0 … 1 raises "resonances" from A to B, 1 … 2 raises the
// depth to 150 %.
Cle cleEssai(double x, int a, int b);

// Passes of an n-sample capture at rate F in a trial: at least two, and at
// least six seconds of correction before the pass that is measured.
int repetitions(long n, double frequence);

// The trial function T: runs a fresh correction engine over the capture with
// a candidate setting and measures how far the humps went down and whether
// the correction dug a hole elsewhere. Results are kept per setting, so that
// no setting is measured twice for the same humps; the engine's output is
// kept too, so that new humps are measured without running it again. One
// engine run may go ahead on the other core (`anticiper`): the results are
// the same whatever runs where.
class Essais
{
  public:
    // `reglages` holds everything but "resonances" and "profondeur";
    // `bosses` are the humps measured, highest first.
    Essais(const juce::AudioBuffer<float>& capture, double frequence, const Ecoute& ecoute, const Reglages& reglages,
           double bas, double haut, int resonancesBase, int resonancesMax, std::vector<Bosse> bosses);
    ~Essais();

    Essais(const Essais&) = delete;
    Essais& operator=(const Essais&) = delete;

    // T(x). The reference stays valid until the humps change.
    const Mesure& operator()(double x);

    // Starts the engine run of T(x) on another thread if none is running
    // there and the run is not known yet. True when that run is now known or
    // under way.
    bool anticiper(double x);

    // Other humps to measure: the measures are dropped, the engine runs
    // kept. The dips are still measured against the humps first given.
    void changerBosses(std::vector<Bosse> bosses);

    // Drops the humps that the strongest setting, T(2), lowers by less than
    // 1 dB. Returns how many were dropped.
    int testerMobilite();

    Cle cle(double x) const { return cleEssai(x, resonancesBase, resonancesMax); }
    const std::map<Cle, Mesure>& mesures() const { return cache; }
    const std::vector<Bosse>& bosses() const { return mesurees; }
    int nombreEssais() const { return essais; }     // measures made
    int nombrePassages() const { return passages; } // engine runs made

  private:
    using Execution = std::shared_future<std::shared_ptr<const Spectre>>;

    // The corrected capture's spectrum over the selected frames of the last
    // pass, latency compensated. Safe on any thread with its own `spectres`.
    // The first run records what the amounts do not change (`aEnregistrer`);
    // the later ones replay it (`aRejouer`), several times faster.
    std::shared_ptr<const Spectre> passer(Cle cle, Spectres& spectres, Moteur::Enregistrement* aEnregistrer,
                                          const Moteur::Enregistrement* aRejouer) const;
    const Spectre& apres(Cle cle);
    Mesure mesurer(const Spectre& apres) const;

    const juce::AudioBuffer<float>& capture;
    const double frequence;
    const Ecoute& ecoute;
    const Reglages reglages;
    const double bas, haut;
    const int resonancesBase, resonancesMax;
    const int reps;

    std::vector<Bosse> mesurees;        // the humps measured, highest first
    const std::vector<Bosse> initiales; // as first given, for the dips
    int essais = 0;
    int passages = 0;
    std::map<Cle, Mesure> cache;
    Spectres spectresIci, spectresAilleurs;
    Moteur::Enregistrement enregistrement;
    bool rejouable = false; // the recording fits in memory
    bool enregistre = false;
    Execution enAvance; // the run going ahead, if any
    // Last: destroying it waits for a run still going ahead.
    std::map<Cle, Execution> executions;
};

} // namespace sorvelin::autovox
