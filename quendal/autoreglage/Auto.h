#pragma once

#include "quendal/autoreglage/Resultat.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace quendal::autoreglage
{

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

    Auto() = default;
    ~Auto() override;

    // Audio setup: sizes the capture for six seconds at this rate.
    void preparer(double frequence, int canauxEntree);
    // Audio thread, lock-free: appends the block while a capture is armed.
    void capturer(const juce::AudioBuffer<float>& bloc);
    // Message thread: starts, stops or undoes.
    void cliquer(juce::AudioProcessorValueTreeState& parametres);

    void echouer(const juce::String& raison);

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
    std::vector<std::pair<juce::String, float>> avant;
    juce::String message;

private:
    void timerCallback() override;
};

} // namespace quendal::autoreglage
