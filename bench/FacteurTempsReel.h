#pragma once

#include <algorithm>
#include <vector>

// Seconds of audio processed per second of `horloge` (a function returning
// seconds), the best of `repetitions` runs over `source` fed in blocks of
// `tailleBloc` samples to `traiter(pointers, count)`.
template <typename Horloge, typename Traiter>
double facteurTempsReel(const std::vector<std::vector<float>>& source, double frequence, int tailleBloc,
                        int repetitions, Horloge&& horloge, Traiter&& traiter)
{
    const int n = (int) source[0].size();
    double meilleur = 0.0;
    for (int r = 0; r < repetitions; ++r)
    {
        auto x = source;
        std::vector<float*> p(x.size());
        const double debut = horloge();
        for (int i = 0; i < n; i += tailleBloc)
        {
            for (size_t c = 0; c < x.size(); ++c)
                p[c] = x[c].data() + i;
            traiter(p.data(), std::min(tailleBloc, n - i));
        }
        const double duree = horloge() - debut;
        meilleur = std::max(meilleur, (n / frequence) / std::max(duree, 1e-9));
    }
    return meilleur;
}
