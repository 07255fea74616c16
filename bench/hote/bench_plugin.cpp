// Cost of the built plug-in as a host runs it: the VST3 loaded through the
// framework's hosting classes, fed blocks of 512 samples, timed by the wall
// clock; next to the floor (a bare STFT of the engine's size and hop on FFTW)
// timed the same way in the same run.

#include "../FacteurTempsReel.h"
#include "../PlancherFftw.h"
#include "../SignalVoix.h"
#include "aides/Hote.h"
#include "engine/Trame.h"

#include <chrono>
#include <cstdio>

namespace
{
constexpr double secondesAudio = 30.0;
constexpr int tailleBloc = 512;
constexpr int repetitions = 3; // best of

double secondesMur()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

// Usage: bench_plugin [bundle VST3]   (by default, the one this build makes)
int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    aides::Hote hote;
    const juce::String chemin = argc > 1 ? juce::String(argv[1]) : juce::String(SORVELIN_VST3);
    const auto types = hote.decrire(chemin, "VST3");
    if (types.size() != 1)
    {
        std::printf("VST3 introuvable : %s\n", chemin.toRawUTF8());
        return 1;
    }

    std::printf("Plug-in VST3 construit, charge par les classes d'hote du cadre : facteur temps reel\n");
    std::printf("(secondes d'audio par seconde d'horloge), %d s d'audio, blocs de %d, meilleur de %d\n\n",
                (int) secondesAudio, tailleBloc, repetitions);
    std::printf("%9s %7s %12s %12s %8s\n", "frequence", "canaux", "plug-in", "STFT FFTW", "plancher");
    for (const double frequence : {44100.0, 48000.0, 96000.0})
        for (const int canaux : {1, 2})
        {
            juce::String erreur;
            auto p = hote.charger(*types[0], frequence, tailleBloc, erreur);
            if (p == nullptr)
            {
                std::printf("chargement impossible : %s\n", erreur.toRawUTF8());
                return 1;
            }
            const auto ensemble = canaux == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
            juce::AudioProcessor::BusesLayout disposition;
            disposition.inputBuses.add(ensemble);
            disposition.outputBuses.add(ensemble);
            p->setBusesLayout(disposition);
            // This order: the framework's VST3 host skips preparing an active
            // instance again when the rate is set first.
            p->prepareToPlay(frequence, tailleBloc);
            p->setRateAndBufferSizeDetails(frequence, tailleBloc);

            const auto x = signalVoix(frequence, canaux, (int) (secondesAudio * frequence));
            juce::MidiBuffer midi;
            const double rtPlugin = facteurTempsReel(x, frequence, tailleBloc, repetitions, secondesMur,
                                                     [&](float* const* d, int n)
                                                     {
                                                         juce::AudioBuffer<float> b(d, canaux, n);
                                                         p->processBlock(b, midi);
                                                     });
            // The engine's frame (the host hears of the latency only later,
            // from the message thread).
            StftFftw plancher(1 << sorvelin::ordreTrame(frequence), canaux);
            const double rtFftw = facteurTempsReel(x, frequence, tailleBloc, repetitions, secondesMur,
                                                   [&](float* const* d, int n) { plancher.traiter(d, n); });
            std::printf("%9.0f %7s %11.0fx %11.0fx %8.2f\n", frequence, canaux == 1 ? "mono" : "stereo", rtPlugin,
                        rtFftw, rtFftw / rtPlugin);
            p->releaseResources();
        }
    std::printf("\nplancher = cout du plug-in / cout de la STFT FFTW de meme taille et meme pas.\n"
                "Objectif : au plus 2,5 a 48 kHz stereo.\n");
    return 0;
}
