#pragma once

#include "autovox/Spectre.h"
#include "autovox/Spectres.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace sorvelin::autovox
{

// What listening to the capture frame by frame found: the frames loud
// enough to count, their mean spectrum, the analysis grid and how often each
// of its points lay on a harmonic of the voice, and the pitch and timbre
// statistics that tell a voice from an instrument.
struct Ecoute
{
    std::vector<int> trames;         // start of each selected frame, ascending
    Spectre spectre;                 // mean power of the selected frames
    std::vector<double> grille;      // 40 Hz × 2^(i/48) up to min(0.3 × rate, 16 kHz)
    std::vector<double> harmoniques; // per grid point, fraction of frames on a harmonic
    double crete = -300.0;           // highest centre-band level over the grid, dB
    double partVoisee = 0.0;
    double sautMedian = 0.0; // cents
    double partStable = 1.0;
    double f0Median = 0.0; // Hz
    double f0Bas = 0.0;    // Hz, 10th percentile
    double f0Haut = 0.0;   // Hz, 90th percentile
    double partSifflante = 0.0;
    double variationTimbre = 0.0; // dB
    double clarteMediane = 0.0;
};

// Listens to the capture: selects the frames within 30 dB of the loudest
// and measures them. `trames` is empty when nothing was loud enough.
Ecoute ecouter(const juce::AudioBuffer<float>& capture, Spectres& spectres);

// The analysis grid for a sample rate.
std::vector<double> grilleAnalyse(double frequence);

} // namespace sorvelin::autovox
