#include "autovox/Spectres.h"

#include "engine/Trame.h"

#include <algorithm>
#include <cmath>

namespace sorvelin::autovox
{

namespace
{
// Twice the engine's frame: a finer grid for the offline analysis.
int ordrePour(double frequence)
{
    return ordreTrame(frequence) + 1;
}

std::vector<float> hann(int taille)
{
    std::vector<float> w((size_t) taille);
    for (int k = 0; k < taille; ++k)
        w[(size_t) k] = (float) (0.5 - 0.5 * std::cos(2.0 * juce::MathConstants<double>::pi * k / taille));
    return w;
}

// The pitch search's range of lags. A rate that is not a number or not
// positive leaves an empty range.
int lagPlusCourt(double frequence, int taille)
{
    const double l = std::isfinite(frequence) ? std::trunc(frequence / fondamentaleMax) : 0.0;
    return (int) std::clamp(l, 2.0, (double) taille);
}

int lagPlusLong(double frequence, int taille)
{
    const double l = std::isfinite(frequence) ? std::trunc(frequence / fondamentaleMin) : 0.0;
    return (int) std::clamp(l, -1.0, (double) (taille / 2 - 1));
}

std::vector<double> autocorrelationDe(const std::vector<float>& fenetre, int lagMax)
{
    const int taille = (int) fenetre.size();
    std::vector<double> a((size_t) std::max(0, lagMax + 2), 0.0);
    for (int l = 0; l < (int) a.size() && l < taille; ++l)
    {
        // Two partial sums halve the length of the dependency chain.
        const float* w = fenetre.data();
        const int fin = taille - l;
        double pair = 0.0, impair = 0.0;
        int k = 0;
        for (; k + 1 < fin; k += 2)
        {
            pair += (double) w[k] * w[k + l];
            impair += (double) w[k + 1] * w[k + 1 + l];
        }
        if (k < fin)
            pair += (double) w[k] * w[k + l];
        a[(size_t) l] = pair + impair;
    }
    return a;
}
} // namespace

Spectres::Spectres(double f)
    : frequence(f), taille(1 << ordrePour(f)), pas(taille / 4), hzParCase(frequence / taille), fenetre(hann(taille)),
      lagMin(lagPlusCourt(frequence, taille)), lagMax(lagPlusLong(frequence, taille)),
      autocorrelationFenetre(autocorrelationDe(fenetre, lagMax)), fft(std::make_unique<Transformee>(ordrePour(f))),
      signal((size_t) taille, 0.0f), spectre((size_t) taille + 2, 0.0f)
{
}

void Spectres::puissance(const juce::AudioBuffer<float>& tampon, int debut, std::vector<double>& sortie)
{
    const int n = taille;
    sortie.assign((size_t) (n / 2 + 1), 0.0);
    const int canaux = tampon.getNumChannels();
    if (canaux <= 0)
        return;

    // Only the part of the frame that lies inside the buffer is read.
    const int premier = (int) std::clamp(-(long) debut, 0L, (long) n);
    const int fin = (int) std::clamp((long) tampon.getNumSamples() - (long) debut, 0L, (long) n);
    for (int c = 0; c < canaux; ++c)
    {
        std::fill(signal.begin(), signal.end(), 0.0f);
        const float* x = tampon.getReadPointer(c);
        for (int k = premier; k < fin; ++k)
            signal[(size_t) k] = x[debut + k] * fenetre[(size_t) k];
        fft->directe(signal.data(), spectre.data());
        for (int k = 0; k <= n / 2; ++k)
        {
            const double r = spectre[(size_t) (2 * k)];
            const double i = spectre[(size_t) (2 * k + 1)];
            sortie[(size_t) k] += (r * r + i * i) / canaux;
        }
    }
}

const float* Spectres::autocorrelation(const std::vector<double>& puissances)
{
    std::fill(spectre.begin(), spectre.end(), 0.0f);
    const size_t cases = std::min(puissances.size(), (size_t) (taille / 2 + 1));
    for (size_t k = 0; k < cases; ++k)
        spectre[2 * k] = (float) puissances[k];
    fft->inverse(spectre.data(), signal.data());
    // The transform gives N times the autocorrelation; 1/N is a power of two.
    const float echelle = 1.0f / (float) taille;
    for (float& v : signal)
        v *= echelle;
    return signal.data();
}

} // namespace sorvelin::autovox
