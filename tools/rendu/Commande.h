#pragma once

#include "plugin/table/TableParametres.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace sorvelin::rendu
{

constexpr int blocParDefaut = 512;
constexpr int blocMaximal = 1 << 16;
constexpr int tachesMaximales = 64;

// What the command line asks for.
struct Commande
{
    juce::File entree; // the file being rendered
    juce::File sortie;
    std::vector<juce::File> entrees;                               // every input, in the order given
    juce::File dossierSortie;                                      // with several inputs: where their outputs go
    std::vector<std::pair<juce::String, juce::String>> parametres; // identifier, value as typed
    int bloc = blocParDefaut;
    bool aligner = true; // remove the latency so the output lines up with the input
    bool autoReglage = false;
    juce::String nomPiste;       // the track name Auto hears
    bool autoStrict = false;     // a failed Auto fails the command
    double autoDepuis = -1.0;    // seconds into the file where Auto starts listening; negative: not given (the start)
    bool niveauConserve = false; // each output gets its input's integrated loudness (a gain only)
    // What Auto said of this file, for the window's picture: its line, and
    // whether it applied a setting. Set by `avecValeursAuto`.
    juce::String ligneAuto;
    bool autoApplique = false;
    bool json = false; // the summary as one JSON object
    juce::File image;  // where to save the window as it looks at the end, if anywhere
    int largeurImage = 700, hauteurImage = 480;
    int bits = 0;                       // output depth asked for; 0: the container's own
    juce::String extensionLot = ".wav"; // with --dossier-sortie: the outputs' container
    int taches = tachesParDefaut();     // files of a batch rendered at once
    juce::File rapport;                 // the batch's HTML report, if asked for
    bool aide = false;
    bool version = false;

    // The same command for one of its inputs: its own output file and
    // picture. Called on the batch's command, never on its result.
    Commande pour(const juce::File& uneEntree) const;
    // With several inputs, or with --dossier-sortie and a path that is not a
    // .png, --image names the folder of their pictures.
    bool imagesDansUnDossier() const;
    // Loudness, spectra and the correction over time are measured for the
    // JSON summary and the report only: they cost time.
    bool mesurer() const { return json || rapport != juce::File(); }

    static int tachesParDefaut();
    // Sets a parameter as if typed, replacing what was typed for it.
    void poser(const juce::String& id, const juce::String& valeur);
};

// A parameter's value as typed after its option, in its own units: an
// amount in percent ("70", "-20,5"), "oui"/"non", a tab's name, a frequency
// as the plug-in reads typed text ("250", "250 Hz", "12,5 kHz", "12.5 kHz").
// Empty with the plain value in `brut`, else the French reason, which gives
// the range: a value outside it is refused, never held to it.
juce::String lireReglage(const DescriptionParametre& d, const juce::String& texte, float& brut);

// Reads the arguments (without the program name). Returns an empty string
// when they make sense, else the French reason.
juce::String lire(const juce::StringArray& args, Commande& commande);

juce::String texteAide();

// "1:30" for 90 seconds, "1:02:05" past an hour, "0:45" under a minute; with
// a tenth when the seconds are not whole ("1:30,5").
juce::String texteInstant(double secondes);

} // namespace sorvelin::rendu
