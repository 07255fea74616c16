#pragma once

namespace sorvelin::autovox
{

// A hump of the captured track's mean spectrum: how far a narrow band stands
// out of its flanks, the signature of a resonance.
struct Bosse
{
    double frequence = 0.0;  // Hz, a point of the analysis grid
    double hauteur = 0.0;    // dB, in the captured track
    double apres = 0.0;      // dB, after the chosen correction (0 until known)
    double harmonique = 0.0; // fraction of frames where it lay on a harmonic of the voice
};

} // namespace sorvelin::autovox
