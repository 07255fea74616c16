#pragma once

#include <cstddef>

// Per-bin loops of the analysis that need nothing of the engine's state:
// each over arrays the compiler knows apart, compiled for wider vectors too
// (engine/Vectoriel.h), with the operations of the plain loop in its order.
namespace sorvelin::parCase
{

// The largest (smallest) of `depart` and the n values, exactly as std::max
// (std::min) taken value after value gives it: a NaN never wins, and of
// equal values the one met first stays (signed zeros aside: every lane
// starts from `depart`, and the engine's levels are never -0).
float maximum(const float* x, std::size_t n, float depart);
float minimum(const float* x, std::size_t n, float depart);

// The autocorrelation `r` over lags [debut, fin), divided by the window's
// own `a` scaled to the frame's energy: a periodic signal scores close to 1
// at its period.
void normaliserCorrelation(const float* r, const float* a, float* rho, std::size_t debut, std::size_t fin);

// The harmonic masks followed over time, one-pole of coefficient c.
void lisserMasques(float c, const float* harmoniques, float* harmoniquesLisse, const float* fondamental,
                   float* fondamentalLisse, std::size_t cases);

// The excess of the fine spectrum over its third-octave neighbourhood,
// bounded to [excesMin, excesMax], averaged over time (one-pole of
// coefficient c).
void moyennerExces(float c, float excesMin, float excesMax, const float* fin, const float* tiers, float* exces,
                   std::size_t cases);

// The displayed peak-hold levels: each falls by `chute`, then rises to the
// frame's level where that is higher (std::max of the two).
void retenirCretes(float* cretes, const float* niveaux, float chute, std::size_t cases);

// How two arrays of n floats compare, bit for bit: equal, and which are all
// zero (+0; the engine's frames hold no NaN nor infinity, which the delay
// line turns into 0).
struct Comparaison
{
    bool egaux = false, premierNul = false, secondNul = false;
};
Comparaison comparer(const float* a, const float* b, std::size_t n);
// The same for the two signals of 2n interleaved floats (the first at even
// places).
Comparaison comparerEntrelaces(const float* x, std::size_t n);

} // namespace sorvelin::parCase
