#pragma once

#include "tools/rendu/AutoRendu.h"
#include "tools/rendu/FilPrincipal.h"
#include "tools/rendu/Rendu.h"
#include "tools/rendu/SuiviLot.h"

#include <memory>
#include <vector>

namespace sorvelin::rendu
{

// One input of a batch, once rendered (or not).
struct ResultatFichier
{
    Commande commande; // the file's own: its input, output and picture
    ResultatAuto resultatAuto;
    Bilan bilan;
    juce::String erreur;         // why it was not rendered, in French; empty when it was
    juce::String sectionRapport; // with --rapport: the file's section of the report, made beside its render
    // With --rapport and no --image: the window's picture as the report
    // shows it, drawn on the main thread once the render has gone on.
    std::shared_ptr<juce::String> imageFenetre;
};

// Why the batch cannot start, in French; empty when it can. Looked at before
// any work: two inputs whose outputs or pictures would have the same name, a
// folder that cannot be written (made when missing), a report that would
// land on an input, an output or a picture.
juce::String verifierLot(const Commande& lot);

// Renders each input of `lot`, `lot.taches` files at a time, the main
// thread serving `fil` meanwhile (pictures are drawn there). Lines go out
// through `suivi`, in input order; the results come back in input order.
std::vector<ResultatFichier> rendreLot(const Commande& lot, SuiviLot& suivi, FilPrincipal& fil);

// How a batch went.
struct Compte
{
    int rendus = 0, echecs = 0;
    int avertissements = 0; // over the files rendered
};
Compte compter(const std::vector<ResultatFichier>& resultats);

// The batch's closing line: "Terminé : 3 fichiers rendus sur 4, 1 en erreur."
juce::String ligneDeFin(const Compte& compte);

// The command's exit status from its results: 1 if a file failed, else 3 if
// Auto failed with --auto-strict, else 0.
int statutDuLot(const std::vector<ResultatFichier>& resultats);

} // namespace sorvelin::rendu
