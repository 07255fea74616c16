#pragma once

namespace sorvelin::autovox
{

// One third-octave band compared before and after a correction.
struct Tiers
{
    double frequence = 0.0; // centre, Hz
    double avant = 0.0;     // band energy before
    double apres = 0.0;     // band energy after
};

} // namespace sorvelin::autovox
