#pragma once

#include <juce_core/juce_core.h>

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <vector>

// The floor an STFT corrector of the engine's size and hop cannot go under:
// one forward and one inverse real transform per channel and per hop, by
// FFTW in single precision with plans made by estimate, as the engine makes
// its own.
// The floor: the same streaming with FFTW's real transforms, Hann window on
// analysis, overlap-add.
class StftFftw
{
  public:
    StftFftw(int n_, int c) : taille(n_), pas(n_ / 4), canaux(c), fenetre((size_t) n_)
    {
        const auto n = (size_t) taille;
        for (size_t i = 0; i < n; ++i)
            fenetre[i] = 0.5f - 0.5f * std::cos(juce::MathConstants<float>::twoPi * (float) i / (float) taille);
        temps = fftwf_alloc_real(n);
        frequences = fftwf_alloc_complex(n / 2 + 1);
        directe = fftwf_plan_dft_r2c_1d(taille, temps, frequences, FFTW_ESTIMATE);
        inverse = fftwf_plan_dft_c2r_1d(taille, frequences, temps, FFTW_ESTIMATE);
        for (int k = 0; k < canaux; ++k)
        {
            trames.emplace_back(n, 0.0f);
            sorties.emplace_back(n, 0.0f);
            entrees.emplace_back((size_t) pas, 0.0f);
            blocsSortie.emplace_back((size_t) pas, 0.0f);
        }
    }
    ~StftFftw()
    {
        fftwf_destroy_plan(directe);
        fftwf_destroy_plan(inverse);
        fftwf_free(temps);
        fftwf_free(frequences);
    }

    void traiter(float* const* blocs, int nbEchantillons)
    {
        for (int i = 0; i < nbEchantillons;)
        {
            const int m = std::min(nbEchantillons - i, pas - position);
            for (int c = 0; c < canaux; ++c)
                for (int j = 0; j < m; ++j)
                {
                    entrees[(size_t) c][(size_t) (position + j)] = blocs[c][i + j];
                    blocs[c][i + j] = blocsSortie[(size_t) c][(size_t) (position + j)];
                }
            position += m;
            i += m;
            if (position == pas)
            {
                trame();
                position = 0;
            }
        }
    }

  private:
    void trame()
    {
        const auto n = (size_t) taille, p = (size_t) pas;
        const float echelle = 1.0f / (1.5f * (float) taille); // Hann at hop N/4 sums to 2, times N from FFTW
        for (int c = 0; c < canaux; ++c)
        {
            auto& t = trames[(size_t) c];
            std::copy(t.begin() + (std::ptrdiff_t) p, t.end(), t.begin());
            std::copy(entrees[(size_t) c].begin(), entrees[(size_t) c].end(), t.end() - (std::ptrdiff_t) p);
            for (size_t k = 0; k < n; ++k)
                temps[k] = fenetre[k] * t[k];
            fftwf_execute_dft_r2c(directe, temps, frequences);
            fftwf_execute_dft_c2r(inverse, frequences, temps);
            auto& o = sorties[(size_t) c];
            for (size_t k = 0; k < n; ++k)
                o[k] += temps[k] * echelle;
            std::copy(o.begin(), o.begin() + (std::ptrdiff_t) p, blocsSortie[(size_t) c].begin());
            std::copy(o.begin() + (std::ptrdiff_t) p, o.end(), o.begin());
            std::fill(o.end() - (std::ptrdiff_t) p, o.end(), 0.0f);
        }
    }

    int taille, pas, canaux, position = 0;
    std::vector<float> fenetre;
    float* temps = nullptr;
    fftwf_complex* frequences = nullptr;
    fftwf_plan directe = nullptr, inverse = nullptr;
    std::vector<std::vector<float>> trames, sorties, entrees, blocsSortie;
};
