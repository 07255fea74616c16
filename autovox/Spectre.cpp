/*
 * Answers band questions on a power spectrum from running sums, so the cost does not depend on the
 * band's width. Each query turns its frequencies into an inclusive range of bins, then subtracts
 * two sums; the level in dB and the hump measure are built on the mean. Bin 0 still enters the
 * sums, but the ranges start at bin 1 and so leave it out.
 */
#include "autovox/Spectre.h"

#include <cmath>

namespace sorvelin::autovox
{
namespace
{

// Band edges of the hump measure, as multipliers of its frequency.
constexpr double centreBas = 0.9460576467255959;   // 2^-0.08
constexpr double centreHaut = 1.0570180405613803;  // 2^0.08
constexpr double dessousBas = 0.6597539553864471;  // 2^-0.6
constexpr double dessousHaut = 0.8122523963562356; // 2^-0.3
constexpr double dessusBas = 1.2311444133449163;   // 2^0.3
constexpr double dessusHaut = 1.515716566510398;   // 2^0.6

} // namespace

// The sums hold one entry more than the bins, so a range starting at the first bin needs no
// special case.
Spectre::Spectre(const std::vector<double>& puissances, double hz) : hzParCase(hz)
{
    cumul.resize(puissances.size() + 1);
    cumul[0] = 0.0;
    for (size_t k = 0; k < puissances.size(); ++k)
        cumul[k + 1] = cumul[k] + puissances[k];
}

bool Spectre::cases(double fBas, double fHaut, long& bas, long& haut) const
{
    // Works in double until the range is known to be sane, so that odd
    // frequencies (negative, huge, not a number) cannot overflow an index.
    const long d = derniere();
    double lo = std::ceil(fBas / hzParCase);
    double hi = std::floor(fHaut / hzParCase);
    // Both tests are negated so that a NaN edge falls back to the nearest limit instead of
    // reaching the integer conversion.
    if (!(lo >= 1.0))
        lo = 1.0;
    if (!(hi <= (double) d))
        hi = (double) d;
    // Happens when the band lies between two bins or outside the spectrum: with 10 Hz bins, 32 to
    // 38 Hz gives 4 and 3.
    if (hi < lo)
        return false;
    bas = (long) lo;
    haut = (long) hi;
    return true;
}

double Spectre::energie(double fBas, double fHaut) const
{
    long lo = 0, hi = 0;
    if (!cases(fBas, fHaut, lo, hi))
        return 0.0;
    return cumul[(size_t) hi + 1] - cumul[(size_t) lo];
}

double Spectre::moyenne(double fBas, double fHaut) const
{
    const long d = derniere();
    if (d < 1)
        return 0.0;
    long lo = 0, hi = 0;
    if (!cases(fBas, fHaut, lo, hi))
    {
        // The same 32 to 38 Hz band is centred on 3.5 bins and takes bin 4. The result is held
        // between 1 and the last bin, so a band above the spectrum reads its top bin.
        double i = std::round((fBas + fHaut) / 2.0 / hzParCase);
        if (!(i <= (double) d))
            i = (double) d;
        if (i <= 0.0)
            i = 1.0;
        lo = hi = (long) i;
    }
    return (cumul[(size_t) hi + 1] - cumul[(size_t) lo]) / (double) (hi - lo + 1);
}

double Spectre::niveau(double fBas, double fHaut) const
{
    return enDecibels(moyenne(fBas, fHaut));
}

double Spectre::bosse(double f) const
{
    const double centre = niveau(f * centreBas, f * centreHaut);
    const double dessous = niveau(f * dessousBas, f * dessousHaut);
    // The flanks mirror each other in octaves, so a steady slope in dB per octave largely cancels
    // out and only a local rise counts.
    const double dessus = niveau(f * dessusBas, f * dessusHaut);
    return centre - 0.5 * (dessous + dessus);
}

} // namespace sorvelin::autovox
