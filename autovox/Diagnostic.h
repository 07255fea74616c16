#pragma once

#include "autovox/Bosse.h"
#include "quendal/mixauto/Famille.h"

#include <array>
#include <vector>

namespace sorvelin::autovox
{

// The analysis's own account of one run: what it heard, what it decided and
// what every trial gave. Filled when the caller asks for it.
struct Diagnostic
{
    quendal::mixauto::Famille famille = quendal::mixauto::Famille::Inconnue;
    bool familleConfirmee = false; // the family decided is the track name's

    // Listening statistics.
    double partVoisee = 0.0;
    double sautMedian = 0.0; // cents
    double partStable = 0.0;
    double f0Median = 0.0; // Hz
    double f0Bas = 0.0;    // Hz
    double f0Haut = 0.0;   // Hz
    double partSifflante = 0.0;
    double variationTimbre = 0.0; // dB
    double clarteMediane = 0.0;
    bool voixEntendue = false;

    // The setting chosen.
    float resonances = 0.0f;   // percent
    float profondeur = 100.0f; // percent
    float bas = 0.0f;          // Hz
    float haut = 0.0f;         // Hz
    float resonancesBase = 0.0f;
    float resonancesMax = 0.0f;
    bool instrument = false;

    // Humps and trials.
    std::vector<Bosse> bosses; // treated, with `apres` filled
    int immobiles = 0;         // humps the strongest correction does not move
    double retrait = 0.0;      // dB removed from the humps by the final trial
    double cible = 0.0;        // dB the search aimed at
    double creux = 0.0;        // dB, deepest dip of the final trial
    int essais = 0;            // trials measured
    // Every trial: ("resonances", "profondeur", retrait, creux), in key order.
    std::vector<std::array<double, 4>> courbe;

    // Set by the caller to have every strength from -1 to 2 tried.
    bool courbeComplete = false;
};

} // namespace sorvelin::autovox
