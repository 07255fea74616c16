#pragma once

#include "aides/Voix.h"
#include "engine/Moteur.h"
#include "engine/Transformee.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Test signals and a block-wise driver for the engine.
namespace signaux
{

using Canaux = std::vector<std::vector<float>>;

inline std::vector<float> bruitBlanc(int n, juce::int64 graine, float amplitude = 0.25f)
{
    juce::Random aleatoire(graine);
    std::vector<float> v((size_t) n);
    for (auto& x : v)
        x = amplitude * (2.0f * aleatoire.nextFloat() - 1.0f);
    return v;
}

inline std::vector<float> sinus(int n, double hz, double frequence, float amplitude = 0.5f)
{
    std::vector<float> v((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = amplitude * (float) std::sin(2.0 * juce::MathConstants<double>::pi * hz * i / frequence);
    return v;
}

inline std::vector<float> dentDeScie(int n, double hz, double frequence, float amplitude = 0.5f)
{
    std::vector<float> v((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const double phase = hz * i / frequence;
        v[(size_t) i] = amplitude * (float) (2.0 * (phase - std::floor(phase)) - 1.0);
    }
    return v;
}

// Feeds `entree` (processed in place) to the engine in blocks of `bloc`.
inline void traiterParBlocs(sorvelin::Moteur& moteur, Canaux& entree, int bloc, const sorvelin::Reglages& r)
{
    const int total = (int) entree[0].size();
    std::vector<float*> pointeurs(entree.size());
    for (int debut = 0; debut < total; debut += bloc)
    {
        const int n = std::min(bloc, total - debut);
        for (size_t c = 0; c < entree.size(); ++c)
            pointeurs[c] = entree[c].data() + debut;
        moteur.traiter(pointeurs.data(), (int) entree.size(), n, r);
    }
}

// Settings under which the engine changes nothing.
inline sorvelin::Reglages neutres()
{
    sorvelin::Reglages r;
    r.resonances = 0.0f;
    r.equilibre = 0.0f;
    r.brillance = 0.0f;
    return r;
}

// Welch power spectrum in dB (Hann window, half overlap) of x[debut..].
inline std::vector<double> spectreMoyen(const std::vector<float>& x, int debut, int ordre = 13)
{
    const int n = 1 << ordre;
    sorvelin::Transformee fft(ordre); // checked against a direct transform by its own tests
    std::vector<double> somme((size_t) n / 2 + 1, 0.0);
    std::vector<float> trame((size_t) n), spectre((size_t) (n + 2));
    int trames = 0;
    for (int i = debut; i + n <= (int) x.size(); i += n / 2, ++trames)
    {
        for (int k = 0; k < n; ++k)
            trame[(size_t) k] =
                x[(size_t) (i + k)] * (float) (0.5 - 0.5 * std::cos(2.0 * juce::MathConstants<double>::pi * k / n));
        fft.directe(trame.data(), spectre.data());
        for (size_t k = 0; k < somme.size(); ++k)
            somme[k] += (double) spectre[2 * k] * spectre[2 * k] + (double) spectre[2 * k + 1] * spectre[2 * k + 1];
    }
    for (auto& v : somme)
        v = 10.0 * std::log10(v / std::max(trames, 1) + 1e-30);
    return somme;
}

// Mean level in dB of a spectrum from `spectreMoyen` over +-`demi` bins.
inline double niveauAutour(const std::vector<double>& db, double hz, double frequence, int ordre = 13, int demi = 2)
{
    const int centre = (int) std::lround(hz * (1 << ordre) / frequence);
    double p = 0.0;
    for (int k = centre - demi; k <= centre + demi; ++k)
        p += std::pow(10.0, db[(size_t) k] / 10.0);
    return 10.0 * std::log10(p / (2 * demi + 1));
}

} // namespace signaux
