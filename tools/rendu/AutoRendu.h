#pragma once

#include "autovox/Diagnostic.h"
#include "tools/rendu/Commande.h"

#include <utility>
#include <vector>

namespace sorvelin::rendu
{

// What Auto did with a file.
struct ResultatAuto
{
    bool reussi = false;
    juce::String message; // the diagnostic line, or why Auto failed in the renderer's words ("Auto : …")
    std::vector<std::pair<juce::String, float>> valeurs; // identifier, plain value applied; empty on failure
    bool analyse = false;                                // the analysis ran to the end
    autovox::Diagnostic diagnostic;                      // its account, when it did
};

// Clicks Auto on a processor set up for the file, then plays the file through
// it from its start (or from `commande.autoDepuis`), block by block, as a host would: the controller's clock
// follows the audio and runs on without it once the file has ended, as if the
// host had stopped. Returns an empty string once Auto has finished (well or
// not: see `resultat`), else why the file could not be played.
juce::String ecouterPourAuto(const Commande& commande, ResultatAuto& resultat);

// The command with the values Auto applied, written as they would be typed,
// so that rendering it gives the same bytes as typing them; and Auto's line,
// for the window's picture.
Commande avecValeursAuto(const Commande& commande, const ResultatAuto& resultat);

} // namespace sorvelin::rendu
