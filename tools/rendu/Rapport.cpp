#include "tools/rendu/Rapport.h"

namespace sorvelin::rendu
{

juce::String ecrireRapport(const Commande&, const std::vector<ResultatFichier>&)
{
    return "--rapport : pas encore écrit.";
}

} // namespace sorvelin::rendu
