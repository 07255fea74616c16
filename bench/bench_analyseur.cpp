// Time of one loudness and spectrum analysis of a six-second stereo capture,
// as the auto-setting runs it once per click on its worker thread.

#include "TempsCpu.h"
#include "quendal/analyseur/Analyseur.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{

constexpr double pi = 3.14159265358979323846;
constexpr double secondes = 6.0;
// Odd, so that index 15 / 2 = 7 is the true middle of the sorted times.
constexpr int repetitions = 15;

// A voice-like test signal: a few harmonics over noise, different per side.
std::vector<float> signal(double taux, unsigned graine)
{
    // A fixed seed gives the same samples on each call, so every pass and rate comparison rests on
    // repeatable input.
    std::mt19937 generateur(graine);
    std::uniform_real_distribution<float> bruit(-0.02f, 0.02f);
    std::vector<float> x((size_t) std::lround(taux * secondes));
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double t = (double) i / taux;
        double v = 0.0;
        // Harmonics at 220 to 1320 Hz with amplitudes 0.15 / h: their sum stays under 0.3675, and
        // under 0.39 with the noise, well inside full scale.
        for (int h = 1; h <= 6; ++h)
            v += 0.15 / h * std::sin(2.0 * pi * 220.0 * h * t);
        x[i] = (float) v + bruit(generateur);
    }
    return x;
}

} // namespace

int main(int argc, char** argv)
{
    // Rates to time, in Hz, may be given on the command line.
    std::vector<double> liste;
    // atof gives 0 for text that is not a number, so such arguments are skipped; if none remain,
    // the default rates apply.
    for (int i = 1; i < argc; ++i)
        if (const double t = std::atof(argv[i]); t > 0.0)
            liste.push_back(t);
    if (liste.empty())
        liste = {44100.0, 48000.0, 96000.0};

    std::printf("Analyse d'une capture stereo de %.0f s (duree murale : mediane et minimum sur %d passes ;"
                " temps processeur median)\n",
                secondes, repetitions);
    for (double taux : liste)
    {
        // The seed changes only the noise: both sides carry identical harmonics. Made outside the
        // timed passes.
        const auto gauche = signal(taux, 1);
        const auto droite = signal(taux, 2);
        std::vector<double> durees, processeur;
        double sonie = 0.0;
        for (int r = 0; r < repetitions; ++r)
        {
            // The analyser is built and prepared anew inside the timed span, so its set-up counts
            // in the cost and no state carries over between passes.
            const auto debut = std::chrono::steady_clock::now();
            const double debutProcesseur = 1000.0 * secondesCpu();
            quendal::Analyseur a;
            a.preparer(taux, 2);
            a.ajouter(gauche.data(), droite.data(), (int) gauche.size());
            sonie = a.bilan().sonie;
            const auto fin = std::chrono::steady_clock::now();
            processeur.push_back(1000.0 * secondesCpu() - debutProcesseur);
            durees.push_back(std::chrono::duration<double, std::milli>(fin - debut).count());
        }
        // Each list is sorted on its own, so the two medians may come from different passes.
        std::sort(durees.begin(), durees.end());
        std::sort(processeur.begin(), processeur.end());
        const double mediane = durees[durees.size() / 2];
        // The real-time factor uses the median wall time: 12 ms for 6 s of audio gives 6000 / 12 =
        // x500.
        std::printf("  %6.0f Hz : mediane %7.2f ms, minimum %7.2f ms, processeur %7.2f ms, temps reel x%.0f"
                    " (sonie %.2f LUFS)\n",
                    taux, mediane, durees.front(), processeur[processeur.size() / 2], secondes * 1000.0 / mediane,
                    sonie);
    }
    return 0;
}
