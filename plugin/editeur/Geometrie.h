#pragma once

#include <juce_graphics/juce_graphics.h>

namespace sorvelin
{

// The spectrum display's scales, from its rectangle: a logarithmic frequency
// axis from 25 Hz to 20 kHz across the plot (8-pixel margins at both ends),
// the correction in dB around a 0 dB line a little above the middle (12 dB
// span 34 % of the height), and the spectrum's floor just above the bottom.
struct Geometrie
{
    // The frequency axis, Hz: what the display shows of the spectrum.
    static constexpr double fMin = 25.0, fMax = 20000.0;

    explicit Geometrie(juce::Rectangle<int> affichage);

    // x of a frequency; below 25 Hz, the left end of the plot.
    float x(double hz) const;
    // The frequency under an x, held to 25 Hz .. 20 kHz.
    float frequence(float x) const;
    // y of a correction of `db` dB.
    float y(float db) const { return y0 - db * k; }

    float dx, dy, dw, dh;
    float largeurTrace; // plot width
    float y0;           // the 0 dB line
    float k;            // pixels per dB
    float yb;           // the spectrum's floor
};

} // namespace sorvelin
