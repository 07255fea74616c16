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

} // namespace sorvelin::rendu
