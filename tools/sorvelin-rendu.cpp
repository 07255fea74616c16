// sorvelin-rendu: corrects audio files offline through the whole Sorvelin
// processor, e.g. to batch-correct a session's takes, optionally letting
// Auto choose the settings for each, several files at a time, with an HTML
// report of what was done.

#include "quendal/Texte.h"
#include "quendal/decor/Fond.h"
#include "tools/rendu/Ecriture.h"
#include "tools/rendu/Json.h"
#include "tools/rendu/Lot.h"
#include "tools/rendu/Rapport.h"

#include <cerrno>
#include <cstdio>

using quendal::fr;
using namespace sorvelin::rendu;

namespace
{
enum Sortie
{
    reussite = 0,
    echec = 1,
    commandeInvalide = 2
};

// The first error met writing to the standard output, errno; 0 while none.
int erreurSortie = 0;

void ecrire(std::FILE* flux, const juce::String& texte)
{
    if ((std::fputs(texte.toRawUTF8(), flux) < 0 || std::fflush(flux) != 0) && flux == stdout && erreurSortie == 0)
        erreurSortie = errno != 0 ? errno : EIO;
}

// A lone file's duration, for its progress line.
std::vector<double> durees(const Commande& commande)
{
    if (commande.entrees.size() != 1)
        return {};
    FichierLu f;
    if (f.ouvrir(commande.entrees.front()).isNotEmpty() || f.presentes() <= 0)
        return {0.0};
    return {(double) f.presentes() / f.frequence()};
}
} // namespace

int main(int argc, char** argv)
{
    effacerTemporairesSiInterrompu();
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));

    Commande commande;
    if (const auto erreur = lire(args, commande); erreur.isNotEmpty())
    {
        ecrire(stderr, "sorvelin-rendu : " + erreur + "\n");
        return commandeInvalide;
    }
    if (commande.aide)
    {
        ecrire(stdout, texteAide());
        return reussite;
    }
    if (commande.version)
    {
        ecrire(stdout, juce::String("sorvelin-rendu ") + SORVELIN_VERSION + "\n");
        return reussite;
    }
    if (const auto erreur = verifierLot(commande); erreur.isNotEmpty())
    {
        ecrire(stderr, "sorvelin-rendu : " + erreur + "\n");
        return commandeInvalide;
    }

    // The processor's parameter state and timers expect the framework's
    // message manager, as inside a host; this thread is its message thread.
    const juce::ScopedJuceInitialiser_GUI juce;
    // Every window picture of the batch has the same background.
    const quendal::decor::Fond::Partage fonds;
    FilPrincipal fil;

    juce::StringArray noms;
    for (const auto& e : commande.entrees)
        noms.add(e.getFileName());
    SuiviLot suivi(noms, durees(commande));
    const auto resultats = rendreLot(commande, suivi, fil);
    int statut = statutDuLot(resultats);

    juce::String erreurRapport;
    if (commande.rapport != juce::File())
    {
        if (erreurRapport = ecrireRapport(commande, resultats); erreurRapport.isNotEmpty())
        {
            ecrire(stderr, "sorvelin-rendu : " + erreurRapport + "\n");
            statut = echec;
        }
        else if (!commande.json)
            ecrire(stdout, fr("Rapport : ") + commande.rapport.getFullPathName() + "\n");
    }
    // The closing line; with --json the standard output's last line is the
    // summary's.
    ecrire(commande.json ? stderr : stdout, ligneDeFin(compter(resultats)) + "\n");
    if (commande.json)
        ecrire(stdout, juce::JSON::toString(objetLot(commande, resultats, erreurRapport), true) + "\n");

    // A summary sent to a full disk is a summary lost.
    if (erreurSortie == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout)))
        erreurSortie = errno != 0 ? errno : EIO;
    if (erreurSortie != 0)
    {
        ecrire(stderr, fr("sorvelin-rendu : impossible d'écrire sur la sortie standard") +
                           (commande.json ? fr(" (le résumé JSON)") : juce::String()) + " : " +
                           raisonSysteme(erreurSortie) + ".\n");
        statut = echec;
    }
    return statut;
}
