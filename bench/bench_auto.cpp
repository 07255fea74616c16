// Time of one Auto analysis (sorvelin::autovox::regler) of a six-second
// capture, as the controller's worker runs it after a click: the trial runs of
// the correction engine dominate. Prints the trials measured, the engine runs
// made and the time per trial.

#include "TempsCpu.h"
#include "aides/Signaux.h"
#include "autovox/Regler.h"

#include <chrono>
#include <cstdio>

namespace
{
constexpr double secondes = 6.0;
constexpr int passes = 5;

juce::AudioBuffer<float> capture(double frequence, int canaux)
{
    const int n = (int) std::lround(secondes * frequence);
    // A voice with a +9 dB resonance at 2.5 kHz, slightly different per side.
    juce::AudioBuffer<float> b(canaux, n);
    for (int c = 0; c < canaux; ++c)
    {
        const auto v =
            signaux::resonance(signaux::voixSynthetique(n, frequence, 200.0, 1 + c), 2500.0, 9.0, 8.0, frequence);
        b.copyFrom(c, 0, v.data(), n);
    }
    return b;
}
} // namespace

int main()
{
    std::printf("Auto sur une capture de %.0f s (voix synthetique, resonance de +9 dB a 2,5 kHz) ; "
                "duree murale, minimum sur %d passes\n",
                secondes, passes);
    for (double frequence : {44100.0, 48000.0})
        for (int canaux : {1, 2})
        {
            const auto b = capture(frequence, canaux);
            double meilleure = 1e9, processeur = 0.0;
            int essais = 0;
            juce::String ligne;
            for (int p = 0; p < passes; ++p)
            {
                const double cpu0 = secondesCpu();
                const auto t0 = std::chrono::steady_clock::now();
                const auto r = sorvelin::autovox::regler(b, frequence, "Lead Vox", {});
                const double duree = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                processeur = secondesCpu() - cpu0;
                meilleure = std::min(meilleure, duree);
                ligne = r.erreur.isNotEmpty() ? r.erreur : r.texte;
                essais = r.diagnostic.conclusion.essais;
            }
            std::printf("%6.1f kHz %-6s : %6.0f ms (fil appelant %4.0f ms), %2d essais, %4.1f ms par essai\n",
                        frequence / 1000.0, canaux == 1 ? "mono" : "stereo", 1000.0 * meilleure, 1000.0 * processeur,
                        essais, essais > 0 ? 1000.0 * meilleure / essais : 0.0);
            std::printf("             %s\n", ligne.toRawUTF8());
        }
    return 0;
}
