/*
 * Runs tight loops over arrays of floats the caller owns and keeps no state between calls. What
 * must last from frame to frame, the smoothed masks, averaged excess and peaks, is read and
 * rewritten in place in the caller's buffers. The extremum and comparison functions are thin
 * wrappers that fix a template's direction or stride.
 */
#include "engine/ParCase.h"

#include "engine/Vectoriel.h"

#include <cstdint>
#include <cstring>

namespace sorvelin::parCase
{

namespace
{
// `maximum` and `minimum` on sixteen lanes side by side, in two vectors of
// eight that each processor version runs on its own registers, then the
// lanes in order and the last values.
template <bool plusGrand> SORVELIN_VECTORIEL float extremum(const float* __restrict x, std::size_t n, float depart)
{
    using Huit = float __attribute__((vector_size(32)));
    const auto garder = [](float e, float v) { return plusGrand ? (e < v ? v : e) : (v < e ? v : e); };
    constexpr std::size_t voies = 16;
    // Subtracting a zero vector spreads `depart` over eight lanes unchanged, so lanes that meet no
    // value cannot alter the result.
    Huit bas = depart - Huit{}, haut = bas;
    std::size_t k = 0;
    // With n = 35, blocks start at 0 and 16, and the last loop takes 32 to 34.
    for (; k + voies <= n; k += voies)
    {
        Huit v0, v1;
        std::memcpy(&v0, x + k, sizeof v0);
        std::memcpy(&v1, x + k + 8, sizeof v1);
        if constexpr (plusGrand)
        {
            // A comparison with NaN is false, which keeps the running value.
            bas = bas < v0 ? v0 : bas;
            haut = haut < v1 ? v1 : haut;
        }
        else
        {
            bas = v0 < bas ? v0 : bas;
            haut = v1 < haut ? v1 : haut;
        }
    }
    float r = depart;
    for (int v = 0; v < 8; ++v)
        r = garder(r, bas[v]);
    for (int v = 0; v < 8; ++v)
        r = garder(r, haut[v]);
    for (; k < n; ++k)
        r = garder(r, x[k]);
    return r;
}

} // namespace

float maximum(const float* x, std::size_t n, float depart)
{
    return extremum<true>(x, n, depart);
}

float minimum(const float* x, std::size_t n, float depart)
{
    return extremum<false>(x, n, depart);
}

SORVELIN_VECTORIEL void normaliserCorrelation(const float* __restrict r, const float* __restrict a,
                                              float* __restrict rho, std::size_t debut, std::size_t fin)
{
    const float r0 = r[0], a0 = a[0];
    // Needs r[0], a[0] and each a[l] nonzero. With r[0] = 8, a[0] = 4, a[l] = 3 and r[l] = 6, the
    // score is 6 / (3 · 8 / 4) = 1.
    for (std::size_t l = debut; l < fin; ++l)
        rho[l] = r[l] / (a[l] * r0 / a0);
}

SORVELIN_VECTORIEL void lisserMasques(float c, const float* __restrict harmoniques, float* __restrict harmoniquesLisse,
                                      const float* __restrict fondamental, float* __restrict fondamentalLisse,
                                      size_t cases)
{
    for (std::size_t k = 0; k < cases; ++k)
    {
        // With c = 0.9, a mask at 0 that meets 1 moves to 0.1; c closer to 1 follows more slowly.
        harmoniquesLisse[k] = c * harmoniquesLisse[k] + (1.0f - c) * harmoniques[k];
        fondamentalLisse[k] = c * fondamentalLisse[k] + (1.0f - c) * fondamental[k];
    }
}

SORVELIN_VECTORIEL void moyennerExces(float c, float excesMin, float excesMax, const float* __restrict fin,
                                      const float* __restrict tiers, float* __restrict exces, std::size_t cases)
{
    for (std::size_t k = 0; k < cases; ++k)
    {
        const float e = fin[k] - tiers[k];
        // Bounded before averaging, so one extreme bin shifts the average by a limited step: -20
        // over -32 gives 12, held to 10 if that is excesMax.
        const float borne = e < excesMin ? excesMin : (excesMax < e ? excesMax : e);
        exces[k] = c * exces[k] + (1.0f - c) * borne;
    }
}

SORVELIN_VECTORIEL void retenirCretes(float* __restrict cretes, const float* __restrict niveaux, float chute,
                                      std::size_t cases)
{
    for (std::size_t k = 0; k < cases; ++k)
    {
        const float c = cretes[k] - chute;
        // From -40 with a fall of 0.28, a level of -50 leaves -40.28, while -30 is taken at once.
        cretes[k] = c < niveaux[k] ? niveaux[k] : c;
    }
}

namespace
{
// The differing bits of a[i·pas] and b[i·pas], and each side's set bits,
// gathered by OR.
template <std::size_t pas>
SORVELIN_VECTORIEL Comparaison comparerPas(const float* __restrict a, const float* __restrict b, std::size_t n)
{
    // Working on bits makes -0 differ from +0 and count as nonzero. With n = 0 all three answers
    // are true.
    std::uint32_t difference = 0, bitsA = 0, bitsB = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        std::uint32_t x, y;
        std::memcpy(&x, a + pas * i, sizeof x);
        std::memcpy(&y, b + pas * i, sizeof y);
        difference |= x ^ y;
        bitsA |= x;
        bitsB |= y;
    }
    return {difference == 0, bitsA == 0, bitsB == 0};
}
} // namespace

Comparaison comparer(const float* a, const float* b, std::size_t n)
{
    return comparerPas<1>(a, b, n);
}

Comparaison comparerEntrelaces(const float* x, std::size_t n)
{
    return comparerPas<2>(x, x + 1, n);
}

} // namespace sorvelin::parCase
