#pragma once

#include "engine/Allocateurs.h"
#include "engine/Transformee.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace sorvelin::autovox
{

// Cuts a capture into periodic-Hann-windowed frames of N samples (4096, 8192
// or 16384 by sample rate, hop N / 4) and returns their power spectra,
// averaged over the channels. Also holds the window's autocorrelation, which
// normalises the pitch search between 70 Hz and 1 kHz.
class Spectres
{
  public:
    explicit Spectres(double frequence);

    // Power of the N-sample frame starting at `debut`: N/2 + 1 bins. Samples
    // outside the buffer count as silence.
    void puissance(const juce::AudioBuffer<float>& tampon, int debut, std::vector<double>& sortie);

    // Circular autocorrelation of a frame from its power spectrum (N/2 + 1
    // bins), scaled by 1/N: N values, valid until the next call.
    const float* autocorrelation(const std::vector<double>& puissances);

    // Fixed by the rate.
    const double frequence;
    const int taille; // N
    const int pas;    // N / 4
    const double hzParCase;
    const std::vector<float> fenetre;                 // periodic Hann
    const int lagMin;                                 // shortest pitch period searched (1 kHz)
    const int lagMax;                                 // longest pitch period searched (70 Hz)
    const std::vector<double> autocorrelationFenetre; // by lag, 0 … lagMax + 1

  private:
    // The engine's own real transform: the same bins as the framework's,
    // several times faster, which matters once per frame of every trial.
    std::unique_ptr<Transformee> fft;
    TableauAligne signal;  // N samples
    TableauAligne spectre; // N / 2 + 1 bins
};

} // namespace sorvelin::autovox
