// Wall time of `sorvelin-rendu` on a batch of eight 30-second takes (48 kHz
// stereo, a sung voice with a resonance), one file at a time and two at a
// time, then what the measures of the JSON summary and the HTML report add,
// and the same with Auto. Goals: two tasks at least 1.7 times faster than one
// on two cores; the report under 20 % of the batch's time.

#include "aides/Signaux.h"

#include <juce_core/juce_core.h>
#include <sndfile.h>

#include <chrono>
#include <cstdio>

#ifdef SORVELIN_RENDU
namespace
{
constexpr int fichiers = 8;
constexpr double secondes = 30.0;
constexpr double frequence = 48000.0;
constexpr int passes = 3;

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

// The best of `passes` runs, seconds; negative if the renderer failed.
double mesurer(const juce::StringArray& args)
{
    // One failed start or non-zero exit code ends the whole measure with -1, whatever the earlier
    // passes gave.
    double meilleur = 1e30;
    for (int p = 0; p < passes; ++p)
    {
        juce::StringArray commande{SORVELIN_RENDU};
        commande.addArray(args);
        juce::ChildProcess processus;
        const auto debut = std::chrono::steady_clock::now();
        if (!processus.start(commande, juce::ChildProcess::wantStdOut))
            return -1.0;
        // The output is read to its end before the wait: a child blocked on a full pipe would
        // never exit, and the wait has no time limit.
        processus.readAllProcessOutput();
        processus.waitForProcessToFinish(-1);
        const double duree = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
        if (processus.getExitCode() != 0)
            return -1.0;
        meilleur = std::min(meilleur, duree);
    }
    return meilleur;
}
} // namespace

int main()
{
    // Only the unique path is used, as a folder; the takes and every output go under it.
    juce::TemporaryFile temporaire;
    const auto dossier = temporaire.getFile();
    dossier.createDirectory();
    juce::StringArray entrees;
    for (int i = 0; i < fichiers; ++i)
    {
        const auto f = dossier.getChildFile("prise" + juce::String(i + 1) + ".wav");
        // A step of two keeps the seeds apart: take 1 uses 1 and 2, take 2 uses 3 and 4, take 8
        // uses 15 and 16.
        ecrirePrise(f, 1 + 2 * i);
        entrees.add(f.getFullPathName());
    }
    std::printf("sorvelin-rendu : %d prises de %.0f s (48 kHz stereo), %u coeurs ; duree murale, meilleure de %d "
                "passes\n",
                fichiers, secondes, (unsigned) juce::SystemStats::getNumCpus(), passes);

    // Times the renderer on all the takes with the given options. Each variant writes to its own
    // folder, which its passes share.
    auto lot = [&](const juce::String& nom, const juce::StringArray& options)
    {
        auto args = entrees;
        args.addArray({"--dossier-sortie", dossier.getChildFile(nom).getFullPathName()});
        args.addArray(options);
        return mesurer(args);
    };
    const double un = lot("un", {"--taches", "1"});
    const double deux = lot("deux", {"--taches", "2"});
    // This run and the report's keep two tasks, so that each differs from `deux` by the added
    // option only and the difference is that option's cost: 10 s becoming 11 s prints 10 %.
    const double json = lot("json", {"--taches", "2", "--json"});
    const double rapport =
        lot("rapport", {"--taches", "2", "--rapport", dossier.getChildFile("r.html").getFullPathName()});
    std::printf("  --taches 1              %6.2f s\n", un);
    std::printf("  --taches 2              %6.2f s   %.2f x plus rapide (but : 1,7 x)\n", deux, un / deux);
    std::printf("  --taches 2 --json       %6.2f s   la mesure (sonie, crete vraie, spectres) ajoute %.0f %%\n", json,
                100.0 * (json - deux) / deux);
    std::printf("  --taches 2 --rapport    %6.2f s   le rapport ajoute %.0f %% (but : moins de 20 %%)\n", rapport,
                100.0 * (rapport - deux) / deux);

    const double autoUn = lot("auto-un", {"--taches", "1", "--auto"});
    const double autoDeux = lot("auto-deux", {"--taches", "2", "--auto"});
    std::printf("  --auto --taches 1       %6.2f s\n", autoUn);
    std::printf("  --auto --taches 2       %6.2f s   %.2f x plus rapide\n", autoDeux, autoUn / autoDeux);
    // Needed because the temporary file's own clean-up does not remove a folder that still has
    // files in it.
    dossier.deleteRecursively();
    return 0;
}
#else
// Without the renderer's path at build time, the program still builds, says why it measures
// nothing and returns success.
int main()
{
    std::printf("bench_rendu : les outils ne sont pas construits (SORVELIN_OUTILS).\n");
    return 0;
}
#endif
