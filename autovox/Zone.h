#pragma once

#include "autovox/Spectre.h"

namespace sorvelin::autovox
{

// Edges of the processed zone, Hz.
struct Zone
{
    double bas = 0.0;
    double haut = 0.0;
};

// Where the track has something to correct: from the lowest third-octave
// band within 24 dB of the strongest (never below `frequenceBase`, never
// above 5 kHz) to the highest within 45 dB (at least 10 kHz for a voice, 8
// kHz for an instrument), rounded, spanning two octaves at least.
Zone zoneTraitee(const Spectre& spectre, double frequence, double frequenceBase, bool instrument);

// A frequency rounded to a step that suits its size: 5 Hz below 100 Hz, 10 Hz
// below 1 kHz, 100 Hz below 10 kHz, 500 Hz above.
double arrondi(double v);

} // namespace sorvelin::autovox
