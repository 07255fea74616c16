#pragma once

#include "engine/Allocateurs.h"
#include "engine/Transformee.h"

#include <memory>
#include <vector>

namespace sorvelin
{

// The circular autocorrelation of a frame of N samples from its power
// spectrum (N/2 + 1 bins). The power spectrum is real and even, so its
// inverse transform is a cosine transform of the N/2 + 1 powers, which a
// real transform of half the size computes: the powers are folded about
// N/4 with sines, the transform gives the even lags, a running sum of its
// imaginary parts the odd ones (as a cosine transform through a transform
// of half the size is usually computed).
//
// `preparer` makes the transform and sizes everything; `calculer`
// allocates nothing and takes no lock.
class Autocorrelation
{
  public:
    // N = 2^ordre, ordre from 2 to 17 (others are brought back into that
    // range, and `puissance` below must then hold the bins of that N).
    void preparer(int ordre);

    // r[l] for l = 0..derniere (at most N/2): N times the circular
    // autocorrelation of the frame at lag l, the inverse transform of
    // `puissance` without its 1/N.
    void calculer(const float* puissance, int derniere, float* r);

  private:
    int moitie = 0;                   // N/2
    std::unique_ptr<Transformee> fft; // of N/2 samples
    std::vector<float> sinus;         // 2·sin(πj / (N/2)) for j < N/4
    std::vector<float> cosinus;       // 2·cos(πj / (N/2)) likewise
    TableauAligne replie;             // the folded powers, N/2 samples
    TableauAligne spectre;            // their transform, N/2 + 2 floats
    std::vector<float> termes;        // cosinus·(difference of the folded pair), for the first odd lag
    std::vector<double> impairs;      // the odd lags 1, 3, 5... as they are summed
};

} // namespace sorvelin
