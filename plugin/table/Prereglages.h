#pragma once

#include "plugin/table/TableParametres.h"

#include <juce_core/juce_core.h>

#include <array>

// The factory starting points, written once: every format offers the same
// named set (the LV2 presets, the VST3 preset files, the standalone
// application's menu). "retrait" is always off.
namespace sorvelin
{

// The parameters a starting point gives, in host index order. Applying one
// leaves any other parameter as it is.
constexpr std::array<Parametre, 8> parametresPrereglage{
    Parametre::resonances, Parametre::equilibre,  Parametre::brillance, Parametre::retrait,
    Parametre::mode,       Parametre::profondeur, Parametre::bas,       Parametre::haut};

// Plain values, in the order of parametresPrereglage.
using ValeursPrereglage = std::array<float, parametresPrereglage.size()>;

struct Prereglage
{
    const char* id;  // a short ASCII name, for URIs
    const char* nom; // what users read, UTF-8
    ValeursPrereglage valeurs;
};

constexpr int nombrePrereglages = 7;

// "Réglages par défaut" first.
const std::array<Prereglage, nombrePrereglages>& tablePrereglages();

// A starting point as the plug-in's saved state: the framework's XML blob
// (magic number, length, text, final zero) of a "SORVELIN" element marked as
// a preset by its "prereglage" attribute (the preset's id), with one "PARAM"
// child per value it gives and nothing else: no A/B memories. The processor
// applies such a state as parameter writes and keeps everything else.
juce::MemoryBlock etatPrereglage(const Prereglage& p);

// The root attribute that marks a preset's state.
constexpr const char* marquePrereglage = "prereglage";

// The name a preset file takes: the French name with what no file system
// accepts in a name replaced ("Podcast - voix off"), without extension.
juce::String nomDeFichier(const Prereglage& p);

} // namespace sorvelin
