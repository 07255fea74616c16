/*
 * Turns the mean spectrum and voice statistics of an Ecoute into the short list of humps to treat.
 * choisirBosses measures heights over the grid first, because a point is then judged against
 * neighbours on both sides, and lets through the local maxima that pass the zone, height,
 * harmonic, pitch and level tests. selectionnerBosses ranks those and thins them by spacing and
 * count.
 */
#include "autovox/ChoixBosses.h"

#include <algorithm>
#include <cmath>

namespace sorvelin::autovox
{

namespace
{
constexpr double basVoix = 250.0, basInstrument = 200.0; // Hz
constexpr double hautMax = 12000.0;                      // Hz
constexpr double partDeFrequence = 0.3;
constexpr double marge = 1.2; // heights are measured a little beyond the range
// Lower than the 3 dB floor and than any candidate, so an unmeasured point neither becomes a hump
// nor beats one.
constexpr double hauteurAbsente = -100.0;
constexpr double hauteurMin = 3.0; // dB
constexpr double harmoniqueMax = 0.25;
constexpr double voiseeMin = 0.2;
constexpr double sousLaCrete = 40.0;   // dB
constexpr int voisinage = 8;           // grid points, ±1/6 octave
constexpr double ecartMin = 1.0 / 3.0; // octave
constexpr size_t bossesMax = 6;
constexpr double centreDemiLargeur = 0.08; // octave

// Grid points exactly a third of an octave apart come out a few ulps short
// of it in double; they are a third apart all the same.
constexpr double toleranceEcart = 1e-9;
} // namespace

std::vector<Bosse> selectionnerBosses(std::vector<Bosse> candidates)
{
    // Highest first; equal heights keep the grid's order, low to high.
    std::sort(candidates.begin(), candidates.end(),
              [](const Bosse& a, const Bosse& b)
              { return a.hauteur > b.hauteur || (a.hauteur == b.hauteur && a.frequence < b.frequence); });
    std::vector<Bosse> retenues;
    for (const auto& c : candidates)
    {
        if (retenues.size() >= bossesMax)
            break;
        // Only kept humps count, not dropped ones. With heights 9, 8 and 7 dB at 1000, 1200 and
        // 1400 Hz, 1200 falls 0.26 octave from 1000 and is dropped, while 1400 is kept at 0.49
        // octave from 1000.
        const bool isolee =
            std::all_of(retenues.begin(), retenues.end(),
                        [&](const Bosse& r)
                        { return std::abs(std::log2(c.frequence / r.frequence)) >= ecartMin - toleranceEcart; });
        if (isolee)
            retenues.push_back(c);
    }
    return retenues;
}

std::vector<Bosse> choisirBosses(const Ecoute& e, double bas, double haut, bool instrument, double frequence)
{
    const double lo = std::max(instrument ? basInstrument : basVoix, bas);
    // At 48 kHz the 12 kHz cap is below 0.3 × rate; at 32 kHz the rate sets the limit, 9600 Hz.
    const double hi = std::min({partDeFrequence * frequence, hautMax, haut});
    const auto& grille = e.grille;
    const int n = (int) grille.size();

    std::vector<double> hauteurs((size_t) n, hauteurAbsente);
    // The factor 1.2 is about 0.26 octave, more than the 1/6 octave the neighbour test reaches, so
    // a point at the zone's edge still meets measured heights.
    for (int i = 0; i < n; ++i)
        if (grille[(size_t) i] >= lo / marge && grille[(size_t) i] <= marge * hi)
            hauteurs[(size_t) i] = e.spectre.bosse(grille[(size_t) i]);

    const bool voixPresente = e.partVoisee >= voiseeMin;
    const double f0Bas = e.f0Bas * std::pow(2.0, -1.0 / 6.0), f0Haut = e.f0Haut * std::pow(2.0, 1.0 / 6.0);
    std::vector<Bosse> candidates;
    for (int i = 0; i < n; ++i)
    {
        const double g = grille[(size_t) i], h = hauteurs[(size_t) i];
        if (!(g >= lo && g <= hi) || !(h >= hauteurMin) || !(e.harmoniques[(size_t) i] < harmoniqueMax))
            continue;
        if (voixPresente && g >= f0Bas && g <= f0Haut)
            continue;
        if (!(e.spectre.niveau(g * std::pow(2.0, -centreDemiLargeur), g * std::pow(2.0, centreDemiLargeur)) >=
              e.crete - sousLaCrete))
            continue;
        bool plusHaute = true;
        // Only a strictly higher neighbour rules a point out. Equal neighbours can both become
        // candidates, and the spacing rule in selectionnerBosses then prevents both from being
        // kept.
        for (int j = std::max(0, i - voisinage); j <= std::min(n - 1, i + voisinage) && plusHaute; ++j)
            plusHaute = !(h < hauteurs[(size_t) j]);
        if (plusHaute)
            candidates.push_back({g, h, 0.0, e.harmoniques[(size_t) i]});
    }
    return selectionnerBosses(std::move(candidates));
}

} // namespace sorvelin::autovox
