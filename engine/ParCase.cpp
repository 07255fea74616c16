/*
 * Array loops for the analysis: an extremum search in parallel lanes, a normalised correlation and
 * two one-pole averages. No state is kept here between calls: the averages live in the caller's
 * arrays, which are read and then overwritten, so the same arrays must come back on the next
 * frame. Both extremum functions run one template and differ only in its flag.
 */
#include "engine/ParCase.h"

#include "engine/Vectoriel.h"

namespace sorvelin::parCase
{

namespace
{
// `maximum` and `minimum` on sixteen lanes side by side, so that the loop
// runs on vector registers, then the lanes in order and the last values.
template <bool plusGrand> SORVELIN_VECTORIEL float extremum(const float* __restrict x, std::size_t n, float depart)
{
    // A comparison with NaN is false, and in both forms false selects e; turning the test round to
    // pick v on false would let a NaN through.
    const auto garder = [](float e, float v) { return plusGrand ? (e < v ? v : e) : (v < e ? v : e); };
    constexpr std::size_t voies = 16;
    float e[voies];
    for (auto& v : e)
        v = depart;
    // k outlives the block loop so that the tail resumes where it stopped: for n = 35, two blocks
    // cover 0 to 31 and the tail takes 32 to 34. With n = 0 the result is `depart`.
    std::size_t k = 0;
    for (; k + voies <= n; k += voies)
        for (std::size_t v = 0; v < voies; ++v)
            e[v] = garder(e[v], x[k + v]);
    float r = depart;
    for (const float v : e)
        r = garder(r, v);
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
    // r[0], a[0] and the a[l] in range must be non-zero. With r0 = 8, a0 = 4, a[l] = 3 and r[l] =
    // 6, the score is 6 / (3 * 8 / 4) = 1.
    const float r0 = r[0], a0 = a[0];
    for (std::size_t l = debut; l < fin; ++l)
        rho[l] = r[l] / (a[l] * r0 / a0);
}

SORVELIN_VECTORIEL void lisserMasques(float c, const float* __restrict harmoniques, float* __restrict harmoniquesLisse,
                                      const float* __restrict fondamental, float* __restrict fondamentalLisse,
                                      size_t cases)
{
    for (std::size_t k = 0; k < cases; ++k)
    {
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
        // Bounded before averaging, so one extreme frame shifts the average by a limited amount:
        // with c = 0.9 and a ceiling of 12, an excess of 40 adds 1.2, not 4.
        const float borne = e < excesMin ? excesMin : (excesMax < e ? excesMax : e);
        exces[k] = c * exces[k] + (1.0f - c) * borne;
    }
}

} // namespace sorvelin::parCase
