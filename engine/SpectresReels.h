#pragma once

#include <cstddef>

// The steps that turn FFTW's complex transforms into the real ones the
// engine needs: a real signal of N samples read as N/2 complex ones (even
// samples as real parts, odd ones as imaginary parts) and its complex
// transform split into the real signal's N/2 + 1 bins, or the reverse; and
// two real signals transformed at once as the real and imaginary parts of
// one complex signal. Each over arrays the compiler knows apart, compiled
// for wider vectors too (engine/Vectoriel.h), with the same operations in
// every version.
namespace sorvelin::spectresReels
{

// `spectre` holds Z, the complex transform of size m = N/2 of the signal
// read as complex (2m floats); it becomes X, the real signal's bins 0..m
// (2m + 2 floats): X[k] = (Z[k] + conj Z[m-k]) / 2 - i·W^k·(Z[k] - conj Z[m-k]) / 2,
// with W = e^(-2πi/N) and Z[m] = Z[0]. `w` holds W^k, real and imaginary
// parts interleaved, for k = 0..m/2.
void apresDirecte(float* spectre, const float* w, std::size_t m);

// The reverse, in place: the bins 0..m of a real signal's spectrum (their
// imaginary parts at 0 and m ignored) become 2·Z, whose inverse complex
// transform of size m is N times the signal read as complex.
void avantInverse(float* spectre, const float* w, std::size_t m);

// From the complex transform z of size n (2n floats) of two real signals
// interleaved, their two spectra, bins 0..n/2 (n + 2 floats each):
// X0[k] = (Z[k] + conj Z[n-k]) / 2, X1[k] = (Z[k] - conj Z[n-k]) / 2i.
void separerPaire(const float* z, float* spectre0, float* spectre1, std::size_t n);

// The reverse: Z[k] = X0[k] + i·X1[k] and Z[n-k] = conj X0[k] + i·conj X1[k]
// (the imaginary parts of bins 0 and n/2 ignored), whose inverse complex
// transform is N times the two signals interleaved.
void assemblerPaire(const float* spectre0, const float* spectre1, float* z, std::size_t n);

} // namespace sorvelin::spectresReels
