// Cost of the correction engine, as a real-time factor (seconds of audio
// processed per second of CPU), next to two bare STFTs without analysis,
// measured in the same run: one with the engine's own transforms, and the
// floor, one with FFTW (single precision, plans made by estimate).

#include "FacteurTempsReel.h"
#include "PlancherFftw.h"
#include "SignalVoix.h"
#include "TempsCpu.h"
#include "engine/Allocateurs.h"
#include "engine/Moteur.h"
#include "engine/Transformee.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr double secondesAudio = 30.0;
constexpr int tailleBloc = 512;
// Best of, to keep other processes' noise out; the three measures take
// turns, so that each sees the machine in the same states.
constexpr int repetitions = 7;

// The same streaming and transforms as the engine, without analysis: one
// forward and one inverse transform per channel and per hop.
class StftNu : public StftEnFlux
{
  public:
    // N = the engine's frame, which is its latency; square-root Hann window
    // on both sides, overlap-added to one.
    StftNu(int n, int c)
        : StftEnFlux(n, c), fft(juce::roundToInt(std::log2((double) n))), fenetre((size_t) n), signal((size_t) n),
          spectre((size_t) n + 2), normalisation(0.5f / (float) n)
    {
        for (size_t i = 0; i < (size_t) n; ++i)
            fenetre[i] = std::sqrt(0.5f - 0.5f * std::cos(juce::MathConstants<float>::twoPi * (float) i / (float) n));
    }

  private:
    void trame(const std::vector<float>& t, std::vector<float>& o) override
    {
        const auto n = (size_t) taille;
        for (size_t k = 0; k < n; ++k)
            signal[k] = fenetre[k] * t[k];
        fft.directe(signal.data(), spectre.data());
        fft.inverse(spectre.data(), signal.data());
        for (size_t k = 0; k < n; ++k)
            o[k] += signal[k] * fenetre[k] * normalisation;
    }

    sorvelin::Transformee fft;
    std::vector<float> fenetre;
    sorvelin::TableauAligne signal, spectre;
    const float normalisation; // the windows' overlap-add, and 1/N for the inverse transform
};

template <typename Traiter>
double facteurTempsReelCpu(const std::vector<std::vector<float>>& source, double frequence, Traiter&& traiter)
{
    return facteurTempsReel(source, frequence, tailleBloc, 1, secondesCpu, traiter);
}
} // namespace

int main(int argc, char** argv)
{
    const juce::ScopedNoDenormals pasDeDenormaux;

    // "--profil [rate]": only the engine, stereo, 60 s at 48 kHz or the rate
    // given, once; for running under a profiler (valgrind --tool=callgrind,
    // perf).
    if (argc > 1 && std::string(argv[1]) == "--profil")
    {
        const double frequence = argc > 2 ? std::atof(argv[2]) : 48000.0;
        const auto x = signalVoix(frequence, 2, (int) (60 * frequence));
        sorvelin::Moteur moteur;
        moteur.preparer(frequence, 2);
        auto y = x;
        std::vector<float*> p(2);
        for (int i = 0; i < (int) y[0].size(); i += tailleBloc)
        {
            p[0] = y[0].data() + i;
            p[1] = y[1].data() + i;
            moteur.traiter(p.data(), 2, std::min(tailleBloc, (int) y[0].size() - i), sorvelin::Reglages());
        }
        sorvelin::Moteur::Courbes courbes;
        moteur.copierCourbes(courbes);
        std::printf("correction maximale %.2f dB\n", (double) courbes.correctionMaximale);
        return 0;
    }

    std::printf("Moteur de correction : facteur temps reel (secondes d'audio par seconde de CPU, un coeur)\n");
    std::printf("%d s d'audio, blocs de %d, reglages par defaut, meilleur de %d passages\n\n", (int) secondesAudio,
                tailleBloc, repetitions);
    std::printf("%9s %7s %6s %12s %12s %8s %12s %8s %10s\n", "frequence", "canaux", "N", "moteur", "STFT nue", "ratio",
                "STFT FFTW", "plancher", "CPU moteur");
    for (const double frequence : {44100.0, 48000.0, 96000.0})
        for (const int canaux : {1, 2})
        {
            const auto x = signalVoix(frequence, canaux, (int) (secondesAudio * frequence));
            sorvelin::Moteur moteur;
            moteur.preparer(frequence, canaux);
            const sorvelin::Reglages reglages;
            StftNu nu(moteur.latence(), canaux);
            StftFftw plancher(moteur.latence(), canaux);
            double rtMoteur = 0.0, rtNu = 0.0, rtFftw = 0.0;
            for (int r = 0; r < repetitions; ++r)
            {
                moteur.preparer(frequence, canaux);
                rtMoteur = std::max(rtMoteur, facteurTempsReelCpu(x, frequence,
                                                                  [&](float* const* p, int n)
                                                                  { moteur.traiter(p, canaux, n, reglages); }));
                rtNu = std::max(rtNu,
                                facteurTempsReelCpu(x, frequence, [&](float* const* p, int n) { nu.traiter(p, n); }));
                rtFftw = std::max(
                    rtFftw, facteurTempsReelCpu(x, frequence, [&](float* const* p, int n) { plancher.traiter(p, n); }));
            }
            std::printf("%9.0f %7s %6d %11.0fx %11.0fx %8.2f %11.0fx %8.2f %9.3f%%\n", frequence,
                        canaux == 1 ? "mono" : "stereo", moteur.latence(), rtMoteur, rtNu, rtNu / rtMoteur, rtFftw,
                        rtFftw / rtMoteur, 100.0 / rtMoteur);
        }
    std::printf("\nratio = cout du moteur / cout de la STFT nue (transformees directe et inverse par canal,\n"
                "celles du moteur, sorvelin::Transformee ; le moteur fait en plus une transformee de\n"
                "demi-taille par trame pour la hauteur, et transforme ensemble les deux canaux d'une\n"
                "trame stereo jusqu'a N = 2048).\n"
                "plancher = cout du moteur / cout de la meme STFT avec les transformees reelles de FFTW\n"
                "(simple precision, plans par estimation, fenetre de Hann, addition-recouvrement).\n");
    std::printf("Objectifs : plancher au plus 2,2 a 48 kHz stereo, 3,5 en mono, pas plus a 96 kHz.\n");

    // The ways of "stereo", at 48 kHz stereo, measured in turns.
    {
        const double frequence = 48000.0;
        const auto x = signalVoix(frequence, 2, (int) (secondesAudio * frequence));
        const sorvelin::ModeStereo modes[] = {sorvelin::ModeStereo::liee, sorvelin::ModeStereo::milieuCotes,
                                              sorvelin::ModeStereo::gaucheDroite};
        const char* noms[] = {"Liee", "Milieu / cotes", "Gauche / droite"};
        double rt[3] = {};
        sorvelin::Moteur moteur;
        for (int r = 0; r < repetitions; ++r)
            for (int m = 0; m < 3; ++m)
            {
                sorvelin::Reglages reglages;
                reglages.stereo = modes[m];
                moteur.preparer(frequence, 2);
                rt[m] = std::max(rt[m], facteurTempsReelCpu(x, frequence,
                                                            [&](float* const* p, int n)
                                                            { moteur.traiter(p, 2, n, reglages); }));
            }
        std::printf("\nStereo, 48 kHz : %16s %12s %14s\n", "mode", "moteur", "cout / Liee");
        for (int m = 0; m < 3; ++m)
            std::printf("                 %16s %11.0fx %14.2f\n", noms[m], rt[m], rt[0] / rt[m]);
        std::printf("Objectif : Milieu / cotes et Gauche / droite au plus 2 fois le cout de Liee.\n");
    }
    return 0;
}
