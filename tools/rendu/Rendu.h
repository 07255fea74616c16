#pragma once

// Offline rendering of an audio file through the whole plug-in processor,
// shared by the `sorvelin-rendu` command and its tests.

#include "plugin/PluginProcessor.h"
#include "tools/rendu/Commande.h"
#include "tools/rendu/FichierLu.h"
#include "tools/rendu/Releve.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace sorvelin::rendu
{

// Something the user should know of a render: its French text, and for the
// JSON summary its kind ("tronque", "zoneInversee", "nonFinis", "ecretes")
// and its figures (an object). It reads as its text wherever a text is
// wanted.
struct Avertissement
{
    juce::String genre;
    juce::String texte;
    juce::var chiffres;

    operator juce::String() const { return texte; }
};

// What a render did, for the summary.
struct Bilan
{
    double frequence = 0.0;
    int canaux = 0;
    juce::int64 echantillons = 0; // input frames decoded and rendered
    int latence = 0;
    float correctionMaximale = 0.0f;                      // deepest cut seen over the file, dB
    float correctionFinale = 0.0f;                        // deepest cut of the last frame, as the window shows it
    double gainNiveau = 0.0;                              // with --niveau-conserve: the gain applied, dB
    bool niveauLimite = false;                            // that gain was held back at -1 dBTP
    juce::int64 nonFinis = 0;                             // input samples that were not numbers, heard as silence
    juce::int64 ecretes = 0;                              // output samples clipped by an integer format
    std::vector<Avertissement> avertissements;            // what the user should know
    std::vector<std::pair<juce::String, float>> reglages; // every parameter as rendered: identifier, plain value
    Mesures mesures;                                      // with --json or --rapport
    juce::Image fenetre;                                  // the plug-in window at the end, with --rapport
};

// Runs a piece of work where pictures may be drawn (the framework's message
// thread) and returns once it has run.
using Dessin = std::function<void(const std::function<void()>&)>;
// Hands a piece of work over to be run there later, without waiting.
using DessinDiffere = std::function<void(std::function<void()>)>;
// Told of the window's picture once drawn (there).
using FenetrePrete = std::function<void(const juce::Image&)>;

// An offline processor's surroundings: no link to the controller program.
SorvelinProcessor::Environnement horsLigne();

// Opens `commande.entree` into `source` and a processor set up for it as a
// host would: layout, parameters from the command (each as one gesture),
// prepared. Null with the French reason in `erreur`. A batch render is not a
// live instance: by default it does not announce itself to the controller
// program.
std::unique_ptr<SorvelinProcessor> ouvrirAvecProcesseur(const Commande& commande, FichierLu& source,
                                                        juce::String& erreur,
                                                        SorvelinProcessor::Environnement environnement = horsLigne());

// Sets the processor's parameters from the command, each as one gesture,
// the way the plug-in's own code changes them.
juce::String regler(SorvelinProcessor& p, const Commande& commande);

// Saves a picture as PNG, replacing `fichier` only once it is whole. Empty,
// or the French reason.
juce::String enregistrerImage(const juce::Image& image, const juce::File& fichier);

// Why `commande.sortie` or `commande.image` cannot be written (extension,
// depth), or nothing.
juce::String verifierSortie(const Commande& commande);

// What the user should be warned of before a render: a processed zone that
// is empty or inverted.
std::vector<Avertissement> avertissementsAvant(SorvelinProcessor& p, double frequence);

// Renders `commande.entree` into `commande.sortie`. Returns an empty string on
// success, else the French reason; the output file is only replaced when the
// whole render succeeded. `progression` hears the part done (0..1) now and
// then; the window's picture is drawn through `dessiner` (here when empty).
// When only the report wants that picture and `differer` and `fenetrePrete`
// are given, it is drawn later through `differer`, the processor handed
// over with it, and given to `fenetrePrete` instead of `bilan.fenetre`: the
// render does not wait for it.
juce::String rendre(const Commande& commande, Bilan& bilan, const std::function<void(double)>& progression = {},
                    const Dessin& dessiner = {}, const DessinDiffere& differer = {},
                    const FenetrePrete& fenetrePrete = {});

// "prise.wav → prise-corrigee.wav : 12,3 s, 48000 Hz stéréo, latence 2048
// échantillons (42,7 ms, compensée), correction maximale -6,2 dB"
juce::String resume(const Commande& commande, const Bilan& bilan);

} // namespace sorvelin::rendu
