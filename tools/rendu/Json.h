#pragma once

#include "tools/rendu/AutoRendu.h"
#include "tools/rendu/Lot.h"
#include "tools/rendu/Rendu.h"

namespace sorvelin::rendu
{

// One render as a JSON object: "entree", "sortie", "frequence", "canaux",
// "latence", "duree", "correctionMaximale", "mesures" (loudness in LUFS and
// true peak in dBTP, before and after; null where there is none), with Auto
// an object "auto" ("message", "valeurs", "diagnostic"), and
// "avertissements", one object per warning ("genre", "message" and its
// figures; empty when there is none). A failed render carries "erreur".
juce::var objetRendu(const Commande& commande, const Bilan* bilan, const ResultatAuto* resultatAuto,
                     const juce::String& erreur);

// A batch, however many inputs: {"rendus": [...] in input order, "resume":
// {"fichiers", "rendus", "echecs", "avertissements", and with --rapport
// "rapport" and, if it could not be written, "erreurRapport"}}.
juce::var objetLot(const Commande& lot, const std::vector<ResultatFichier>& resultats,
                   const juce::String& erreurRapport = {});

// Loudness and true peak before and after.
juce::var objetMesures(const Mesures& m);

// The analysis's account of a run.
juce::var objetDiagnostic(const autovox::Diagnostic& d);

} // namespace sorvelin::rendu
