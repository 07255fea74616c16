#pragma once

#include <vector>

// Tests only.
struct SondeReechantillonneur;

namespace quendal
{

// Rational-ratio resampler: output rate = input rate × L / M. A 64-tap
// polyphase Kaiser-windowed sinc per branch, each branch scaled to unit DC
// gain. Output number o is the band-limited input at time o·M / L, delivered
// 32 input samples late: the first output comes with the 33rd input sample.
class Reechantillonneur
{
  public:
    Reechantillonneur();

    // Builds the filter for L / M and resets the state. Factors below 1 are
    // taken as 1. The third argument is kept for callers and has no effect.
    void preparer(int interpolation, int decimation, int inutilise = 0);

    // Consumes n input samples and appends every output that becomes
    // available to `sortie` (which is not cleared). Keeps its phase across
    // calls.
    void traiter(const float* entree, int n, std::vector<float>& sortie);

    // The most outputs that n inputs can give, whatever the phase.
    long sortiesAuPlus(long n) const;

  private:
    int interpolation = 1; // L
    int decimation = 1;    // M
    int prises = 64;       // taps per branch
    // Branch j at j·64 … j·64 + 63, time-reversed so that element 63 meets
    // the newest input sample.
    std::vector<float> coefficients;
    // The last 64 inputs twice in a row, so that a branch reads 64
    // consecutive floats from `ecriture` without wrapping.
    std::vector<float> historique;
    int ecriture = 0;
    long lus = 0;
    long produits = 0;

    // produits·M split as base·L + branche, advanced by additions rather
    // than divided out for every output.
    long base = 0;
    int branche = 0;
    int pasBase = 0;
    int pasBranche = 0;
    // The same coefficients and history widened to double once, so that the
    // dot product of each output converts nothing (the values are exact
    // copies of the floats above).
    std::vector<double> coefficientsDoubles;
    std::vector<double> historiqueDouble;

    // Tests look inside through this one probe.
    friend struct ::SondeReechantillonneur;
};

} // namespace quendal
