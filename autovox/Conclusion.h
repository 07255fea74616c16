#pragma once

#include "autovox/Bosse.h"

#include <array>
#include <vector>

namespace sorvelin::autovox
{

// What the search of the setting concluded: the strength found, what its
// trial gave, and every trial made on the way.
struct Conclusion
{
    int resonances = 60;       // percent
    int profondeur = 100;      // percent
    double cible = 0.0;        // dB the search aimed at
    double retrait = 0.0;      // dB removed from the humps by the final trial
    double creux = 0.0;        // dB, deepest dip of the final trial
    std::vector<Bosse> bosses; // treated, highest first, with `apres` filled
    int immobiles = 0;         // humps the strongest correction does not move
    int essais = 0;            // trials measured
    // Every trial: ("resonances", "profondeur", retrait, creux), in key order.
    std::vector<std::array<double, 4>> courbe;
};

} // namespace sorvelin::autovox
