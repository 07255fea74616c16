/*
 * Derives the zone to process from where the track has energy. The spectrum is summed in
 * third-octave bands, the loudest band sets the reference, and a scan from each end stops at the
 * first band close enough to it. The edges found are then held within limits that depend on the
 * voice or instrument mode, spread to a minimum width where possible, and rounded to readable
 * values.
 */
#include "autovox/Zone.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sorvelin::autovox
{

namespace
{
constexpr double premierCentre = 20.0;
constexpr double frequenceMax = 20000.0;
constexpr double partDeFrequence = 0.48;
constexpr double seuilBas = 0.003981071705534973;    // -24 dB
constexpr double seuilHaut = 3.1622776601683795e-05; // -45 dB
constexpr double basMax = 5000.0;
constexpr double hautMinVoix = 10000.0, hautMaxVoix = 16000.0;
constexpr double hautMinInstrument = 8000.0, hautMaxInstrument = 20000.0;
constexpr double etendueMin = 4.0; // two octaves
} // namespace

double arrondi(double v)
{
    // The step grows with the frequency: 87 Hz becomes 85, 1234 Hz becomes 1200 and 12340 Hz
    // becomes 12500.
    const double pas = v < 100.0 ? 5.0 : v < 1000.0 ? 10.0 : v < 10000.0 ? 100.0 : 500.0;
    return std::round(v / pas) * pas;
}

Zone zoneTraitee(const Spectre& spectre, double frequence, double frequenceBase, bool instrument)
{
    // Half a third of an octave on each side of a centre, so neighbouring bands share an edge.
    const double demiTiersBas = std::pow(2.0, -1.0 / 6.0), demiTiersHaut = std::pow(2.0, 1.0 / 6.0);
    const double limite = std::min(partDeFrequence * frequence, frequenceMax);

    // Each centre computed from its index, so that a band meant to end on the
    // limit is not lost to accumulated rounding.
    std::vector<double> centres, energies;
    for (int k = 0;; ++k)
    {
        const double f = premierCentre * std::pow(2.0, k / 3.0);
        // A band counts only if its upper edge fits under the limit; the negation also ends the
        // loop when the limit is NaN.
        if (!(f * demiTiersHaut <= limite))
            break;
        centres.push_back(f);
        energies.push_back(spectre.energie(f * demiTiersBas, f * demiTiersHaut));
    }
    double emax = 0.0;
    for (double e : energies)
        emax = std::max(emax, e);

    double fBas = 0.0, fHaut = 0.0;
    // In a silent spectrum the reference is 0 and each band passes, so both scans stop at their
    // very first band. With no bands at all, the edges stay at 0 and the limits below decide.
    for (size_t i = 0; i < centres.size(); ++i)
        if (energies[i] >= emax * seuilBas)
        {
            fBas = centres[i] * demiTiersBas;
            break;
        }
    for (size_t i = centres.size(); i-- > 0;)
        if (energies[i] >= emax * seuilHaut)
        {
            fHaut = centres[i] * demiTiersHaut;
            break;
        }

    Zone z;
    z.bas = arrondi(fBas < frequenceBase ? frequenceBase : std::min(fBas, basMax));
    const double h = instrument ? (fHaut < hautMinInstrument ? hautMinInstrument : std::min(fHaut, hautMaxInstrument))
                                : (fHaut < hautMinVoix ? hautMinVoix : std::min(fHaut, hautMaxVoix));
    // A low edge of 4500 Hz asks for at least 18000 Hz, which overrides the 16000 Hz ceiling for
    // voices; the 20000 Hz maximum still holds.
    z.haut = arrondi(std::max(std::min(etendueMin * z.bas, frequenceMax), h));
    return z;
}

} // namespace sorvelin::autovox
