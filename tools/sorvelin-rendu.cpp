// sorvelin-rendu: corrects an audio file offline through the whole Sorvelin
// processor, e.g. to batch-correct takes.

#include "tools/Rendu.h"

#include <cstdio>
#include <unistd.h>

namespace
{
constexpr double dureeLongue = 20.0; // seconds of audio from which progress is shown

void ecrire(std::FILE* flux, const juce::String& texte)
{
    std::fputs(texte.toRawUTF8(), flux);
    std::fflush(flux);
}
} // namespace

int main(int argc, char** argv)
{
    using namespace sorvelin::rendu;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));

    Commande commande;
    if (const auto erreur = lire(args, commande); erreur.isNotEmpty())
    {
        ecrire(stderr, "sorvelin-rendu : " + erreur + "\n");
        return 2;
    }
    if (commande.aide)
    {
        ecrire(stdout, texteAide());
        return 0;
    }
    if (commande.version)
    {
        ecrire(stdout, juce::String("sorvelin-rendu ") + SORVELIN_VERSION + "\n");
        return 0;
    }

    // The processor's parameter state and timers expect JUCE's message
    // manager, as inside a host.
    const juce::ScopedJuceInitialiser_GUI juce;

    // Progress only for long files, on the error stream so that the summary
    // stays alone on the standard output.
    double duree = 0.0;
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        if (std::unique_ptr<juce::AudioFormatReader> l{formats.createReaderFor(commande.entree)};
            l != nullptr && l->sampleRate > 0)
            duree = (double) l->lengthInSamples / l->sampleRate;
    }
    const bool terminal = isatty(fileno(stderr)) != 0;
    int dernierAffiche = -1;
    const auto progression = [&](double part)
    {
        if (duree < dureeLongue)
            return;
        // Every percent on a terminal, every ten percent in a log.
        const int pourcent = terminal ? (int) (part * 100.0) : (int) (part * 10.0) * 10;
        if (pourcent <= dernierAffiche)
            return;
        dernierAffiche = pourcent;
        ecrire(stderr, juce::String(terminal ? "\r" : "") + "rendu : " + juce::String(pourcent) + " %" +
                           (terminal && pourcent < 100 ? "" : "\n"));
    };

    Bilan bilan;
    if (const auto erreur = rendre(commande, bilan, progression); erreur.isNotEmpty())
    {
        if (terminal && dernierAffiche >= 0 && dernierAffiche < 100)
            ecrire(stderr, "\n");
        ecrire(stderr, "sorvelin-rendu : " + erreur + "\n");
        return 1;
    }
    ecrire(stdout, resume(commande, bilan) + "\n");
    return 0;
}
