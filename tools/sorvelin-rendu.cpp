// sorvelin-rendu: corrects audio files offline through the whole Sorvelin
// processor, e.g. to batch-correct a session's takes, optionally letting
// Auto choose the settings for each, several files at a time, with an HTML
// report of what was done.

#include "quendal/Texte.h"
#include "quendal/decor/Fond.h"
#include "tools/rendu/Json.h"
#include "tools/rendu/Lot.h"
#include "tools/rendu/Rapport.h"

#include <cstdio>

using quendal::fr;
using namespace sorvelin::rendu;

namespace
{
enum Sortie
{
    reussite = 0,
    commandeInvalide = 2
};

void ecrire(std::FILE* flux, const juce::String& texte)
{
    std::fputs(texte.toRawUTF8(), flux);
    std::fflush(flux);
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

    if (commande.rapport != juce::File())
    {
        if (const auto erreur = ecrireRapport(commande, resultats); erreur.isNotEmpty())
        {
            ecrire(stderr, "sorvelin-rendu : " + erreur + "\n");
            statut = 1;
        }
        else if (!commande.json)
            ecrire(stdout, fr("Rapport : ") + commande.rapport.getFullPathName() + "\n");
    }
    if (commande.json)
        ecrire(stdout, juce::JSON::toString(objetLot(commande, resultats), true) + "\n");
    return statut;
}
