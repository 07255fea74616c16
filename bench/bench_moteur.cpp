// Cost of the correction engine, as a real-time factor (seconds of audio
// processed per second of CPU), next to two bare STFTs without analysis,
// measured in the same run: one with the engine's own transforms, and the
// floor, one with FFTW (single precision, plans made by estimate).

#include "PlancherFftw.h"
#include "SignalVoix.h"
#include "TempsCpu.h"
#include "engine/Moteur.h"
#include "engine/Transformee.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr double secondesAudio = 30.0;
constexpr int tailleBloc = 512;
constexpr int repetitions = 3; // best of, to keep other processes' noise out

// The same streaming and transforms as the engine, without analysis: one
// forward and one inverse transform per channel and per hop.
class StftNu
{
  public:
    // N = the engine's frame, which is its latency; hop N / 4, square-root
    // Hann window on both sides, overlap-added to one.
    StftNu(int n_, int c)
        : taille(n_), pas(n_ / 4), canaux(c), fft(juce::roundToInt(std::log2((double) n_))), fenetre((size_t) n_),
          normalisation(0.5f)
    {
        const auto n = (size_t) taille;
        for (size_t i = 0; i < n; ++i)
            fenetre[i] =
                std::sqrt(0.5f - 0.5f * std::cos(juce::MathConstants<float>::twoPi * (float) i / (float) taille));
        for (int k = 0; k < canaux; ++k)
        {
            trames.emplace_back(n, 0.0f);
            sorties.emplace_back(n, 0.0f);
            spectres.emplace_back(2 * n, 0.0f);
            entrees.emplace_back((size_t) pas, 0.0f);
            blocsSortie.emplace_back((size_t) pas, 0.0f);
        }
    }

    void traiter(float* const* blocs, int nbEchantillons)
    {
        int i = 0;
        while (i < nbEchantillons)
        {
            const int m = std::min(nbEchantillons - i, pas - position);
            for (int c = 0; c < canaux; ++c)
                for (int j = 0; j < m; ++j)
                {
                    entrees[(size_t) c][(size_t) (position + j)] = blocs[c][i + j];
                    blocs[c][i + j] = blocsSortie[(size_t) c][(size_t) (position + j)];
                }
            position += m;
            i += m;
            if (position == pas)
            {
                trame();
                position = 0;
            }
        }
    }

  private:
    void trame()
    {
        const auto n = (size_t) taille, p = (size_t) pas;
        for (int c = 0; c < canaux; ++c)
        {
            auto& t = trames[(size_t) c];
            std::copy(t.begin() + (std::ptrdiff_t) p, t.end(), t.begin());
            std::copy(entrees[(size_t) c].begin(), entrees[(size_t) c].end(), t.end() - (std::ptrdiff_t) p);
            auto& s = spectres[(size_t) c];
            for (size_t k = 0; k < n; ++k)
                s[k] = fenetre[k] * t[k];
            std::fill(s.begin() + (std::ptrdiff_t) n, s.end(), 0.0f);
            fft.directe(s.data());
            fft.inverse(s.data());
            auto& o = sorties[(size_t) c];
            for (size_t k = 0; k < n; ++k)
                o[k] += s[k] * fenetre[k] * normalisation;
            std::copy(o.begin(), o.begin() + (std::ptrdiff_t) p, blocsSortie[(size_t) c].begin());
            std::copy(o.begin() + (std::ptrdiff_t) p, o.end(), o.begin());
            std::fill(o.end() - (std::ptrdiff_t) p, o.end(), 0.0f);
        }
    }

    int taille, pas, canaux, position = 0;
    sorvelin::Transformee fft;
    std::vector<float> fenetre;
    float normalisation;
    std::vector<std::vector<float>> trames, sorties, spectres, entrees, blocsSortie;
};

template <typename Traiter>
double facteurTempsReel(const std::vector<std::vector<float>>& source, double frequence, Traiter&& traiter)
{
    const int n = (int) source[0].size();
    double meilleur = 0.0;
    for (int r = 0; r < repetitions; ++r)
    {
        auto x = source;
        std::vector<float*> p(x.size());
        const double debut = secondesCpu();
        for (int i = 0; i < n; i += tailleBloc)
        {
            for (size_t c = 0; c < x.size(); ++c)
                p[c] = x[c].data() + i;
            traiter(p.data(), std::min(tailleBloc, n - i));
        }
        const double duree = secondesCpu() - debut;
        meilleur = std::max(meilleur, (n / frequence) / std::max(duree, 1e-9));
    }
    return meilleur;
}
} // namespace

int main(int argc, char** argv)
{
    const juce::ScopedNoDenormals pasDeDenormaux;

    // "--profil": only the engine, 48 kHz stereo, 60 s, once; for running
    // under a profiler (valgrind --tool=callgrind, perf).
    if (argc > 1 && std::string(argv[1]) == "--profil")
    {
        const auto x = signalVoix(48000.0, 2, 60 * 48000);
        sorvelin::Moteur moteur;
        moteur.preparer(48000.0, 2);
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
            const double rtMoteur =
                facteurTempsReel(x, frequence, [&](float* const* p, int n) { moteur.traiter(p, canaux, n, reglages); });
            moteur.preparer(frequence, canaux);
            StftNu nu(moteur.latence(), canaux);
            const double rtNu = facteurTempsReel(x, frequence, [&](float* const* p, int n) { nu.traiter(p, n); });
            StftFftw plancher(moteur.latence(), canaux);
            const double rtFftw =
                facteurTempsReel(x, frequence, [&](float* const* p, int n) { plancher.traiter(p, n); });
            std::printf("%9.0f %7s %6d %11.0fx %11.0fx %8.2f %11.0fx %8.2f %9.3f%%\n", frequence,
                        canaux == 1 ? "mono" : "stereo", moteur.latence(), rtMoteur, rtNu, rtNu / rtMoteur, rtFftw,
                        rtFftw / rtMoteur, 100.0 / rtMoteur);
        }
    std::printf("\nratio = cout du moteur / cout de la STFT nue (transformees directe et inverse par canal,\n"
                "celles du moteur, sorvelin::Transformee ; le moteur fait en plus une transformee inverse\n"
                "par trame pour la hauteur).\n"
                "plancher = cout du moteur / cout de la meme STFT avec FFTW (simple precision, plans par\n"
                "estimation, fenetre de Hann, addition-recouvrement).\n");
    std::printf("Objectifs : plancher au plus 2,2 a 48 kHz stereo, 3,5 en mono, pas plus a 96 kHz.\n");
    return 0;
}
