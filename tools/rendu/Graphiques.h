#pragma once

#include "tools/rendu/Releve.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace sorvelin::rendu
{

// The report's plots, as SVG written into the page: their labels are text,
// sized by the page's style sheet (larger on a narrow screen, where the
// labels of class "secondaire" are hidden), so they stay readable at any
// width. Every label is placed so that it fits at the larger size. The
// legends are the page's own text, next to the plot.

// The long-term spectrum of the mid signal before and after, smoothed over a
// twelfth of an octave, 20 Hz to 20 kHz; the processed zone [bas, haut]
// shaded, the treated humps' frequencies marked and labelled above the plot;
// what lies above `nyquist` (half the sample rate) greyed: the file holds
// nothing there.
juce::String svgSpectres(const Mesures& m, double bas, double haut, double nyquist, const std::vector<double>& bosses);

// The correction applied over time and frequency, the deepest cut of each
// cell in colour (a small picture of one pixel per cell, stretched), with its
// scale in dB; above `nyquist` greyed. `numero` tells the plots of one page
// apart.
juce::String svgCorrection(const Mesures& m, double nyquist, int numero);

// "0:42", "12:05", or "8 s", "2,5 s" under a minute.
juce::String texteDuree(double secondes);

} // namespace sorvelin::rendu
