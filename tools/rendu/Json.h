#pragma once

#include "tools/rendu/AutoRendu.h"
#include "tools/rendu/Rendu.h"

namespace sorvelin::rendu
{

// One render as a JSON object: "entree", "sortie", "frequence", "canaux",
// "latence", "duree", "correctionMaximale", and with Auto an object "auto"
// ("message", "valeurs", "diagnostic"). A failed render carries "erreur".
juce::var objetRendu(const Commande& commande, const Bilan* bilan, const ResultatAuto* resultatAuto,
                     const juce::String& erreur);

// The analysis's account of a run.
juce::var objetDiagnostic(const autovox::Diagnostic& d);

} // namespace sorvelin::rendu
