#pragma once

#include "tools/rendu/Lot.h"

#include <vector>

namespace sorvelin::rendu
{

// Writes the batch's French HTML report to `lot.rapport`: one page, readable
// offline in any browser without scripts (pictures inline), replaced only
// once whole. Empty on success, else the French reason. Draws on the calling
// thread (the framework's message thread).
juce::String ecrireRapport(const Commande& lot, const std::vector<ResultatFichier>& resultats);

// The section of the `i`-th file (its plots and pictures encoded), which
// `ecrireRapport` takes from `ResultatFichier::sectionRapport` when made
// already: each file's is made on its own render's thread.
juce::String sectionDuRapport(int i, const ResultatFichier& r);

// The window's picture as the report holds it (inline JPEG).
juce::String imageDuRapport(const juce::Image& fenetre);

} // namespace sorvelin::rendu
