// Wall time of `sorvelin-rendu` on a batch of eight 30-second takes (48 kHz
// stereo, a sung voice with a resonance), one file at a time and two at a
// time, then what the measures of the JSON summary and the HTML report add,
// and the same with Auto; beside it, the processor time the renderer used
// (its measures run on threads of their own, beside each render). Goals:
// two tasks at least 1.7 times faster than one on two cores; the report
// adds at most 50 % to a batch at two tasks.

#include "aides/Signaux.h"

#include <juce_core/juce_core.h>
#include <sndfile.h>

#include <chrono>
#include <cstdio>
#include <sys/resource.h>

#ifdef SORVELIN_RENDU
namespace
{
constexpr int fichiers = 8;
constexpr double secondes = 30.0;
constexpr double frequence = 48000.0;
constexpr int passes = 5;

// Processor time of the finished child processes so far, seconds.
double tempsEnfants()
{
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    return (double) r.ru_utime.tv_sec + 1e-6 * (double) r.ru_utime.tv_usec + (double) r.ru_stime.tv_sec +
           1e-6 * (double) r.ru_stime.tv_usec;
}

struct Mesure
{
    double mur = -1.0; // wall, best of the passes; negative if the renderer failed
    double cpu = 0.0;  // processor time of that pass
};

// Writes one 24-bit stereo WAV. The sides are made separately, with 190 and 210 and with seeds
// `graine` and `graine + 1`, so one take uses up two seeds.
void ecrirePrise(const juce::File& f, juce::int64 graine)
{
    const int n = (int) (secondes * frequence);
    const auto g =
        signaux::resonance(signaux::voixSynthetique(n, frequence, 190.0, graine), 2500.0, 9.0, 8.0, frequence);
    const auto d =
        signaux::resonance(signaux::voixSynthetique(n, frequence, 210.0, graine + 1), 2500.0, 9.0, 8.0, frequence);
    SF_INFO info{};
    info.samplerate = (int) frequence;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SNDFILE* s = sf_open(f.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    std::vector<float> entrelace((size_t) n * 2);
    for (size_t i = 0; i < (size_t) n; ++i)
    {
        entrelace[2 * i] = g[i];
        entrelace[2 * i + 1] = d[i];
    }
    // The count is in frames, not samples: n = 30 x 48000 = 1440000, while the interleaved buffer
    // holds twice as many floats.
    sf_writef_float(s, entrelace.data(), n);
    sf_close(s);
}

// The best of `passes` runs.
Mesure mesurer(const juce::StringArray& args)
{
    Mesure meilleure;
    meilleure.mur = 1e30;
    for (int p = 0; p < passes; ++p)
    {
        juce::StringArray commande{SORVELIN_RENDU};
        commande.addArray(args);
        juce::ChildProcess processus;
        const double cpuAvant = tempsEnfants();
        const auto debut = std::chrono::steady_clock::now();
        if (!processus.start(commande, juce::ChildProcess::wantStdOut))
            return {};
        processus.readAllProcessOutput();
        processus.waitForProcessToFinish(-1);
        const double duree = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
        if (processus.getExitCode() != 0)
            return {};
        if (duree < meilleure.mur)
            meilleure = {duree, tempsEnfants() - cpuAvant};
    }
    return meilleure;
}
} // namespace

int main()
{
    juce::TemporaryFile temporaire;
    const auto dossier = temporaire.getFile();
    dossier.createDirectory();
    juce::StringArray entrees;
    for (int i = 0; i < fichiers; ++i)
    {
        const auto f = dossier.getChildFile("prise" + juce::String(i + 1) + ".wav");
        ecrirePrise(f, 1 + 2 * i);
        entrees.add(f.getFullPathName());
    }
    std::printf("sorvelin-rendu : %d prises de %.0f s (48 kHz stereo), %u coeurs ; duree murale, meilleure de %d "
                "passes\n",
                fichiers, secondes, (unsigned) juce::SystemStats::getNumCpus(), passes);

    auto lot = [&](const juce::String& nom, const juce::StringArray& options)
    {
        auto args = entrees;
        args.addArray({"--dossier-sortie", dossier.getChildFile(nom).getFullPathName()});
        args.addArray(options);
        return mesurer(args);
    };
    const auto un = lot("un", {"--taches", "1"});
    const auto deux = lot("deux", {"--taches", "2"});
    const auto json = lot("json", {"--taches", "2", "--json"});
    const auto rapport =
        lot("rapport", {"--taches", "2", "--rapport", dossier.getChildFile("r.html").getFullPathName()});
    std::printf("                           mur      processeur\n");
    std::printf("  --taches 1              %6.2f s  %6.2f s\n", un.mur, un.cpu);
    std::printf("  --taches 2              %6.2f s  %6.2f s   %.2f x plus rapide (but : 1,7 x)\n", deux.mur, deux.cpu,
                un.mur / deux.mur);
    std::printf(
        "  --taches 2 --json       %6.2f s  %6.2f s   la mesure (sonie, crete vraie, spectres) ajoute %.0f %%\n",
        json.mur, json.cpu, 100.0 * (json.mur - deux.mur) / deux.mur);
    std::printf("  --taches 2 --rapport    %6.2f s  %6.2f s   le rapport ajoute %.0f %% (but : 50 %% au plus)\n",
                rapport.mur, rapport.cpu, 100.0 * (rapport.mur - deux.mur) / deux.mur);

    const auto autoUn = lot("auto-un", {"--taches", "1", "--auto"});
    const auto autoDeux = lot("auto-deux", {"--taches", "2", "--auto"});
    std::printf("  --auto --taches 1       %6.2f s  %6.2f s\n", autoUn.mur, autoUn.cpu);
    std::printf("  --auto --taches 2       %6.2f s  %6.2f s   %.2f x plus rapide\n", autoDeux.mur, autoDeux.cpu,
                autoUn.mur / autoDeux.mur);
    dossier.deleteRecursively();
    return 0;
}
#else
int main()
{
    std::printf("bench_rendu : les outils ne sont pas construits (SORVELIN_OUTILS).\n");
    return 0;
}
#endif
