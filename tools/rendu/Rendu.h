#pragma once

// Offline rendering of an audio file through the whole plug-in processor,
// shared by the `sorvelin-rendu` command and its tests.

#include "plugin/PluginProcessor.h"
#include "tools/rendu/Commande.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>

namespace sorvelin::rendu
{

// What a render did, for the summary.
struct Bilan
{
    double frequence = 0.0;
    int canaux = 0;
    juce::int64 echantillons = 0;
    int latence = 0;
    float correctionMaximale = 0.0f;  // deepest cut seen over the file, dB
    juce::int64 nonFinis = 0;         // input samples that were not numbers, heard as silence
    juce::int64 ecretes = 0;          // output samples clipped by an integer format
    juce::StringArray avertissements; // what the user should know, in French
};

// An input file opened for reading, with what the renderer needs to know.
struct Source
{
    std::unique_ptr<juce::AudioFormatReader> lecteur;
    int canaux = 0;
    double frequence = 0.0;
    juce::int64 longueur = 0; // sample frames really there
    juce::int64 annonce = 0;  // sample frames the header announces
};

// An offline processor's surroundings: no link to the controller program.
SorvelinProcessor::Environnement horsLigne();

// Opens `commande.entree`. Returns an empty string on success, else the
// French reason. A file cut short is opened with what it really holds.
juce::String ouvrir(const Commande& commande, Source& source);

// Opens `commande.entree` into `source` and a processor set up for it as a
// host would: layout, parameters from the command (each as one gesture),
// prepared. Null with the French reason in `erreur`. A batch render is not a
// live instance: by default it does not announce itself to the controller
// program.
std::unique_ptr<SorvelinProcessor> ouvrirAvecProcesseur(const Commande& commande, Source& source, juce::String& erreur,
                                                        SorvelinProcessor::Environnement environnement = horsLigne());

// Sets the processor's parameters from the command, each as one gesture,
// the way the plug-in's own code changes them.
juce::String regler(SorvelinProcessor& p, const Commande& commande);

// Saves the plug-in window, as it looks now for `p`, to `commande.image`.
juce::String enregistrerImage(const Commande& commande, SorvelinProcessor& p);

// Why `commande.sortie` cannot be written (its extension), or nothing.
juce::String verifierSortie(const Commande& commande);

// What the user should be warned of before a render: a file cut short, a
// processed zone that is empty or inverted.
juce::StringArray avertissementsAvant(const Commande& commande, const Source& source, SorvelinProcessor& p);

// Renders `commande.entree` into `commande.sortie`. Returns an empty string on
// success, else the French reason; the output file is only replaced when the
// whole render succeeded.
juce::String rendre(const Commande& commande, Bilan& bilan, const std::function<void(double)>& progression = {});

// "prise.wav → prise-corrigee.wav : 12,3 s, 48000 Hz stéréo, latence 2048
// échantillons (42,7 ms, compensée), correction maximale -6,2 dB"
juce::String resume(const Commande& commande, const Bilan& bilan);

} // namespace sorvelin::rendu
