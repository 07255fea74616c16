#pragma once

namespace sorvelin
{

// What the analysis of one frame hands the curve: per-bin terms, `cases`
// values each, that the amounts ("resonances", "profondeur") and the zone do
// not change. A live frame points into the analysis; a replayed one into
// a recording.
struct Termes
{
    const float* equilibre = nullptr; // the curve's balance term, dB
    const float* ecart = nullptr;     // fine minus third-octave level where a peak may be cut, else -inf
    const float* masque = nullptr;    // protection of the fundamental
    // Instrument mode only (absent, or not current, in voice mode).
    const float* persistance = nullptr; // lasting excess over its neighbourhood
    const float* masqueLisse = nullptr; // its protection
    const float* puissance = nullptr;   // the frame's power by bin
};

} // namespace sorvelin
