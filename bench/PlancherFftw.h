#pragma once

#include <juce_core/juce_core.h>

#include "StftEnFlux.h"

#include <fftw3.h>

#include <cmath>
#include <vector>

// The floor an STFT corrector of the engine's size and hop cannot go under:
// one forward and one inverse real transform per channel and per hop, by
// FFTW in single precision with plans made by estimate, as the engine makes
// its own.
// The floor: the same streaming with FFTW's real transforms, Hann window on
// analysis, overlap-add.
class StftFftw : public StftEnFlux
{
  public:
    StftFftw(int n, int c) : StftEnFlux(n, c), fenetre((size_t) n)
    {
        for (size_t i = 0; i < (size_t) n; ++i)
            fenetre[i] = 0.5f - 0.5f * std::cos(juce::MathConstants<float>::twoPi * (float) i / (float) n);
        temps = fftwf_alloc_real((size_t) n);
        frequences = fftwf_alloc_complex((size_t) n / 2 + 1);
        directe = fftwf_plan_dft_r2c_1d(n, temps, frequences, FFTW_ESTIMATE);
        inverse = fftwf_plan_dft_c2r_1d(n, frequences, temps, FFTW_ESTIMATE);
    }
    ~StftFftw() override
    {
        fftwf_destroy_plan(directe);
        fftwf_destroy_plan(inverse);
        fftwf_free(temps);
        fftwf_free(frequences);
    }

  private:
    void trame(const std::vector<float>& t, std::vector<float>& o) override
    {
        const auto n = (size_t) taille;
        const float echelle = 1.0f / (1.5f * (float) taille); // Hann at hop N/4 sums to 2, times N from FFTW
        for (size_t k = 0; k < n; ++k)
            temps[k] = fenetre[k] * t[k];
        fftwf_execute_dft_r2c(directe, temps, frequences);
        fftwf_execute_dft_c2r(inverse, frequences, temps);
        for (size_t k = 0; k < n; ++k)
            o[k] += temps[k] * echelle;
    }

    std::vector<float> fenetre;
    float* temps = nullptr;
    fftwf_complex* frequences = nullptr;
    fftwf_plan directe = nullptr, inverse = nullptr;
};
