#pragma once

#include <algorithm>
#include <vector>

// The streaming of a short-time Fourier transform without analysis, as the
// engine streams: N-sample frames at a hop of N / 4, a hop of input
// collected while a hop of output is handed out. At each hop every channel's
// frame (oldest sample first) goes to `trame`, which adds what it makes into
// the channel's overlap-add accumulator.
class StftEnFlux
{
  public:
    StftEnFlux(int n, int c) : taille(n), pas(n / 4), canaux(c)
    {
        for (int k = 0; k < canaux; ++k)
        {
            trames.emplace_back((size_t) taille, 0.0f);
            sorties.emplace_back((size_t) taille, 0.0f);
            entrees.emplace_back((size_t) pas, 0.0f);
            blocsSortie.emplace_back((size_t) pas, 0.0f);
        }
    }
    virtual ~StftEnFlux() = default;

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
                avancer();
                position = 0;
            }
        }
    }

  protected:
    // One channel's frame, N samples, into its accumulator, N samples.
    virtual void trame(const std::vector<float>& entree, std::vector<float>& sortie) = 0;

    const int taille;
    const int pas;

  private:
    void avancer()
    {
        const auto p = (std::ptrdiff_t) pas;
        for (int c = 0; c < canaux; ++c)
        {
            auto& t = trames[(size_t) c];
            std::copy(t.begin() + p, t.end(), t.begin());
            std::copy(entrees[(size_t) c].begin(), entrees[(size_t) c].end(), t.end() - p);
            auto& o = sorties[(size_t) c];
            trame(t, o);
            std::copy(o.begin(), o.begin() + p, blocsSortie[(size_t) c].begin());
            std::copy(o.begin() + p, o.end(), o.begin());
            std::fill(o.end() - p, o.end(), 0.0f);
        }
    }

    const int canaux;
    int position = 0;
    std::vector<std::vector<float>> trames, sorties, entrees, blocsSortie;
};
