#pragma once

#include "quendal/parametres/Interrupteur.h"

#include <juce_core/juce_core.h>

#include <array>

// The plug-in's host parameters, written once: identifiers, names,
// ranges, defaults, labels and texts. The processor's layout and raw-value
// lookup, the A/B memories, the Auto result, the LV2 ports and their Turtle,
// the command-line tools and the tests all read them from here. This table
// needs nothing of the framework but its core.
namespace sorvelin
{

// Host index order.
enum class Parametre
{
    resonances,
    equilibre,
    brillance,
    retrait,
    mode,
    profondeur,
    bas,
    haut,
    stereo // added after the first release: last, with a version hint of its own
};

constexpr int nombreParametres = 9;

// The most choices a choice parameter has.
constexpr int choixMaximum = 3;

enum class Genre
{
    lineaire,     // float, whole-number steps
    frequence,    // float in Hz, logarithmic, shown by texteHz
    interrupteur, // bool
    choix         // choice; plain value = index
};

struct DescriptionParametre
{
    Parametre quoi;
    const char* id;  // the key every subsystem uses
    const char* nom; // display name, UTF-8
    Genre genre;
    float debut; // plain range (0..1 for the bool, 0..choices-1 for the choice)
    float fin;
    float defaut;
    const char* unite; // host label; empty for all but "profondeur"
    std::array<const char*, choixMaximum>
        choix{};           // the texts: the choices, or the switch's off and on (null beyond the last), UTF-8
    const char* aide = ""; // one line for the tools' help, UTF-8
    int version = 1;       // the identifier's version hint: the release that added it
};

// Plain values of all of them, in host index order.
using Valeurs = std::array<float, nombreParametres>;

// All of them, in host index order.
const std::array<DescriptionParametre, nombreParametres>& tableParametres();

const DescriptionParametre& description(Parametre p);

inline const char* id(Parametre p)
{
    return description(p).id;
}

// The parameter with this identifier, or null.
const DescriptionParametre* trouverParametre(const juce::String& id);

// The parameters a memory holds, in snapshot order ("retrait" is not one;
// "stereo", added later, comes last, so that a memory of the first release
// holds the seven before it).
const std::array<Parametre, 8>& ordreMemoire();

// How many texts a choice or a switch has (0 for the others).
int nombreChoix(const DescriptionParametre& d);

// The index of the choice a raw plain value stands for: rounded to the
// nearest and held to the choices, as the framework holds a choice; 0 for
// NaN.
int indiceChoix(const DescriptionParametre& d, float brut);

// The text of that choice, UTF-8.
const char* texteChoix(const DescriptionParametre& d, float brut);

// The parameter's range of plain values, with the steps it may take: whole
// numbers for the amounts, whole Hz below 1 kHz and 10 Hz steps above for
// the zone edges, 0 or 1 for the switch, the index for the choice.
juce::NormalisableRange<float> plage(const DescriptionParametre& d);

// The value the parameter would hold for this plain value: bounded to its
// range and snapped to a step. NaN stays NaN (the caller leaves the parameter
// as it is).
float valeurLegale(const DescriptionParametre& d, float brut);

// A switch or a choice read from its raw plain value: on, or the second
// choice, above one half.
using quendal::parametres::actif;

// A switch's text as hosts, the link and the dashboard show it: its second
// text when on, its first when off ("Oui", "Non").
juce::String texteInterrupteur(const DescriptionParametre& d, bool actif);

// A switch's word as typed: "oui", "on", "vrai", "true", "yes", "1" are on
// and "non", "off", "faux", "false", "no", "0" off, in any case, spaces
// around allowed. False, `allume` untouched, for any other text.
bool lireMotInterrupteur(const juce::String& texte, bool& allume);

// The same as the parameter reads typed text: a word as above, otherwise a
// number, on above one half; anything else is off.
bool lireInterrupteur(const juce::String& texte);

// Frequency text with a decimal comma: "250 Hz", "2,5 kHz".
juce::String texteHz(float hz);

// The frequency a typed text stands for, Hz: a number with a decimal comma or
// point, then "Hz" or "kHz" in any case, or nothing (hertz); spaces around
// are allowed ("12,5 kHz", "12.5 khz", "800"). False, `hz` untouched, for
// any other text. Not bounded to a range.
bool lireFrequence(const juce::String& texte, double& hz);

// The same as the parameters read typed text: any other text is read as the
// framework reads a number, its leading figures (0 without any). Always
// finite: the parameter then holds it to its range.
float lireHz(const juce::String& texte);

} // namespace sorvelin
