#pragma once

#include <vector>

namespace sorvelin::autovox
{

// Outcome of one trial run of the correction over the capture.
struct Mesure
{
    double retrait = 0.0;         // dB removed from the humps, weighted
    double creux = 0.0;           // dB, deepest relative dip elsewhere (<= 0)
    std::vector<double> hauteurs; // height of each hump after the run, dB
};

} // namespace sorvelin::autovox
