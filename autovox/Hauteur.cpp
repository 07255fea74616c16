/*
 * Estimates one frame's pitch in two passes over the lags from lagMin to lagMax: the first finds
 * the highest normalised autocorrelation, the second stops at the shortest lag whose local peak
 * comes close to it.
 */
#include "autovox/Hauteur.h"

#include <algorithm>
#include <cmath>

namespace sorvelin::autovox
{

namespace
{
constexpr double clarteMin = 0.5;
constexpr double partDuPic = 0.85;
} // namespace

Hauteur hauteurDeTrame(const float* r, const Spectres& s)
{
    Hauteur h;
    const double r0 = r[0];
    // The negated test also turns away a NaN energy, which leaves f0 and clarte at 0 as silence
    // does.
    if (!(r0 > 1e-20) || s.lagMin > s.lagMax)
        return h;

    const auto& a = s.autocorrelationFenetre;
    const auto rho = [&](int l) { return ((double) r[l] / r0) / (a[(size_t) l] / a[0]); };

    double clarte = 0.0;
    for (int l = s.lagMin; l <= s.lagMax; ++l)
        clarte = std::max(clarte, rho(l));
    h.clarte = clarte;
    if (!(clarte >= clarteMin))
        return h;

    // Multiples of the period peak almost as high as the period itself, so taking the overall
    // maximum could land an octave or more too low.
    const double seuil = partDuPic * clarte;
    for (int l = s.lagMin + 1; l <= s.lagMax - 1; ++l)
    {
        const double avant = rho(l - 1), ici = rho(l), apres = rho(l + 1);
        if (!(ici >= seuil && ici >= avant && ici >= apres))
            continue;
        const double courbure = avant - 2.0 * ici + apres;
        // Neighbours of 0.80 and 0.86 around 0.90 give a curvature of -0.14 and a shift of about
        // +0.21 lag.
        const double decalage =
            std::abs(courbure) > 1e-12 ? std::clamp(0.5 * (avant - apres) / courbure, -0.5, 0.5) : 0.0;
        const double f0 = s.frequence / (l + decalage);
        if (f0 > 0.0 && std::isfinite(f0))
            h.f0 = f0;
        return h;
    }
    return h;
}

} // namespace sorvelin::autovox
