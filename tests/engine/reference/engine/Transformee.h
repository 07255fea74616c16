#pragma once

#include <vector>

namespace sorvelin
{

// The engine's former transform, our own radix-4 FFT, kept beside the
// engine's tests so that renders on FFTW can be compared with renders on it
// (tests/engine/reference/RenduReference.h). Same face as the engine's: out
// of place and unnormalised both ways (see engine/Transformee.h), over the
// in-place transforms it was written as.
//
// Real Fourier transform of a power-of-two size N, both ways, in place.
//
// `directeEnPlace` is unnormalised: X[k] = sum of x[n]·e^(-2πikn/N), written
// as the N/2 + 1 bins 0..N/2, real and imaginary parts interleaved (N + 2
// floats). `inverseEnPlace` takes those N/2 + 1 bins (the imaginary parts of
// bins 0 and N/2 are ignored) and returns the N real samples scaled by 1/N,
// so that one then the other gives the input back.
//
// The construction sizes everything (twiddle factors, bit-reversal order,
// work arrays); the transforms allocate nothing and take no lock. One object
// serves one thread at a time: the work arrays are its own.
//
// Inside, the N real samples are read as N/2 complex ones (even samples as
// real parts, odd ones as imaginary parts), transformed by an iterative
// radix-4 complex FFT on separate real and imaginary arrays, and split into
// the spectrum of the real signal afterwards; the inverse runs the same steps
// backwards. The forward transform decimates in time (bit-reversed reading,
// natural output), the inverse in frequency (natural reading, bit-reversed
// output), so that each reorders its data while copying it in or out. The
// loops are plain C++ over contiguous arrays, written for the compiler to
// vectorise on any target.
class Transformee
{
  public:
    // N = 2^ordre; orders outside 1..16 are brought back into that range,
    // and `taille` says what was used.
    explicit Transformee(int ordre, bool paires = false);

    int taille() const { return n; }

    // The engine's face: N real samples in `signal`, N + 2 floats out.
    void directe(const float* signal, float* spectre);
    // N + 2 floats in `spectre` (used up), N times the inverse out.
    void inverse(float* spectre, float* signal);

    // The engine's two-signal transforms are not this transform's: the
    // engine takes its channels one by one.
    bool paires() const { return false; }
    void directes(const float*, float*, float*) {}
    void inverses(const float*, const float*, float*) {}

  private:
    // In place: N real samples in, N + 2 floats out.
    void directeEnPlace(float* donnees);
    // In place: N + 2 floats in, N real samples out.
    void inverseEnPlace(float* donnees);

    void fftTemporelle(float* re, float* im) const;
    void fftFrequentielle(float* re, float* im) const;

    int n = 0;                                       // real size
    int m = 0;                                       // complex size, n / 2
    std::vector<int> ordreBits;                      // bit-reversed index of each complex sample
    std::vector<float> facteurs;                     // twiddles of the radix-4 passes, pass after pass
    std::vector<float> cosReel, sinReel;             // cos and sin of 2πk/N, k < m, for the split into real bins
    std::vector<float> travailRe, travailIm;         // the complex samples being transformed
    std::vector<float> travailBinsRe, travailBinsIm; // the bins given to `inverse`, apart
};

} // namespace sorvelin
