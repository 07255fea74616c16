#pragma once

// FFTW's plan handle, without its header.
struct fftwf_plan_s;

namespace sorvelin
{

// Real Fourier transform of a power-of-two size N, both ways, by FFTW in
// single precision.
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
    // and `taille` says what was used.
    explicit Transformee(int ordre);
    ~Transformee();

    Transformee(const Transformee&) = delete;
    Transformee& operator=(const Transformee&) = delete;

    int taille() const { return n; }

    // N real samples in `signal` (left as they are), N + 2 floats out.
    void directe(const float* signal, float* spectre);
    // N + 2 floats in `spectre`, which the transform uses as its scratch
    // space and leaves undefined; N real samples out.
    void inverse(float* spectre, float* signal);

  private:
    bool commeLesPlans(const float* signal, const float* spectre) const;

    int n = 0;
    float* temps = nullptr;              // N floats, the signal side of the plans
    float* frequences = nullptr;         // N + 2 floats, their spectrum side
    int alignement = 0;                  // FFTW's alignment class of both
    fftwf_plan_s* planDirect = nullptr;  // real to complex
    fftwf_plan_s* planInverse = nullptr; // complex to real
};

} // namespace sorvelin
