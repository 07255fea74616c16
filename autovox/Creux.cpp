/*
 * Scores the worst side effect of a correction by comparing the same third-octave bands before and
 * after it. The bands near the loudest one give the overall change, and each of them away from the
 * humps is then measured against that change. An empty zone scores 0.
 */
#include "autovox/Creux.h"

#include "autovox/Tiers.h"

#include <algorithm>
#include <cmath>

namespace sorvelin::autovox
{
namespace
{

constexpr double basMinimal = 100.0;                // Hz
constexpr double hautMaximal = 12000.0;             // Hz
constexpr double partDeNyquist = 0.4;               // of the sample rate
constexpr double tiersOctave = 1.2599210498948732;  // 2^(1/3)
constexpr double demiTiersBas = 0.8908987181403393; // 2^(-1/6)
constexpr double demiTiersHaut = 1.122462048309373; // 2^(1/6)
constexpr double plageJugee = 0.001;                // 30 dB below the loudest band
constexpr double ecartBosse = 0.17666666666666667;  // octave

} // namespace

double creux(const Spectre& avant, const Spectre& apres, const std::vector<Bosse>& bosses, double bas, double haut,
             double frequence)
{
    const double debut = std::max(bas, basMinimal);
    const double fin = std::min({partDeNyquist * frequence, hautMaximal, haut});
    if (!(fin >= debut))
        return 0.0;

    std::vector<Tiers> tiers;
    // Each band spans 1/6 octave on either side of its centre, so neighbours meet without
    // overlapping: from 100 Hz the centres run 100, 126, 159 Hz and so on.
    for (double f = debut; f <= fin; f *= tiersOctave)
        tiers.push_back({f, avant.energie(f * demiTiersBas, f * demiTiersHaut),
                         apres.energie(f * demiTiersBas, f * demiTiersHaut)});
    if (tiers.empty())
        return 0.0;

    double plusFort = 0.0;
    for (const auto& t : tiers)
        plusFort = std::max(plusFort, t.avant);
    const double seuil = plageJugee * plusFort;

    // The tiny starting sums keep both logarithms finite when no band carries energy.
    double a = 1e-30, b = 1e-30;
    for (const auto& t : tiers)
        if (t.avant >= seuil)
        {
            a += t.avant;
            b += t.apres;
        }
    // Bands near the humps count in this total, so treating them lowers the reference too.
    const double changement = 10.0 * std::log10(b) - 10.0 * std::log10(a);

    double resultat = 0.0;
    for (const auto& t : tiers)
    {
        if (!(t.avant >= seuil) || !(t.apres > 0.0))
            continue;
        const bool pres = std::any_of(bosses.begin(), bosses.end(),
                                      [&](const Bosse& bosse)
                                      { return std::abs(std::log2(t.frequence / bosse.frequence)) < ecartBosse; });
        // If the total falls 2 dB, a band that falls 5 dB scores -3, and an untouched one +2,
        // which the starting 0 discards.
        if (!pres)
            resultat = std::min(resultat, enDecibels(t.apres) - enDecibels(t.avant) - changement);
    }
    return resultat;
}

} // namespace sorvelin::autovox
