#pragma once

// FFTW's plan handle, without its header.
struct fftwf_plan_s;

namespace sorvelin
{

// Real Fourier transform of a power-of-two size N, both ways, by FFTW in
// single precision.
//
// `directe` is unnormalised: X[k] = sum of x[n]·e^(-2πikn/N), written as the
// N/2 + 1 bins 0..N/2, real and imaginary parts interleaved (N + 2 floats).
// `inverse` takes those N/2 + 1 bins (the imaginary parts of bins 0 and N/2
// are ignored) and returns the N real samples scaled by 1/N, so that
// `directe` then `inverse` gives the input back.
//
// The construction makes the plans (by estimate, so that every process and
// every run computes the same bits) and its own aligned work array; the
// transforms allocate nothing and take no lock. One object serves one thread
// at a time: the work array is its own. Planning and destruction take one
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

    // In place: N real samples in, N + 2 floats out.
    void directe(float* donnees);
    // In place: N + 2 floats in, N real samples out.
    void inverse(float* donnees);

  private:
    int n = 0;
    float echelle = 1.0f;                // 1 / N
    float* tampon = nullptr;             // N + 2 floats, where the plans were made
    int alignement = 0;                  // FFTW's alignment class of `tampon`
    fftwf_plan_s* planDirect = nullptr;  // in place, real to complex
    fftwf_plan_s* planInverse = nullptr; // in place, complex to real
};

} // namespace sorvelin
