#pragma once

#include "quendal/autoreglage/Resultat.h"
#include "quendal/parametres/Ecrivain.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Tests only.
struct SondeAuto;

namespace quendal::autoreglage
{

// How much of the track a run listens to, seconds.
constexpr double secondesCapture = 6.0;

// "Auto": listens to six seconds of the track on the audio thread, hands
// them to a worker that runs the analysis, then applies the values it
// returns as host gestures; a further click puts the previous values back.
class Auto : private juce::Timer
{
  public:
    enum Etat
    {
        Repos = 0,
        EnEcoute = 1,
        EnCalcul = 2,
        Applique = 3,
        Echec = 4
    };

    using Valeurs = std::vector<std::pair<juce::String, float>>;
    // The analysis: given the captured audio and its sample rate, the values
    // to set. Runs on the worker, may take seconds, never touches a parameter.
    using Calcul = std::function<Resultat(const juce::AudioBuffer<float>&, double)>;
    // Milliseconds on a monotonic clock.
    using Horloge = std::function<double()>;

    // What the window and the tools show of the controller.
    struct Vue
    {
        Etat etat = Repos;
        float progression = 0.0f; // share of the listening done, 0 … 1
        juce::String message;     // the last status message; empty when there is none
    };

    // Results are written, and undone, through `ecrivain`, which must outlive
    // the controller. Without a clock, the system's monotonic one.
    Auto(parametres::Ecrivain& ecrivain, Calcul calcul, Horloge horloge = {});
    // Stops the timer and waits for a running analysis to end.
    ~Auto() override;

    // Audio setup: sizes the capture for six seconds at this rate.
    void preparer(double frequence, int canauxEntree);
    // Audio thread, lock-free and allocation-free: appends the block while a
    // capture is armed.
    void capturer(const juce::AudioBuffer<float>& bloc);
    // Message thread: starts, stops or undoes.
    void cliquer();
    // One tick, as the controller's 100 ms timer runs it on the message
    // thread: ends the listening when it is done, applies a finished
    // analysis. A caller that drives time itself (an offline render, with
    // its own clock) calls it instead of waiting for the timer.
    void avancer();

    Vue vue() const;
    // The state alone, without the message's lock.
    Etat etape() const { return (Etat) etat.load(); }
    bool minuterieActive() const { return isTimerRunning(); }

  private:
    void timerCallback() override;
    void echouer(const juce::String& raison);
    // Plain values, clamped to each parameter's range, one gesture each.
    void poser(const Valeurs& valeurs);
    // Hands the first `longueur` captured samples to a new worker.
    void lancerCalcul(int longueur);
    void arreterFil();

    parametres::Ecrivain& ecrivain;
    const Calcul calcul;
    mutable std::mutex verrou;
    juce::AudioBuffer<float> capture;
    juce::AudioBuffer<float> copie;
    double frequence = 0.0;
    double debutEcoute = 0.0;
    std::atomic<int> position{0};
    std::atomic<bool> arme{false};
    std::atomic<bool> resultatPret{false};
    std::atomic<int> etat{Repos};
    std::thread fil;
    Resultat resultat;
    Valeurs avant;
    juce::String message;
    const Horloge horloge;

    // Tests read and steer the capture through this one probe.
    friend struct ::SondeAuto;

    JUCE_DECLARE_NON_COPYABLE(Auto)
};

} // namespace quendal::autoreglage
