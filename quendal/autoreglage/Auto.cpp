#include "quendal/autoreglage/Auto.h"

#include "quendal/Texte.h"

#include <cmath>

namespace quendal::autoreglage
{

namespace
{
constexpr double secondesCapture = 6.0;
// Blocks quieter than -60 dBFS do not count towards the six seconds.
constexpr float seuilSilence = 0.001f;
} // namespace

Auto::~Auto()
{
    stopTimer();
    if (fil.joinable())
        fil.join();
}

void Auto::preparer(double nouvelleFrequence, int canauxEntree)
{
    const std::lock_guard<std::mutex> garde(verrou);
    const int nbCanaux = canauxEntree >= 2 ? 2 : 1;
    const int longueur = (int) std::ceil(secondesCapture * nouvelleFrequence);

    if (std::abs(nouvelleFrequence - frequence) > 0.5 || nbCanaux != capture.getNumChannels()
        || longueur != capture.getNumSamples())
    {
        arme = false;
        if (nbCanaux != capture.getNumChannels() || longueur != capture.getNumSamples())
            capture.setSize(nbCanaux, std::max(longueur, 0));
        frequence = nouvelleFrequence;
        position = 0;
    }
}

void Auto::capturer(const juce::AudioBuffer<float>& bloc)
{
    if (!arme.load(std::memory_order_acquire))
        return;

    const int n = bloc.getNumSamples();
    const int debut = position.load(std::memory_order_relaxed);
    const int reste = capture.getNumSamples() - debut;
    const int c = bloc.getNumChannels();
    if (n <= 0 || reste <= 0 || c <= 0 || bloc.hasBeenCleared())
        return;

    float crete = 0.0f;
    for (int ch = 0; ch < c; ++ch)
        crete = std::max(crete, bloc.getMagnitude(ch, 0, n));
    if (crete < seuilSilence)
        return;

    const int k = std::min(reste, n);
    for (int i = 0; i < capture.getNumChannels(); ++i)
        capture.copyFrom(i, debut, bloc, std::min(i, c - 1), 0, k);

    position.store(debut + k, std::memory_order_release);
    if (debut + k >= capture.getNumSamples())
        arme.store(false, std::memory_order_release);
}

void Auto::cliquer(juce::AudioProcessorValueTreeState& p)
{
    parametres = &p;
    // The analysis is not installed yet: a click can only report it.
    echouer(fr("le plugin n'est pas encore prêt : relance la lecture"));
}

void Auto::echouer(const juce::String& raison)
{
    arme = false;
    {
        const std::lock_guard<std::mutex> garde(verrou);
        message = "Auto : " + raison + ".";
    }
    etat = Echec;
    stopTimer();
}

void Auto::timerCallback()
{
    stopTimer();
}

} // namespace quendal::autoreglage
