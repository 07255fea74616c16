#pragma once

#include <vector>

// FFTW's plan handle, without its header.
struct fftwf_plan_s;

namespace sorvelin
{

// Real Fourier transform of a power-of-two size N, both ways, by FFTW in
// single precision: its complex transform of size N/2 on the N real samples
// read as N/2 complex ones, and the step that splits that transform into
// the real signal's bins, or merges them back (engine/SpectresReels.h).
// FFTW's estimated complex plans cost less than its estimated real plans,
// the inverse above all.
//
// Both ways are unnormalised, as FFTW computes them. `directe`:
// X[k] = sum of x[n]·e^(-2πikn/N), written as the N/2 + 1 bins 0..N/2, real
// and imaginary parts interleaved (N + 2 floats). `inverse` takes those
// N/2 + 1 bins (the imaginary parts of bins 0 and N/2 are ignored) and
// returns the N real samples of the inverse DFT times N: `directe` then
// `inverse` gives the input times N (callers fold 1/N into their own
// scaling, which saves a pass over the samples).
//
// Out of place: the signal and the spectrum are separate arrays, which FFTW
// transforms faster than in place. Arrays with the alignment of
// `AllocateurAligne` are transformed where they lie; others go through the
// object's own work arrays (the same plans, so the same bits).
//
// The construction makes the plans (by estimate, so that every process and
// every run computes the same bits) and its own aligned work arrays; the
// transforms allocate nothing and take no lock. One object serves one thread
// at a time: the work arrays are its own. Planning and destruction take one
// process-wide lock, since FFTW's planner serves one thread at a time; the
// library is linked privately into our binaries, so no other plug-in in the
// same host shares its planner or its wisdom; its memory is freed when the
// last transform of the process goes.
class Transformee
{
  public:
    // N = 2^ordre; orders outside 1..16 are brought back into that range,
    // and `taille` says what was used. `paires`: the two-signal transforms
    // below are wanted (their plans are made only then).
    explicit Transformee(int ordre, bool paires = false);
    ~Transformee();

    Transformee(const Transformee&) = delete;
    Transformee& operator=(const Transformee&) = delete;

    int taille() const { return n; }

    // N real samples in `signal` (left as they are), N + 2 floats out.
    void directe(const float* signal, float* spectre);
    // N + 2 floats in `spectre`, which the transform uses as its scratch
    // space and leaves undefined; N real samples out.
    void inverse(float* spectre, float* signal);

    // Two real signals at once (the two channels of a frame), through one
    // complex transform of size N whose real and imaginary parts they are,
    // which costs less than two real transforms up to N = 2048: `paires()`
    // when asked for at construction and N is within that size; otherwise
    // these take the two signals one after the other. `entrelaces`: 2N
    // floats, the two signals' samples interleaved (the first's at even
    // places). `directes` gives the two spectra as `directe` does,
    // `inverses` the two signals as `inverse` does (N times, interleaved).
    // Both signals share the rounding of one transform, each exact to
    // within the float rounding of the louder: a silent signal, or two equal
    // ones, are therefore transformed one by one, so that silence stays
    // silence and equal signals stay equal to the bit.
    bool paires() const { return planPaireDirect != nullptr; }
    void directes(const float* entrelaces, float* spectre0, float* spectre1);
    void inverses(const float* spectre0, const float* spectre1, float* entrelaces);

  private:
    bool commeLesPlans(const float* signal, const float* spectre) const;
    bool aligne(const float* tableau) const;
    // The transforms from and into the object's own arrays: `temps` to
    // `frequences`, and `frequences` (used up) to `temps`.
    void directeDesTableaux();
    void inverseDesTableaux();

    int n = 0;
    float* temps = nullptr;              // N floats, the signal side of the plans
    float* frequences = nullptr;         // N + 2 floats, their spectrum side
    int alignement = 0;                  // FFTW's alignment class of all its arrays
    fftwf_plan_s* planDirect = nullptr;  // complex, N/2, forward
    fftwf_plan_s* planInverse = nullptr; // complex, N/2, backward
    std::vector<float> facteurs;         // e^(-2πik/N) for k = 0..N/4, interleaved
    // The complex plans of the two-signal transforms, on 2N floats each way.
    float* paireTemps = nullptr;
    float* paireFrequences = nullptr;
    fftwf_plan_s* planPaireDirect = nullptr;
    fftwf_plan_s* planPaireInverse = nullptr;
};

} // namespace sorvelin
