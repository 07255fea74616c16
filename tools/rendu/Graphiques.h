#pragma once

#include "tools/rendu/Releve.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace sorvelin::rendu
{

// The report's pictures, drawn with the framework's graphics at twice their
// CSS size (sharp on dense screens). Message thread.

// The long-term spectrum of the mid signal before and after, smoothed over a
// twelfth of an octave, 20 Hz to 20 kHz; the processed zone [bas, haut]
// shaded and the treated humps' frequencies marked.
juce::Image imageSpectres(const Mesures& m, float bas, float haut, const std::vector<double>& bosses);

// The correction applied over time and frequency, the deepest cut of each
// cell in colour, with its scale in dB.
juce::Image imageCorrection(const Mesures& m);

// "0:42", "12:05", or "8 s", "2,5 s" under a minute.
juce::String texteDuree(double secondes);

} // namespace sorvelin::rendu
