#pragma once

#include <cmath>
#include <vector>

namespace sorvelin::autovox
{

// 10·log10 of a power or energy, silence at -300 dB.
inline double enDecibels(double puissance)
{
    return 10.0 * std::log10(puissance + 1e-30);
}

// A power spectrum held as prefix sums, so that the energy or mean power of
// any band costs two reads. Bands never include the DC bin.
class Spectre
{
  public:
    Spectre() = default;
    Spectre(const std::vector<double>& puissances, double hzParCase);

    // Sum of the bin powers whose frequency lies in [fBas, fHaut]; 0 when no
    // bin does.
    double energie(double fBas, double fHaut) const;
    // Mean bin power of the band; a band narrower than one bin takes the bin
    // nearest its centre.
    double moyenne(double fBas, double fHaut) const;
    // moyenne in dB.
    double niveau(double fBas, double fHaut) const;
    // How far the ±0.08-octave band around f stands above the mean level of
    // its flanks a quarter to a half octave away on each side, dB. A flat
    // spectrum gives 0.
    double bosse(double f) const;

    // Highest usable bin.
    long derniere() const { return (long) cumul.size() - 2; }

    // cumul[0] = 0, cumul[k + 1] = cumul[k] + P[k].
    std::vector<double> cumul;
    double hzParCase = 0.0;

  private:
    bool cases(double fBas, double fHaut, long& bas, long& haut) const;
};

} // namespace sorvelin::autovox
