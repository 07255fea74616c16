#pragma once

#include "quendal/autoreglage/Resultat.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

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

    Auto() = default;
    // Stops the timer and waits for a running analysis to end.
    ~Auto() override;

    // Audio setup: sizes the capture for six seconds at this rate.
    void preparer(double frequence, int canauxEntree);
    // Audio thread, lock-free and allocation-free: appends the block while a
    // capture is armed.
    void capturer(const juce::AudioBuffer<float>& bloc);
    // Message thread: starts, stops or undoes.
    void cliquer(juce::AudioProcessorValueTreeState& parametres);
    // Message thread, every 100 ms while listening or computing.
    void timerCallback() override;

    void echouer(const juce::String& raison);
    // Plain values, clamped to each parameter's range, one gesture each.
    void poser(const Valeurs& valeurs);
    // Hands the first `longueur` captured samples to a new worker.
    void lancerCalcul(int longueur);

    bool minuterieActive() const { return isTimerRunning(); }

    std::function<Resultat(const juce::AudioBuffer<float>&, double)> calcul;
    std::mutex verrou;
    juce::AudioBuffer<float> capture;
    juce::AudioBuffer<float> copie;
    double frequence = 0.0;
    double debutEcoute = 0.0;
    std::atomic<int> position { 0 };
    std::atomic<bool> arme { false };
    std::atomic<bool> resultatPret { false };
    std::atomic<int> etat { Repos };
    juce::AudioProcessorValueTreeState* parametres = nullptr;
    std::thread fil;
    Resultat resultat;
    Valeurs avant;
    juce::String message;
    // Milliseconds on a monotonic clock; replaceable so that the listening
    // time limit can be exercised without waiting for it.
    std::function<double()> horloge = [] { return juce::Time::getMillisecondCounterHiRes(); };

private:
    void arreterFil();

    JUCE_DECLARE_NON_COPYABLE(Auto)
};

} // namespace quendal::autoreglage
