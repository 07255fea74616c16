#pragma once

#include "autovox/Spectres.h"

namespace sorvelin::autovox
{

// Pitch of one frame: its fundamental (0 when the frame is not voiced) and
// its clarity, the peak of the autocorrelation normalised by the window's
// own between 70 Hz and 1 kHz.
struct Hauteur
{
    double f0 = 0.0;
    double clarte = 0.0;

    bool voisee() const { return f0 > 0.0; }
};

// From the frame's circular autocorrelation `r` (at least lagMax + 2
// values). A frame is voiced when its clarity reaches 0.5 and a peak of at
// least 0.85 × the clarity is found; the first such peak, refined by a
// parabola, gives the period.
Hauteur hauteurDeTrame(const float* r, const Spectres& spectres);

} // namespace sorvelin::autovox
