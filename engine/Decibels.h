#pragma once

#include <cstdint>
#include <cstring>

namespace sorvelin
{

// Decibel conversions of the engine's per-bin loops. They run thousands of
// times per frame, so they are written inline without branches or library
// calls: the compiler can then run a whole loop of them on vector registers.
// They work in single precision, eight values per 256-bit register, with
// the constants that would lose bits in a product split in two parts (a
// head whose products are exact and a small tail), which keeps the results
// within two units in the last place of the exact value. They rely on IEEE
// arithmetic as compiled without fast-math options or fused multiply-adds,
// which the engine never enables: every processor version then computes the
// same bits.
namespace decibels
{
inline float enFloat(std::uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

inline std::uint32_t enBits(float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// 10·log10(2) as a head of 13 significant bits and a tail, ln(10) / 20 as a
// head of 12 and a tail: the first head times any exponent of a float, the
// second times a float cut to 12 bits, is exact.
constexpr float dbParOctaveTete = 3.01025390625f;
constexpr float dbParOctaveQueue = 4.6050389811952135e-5f;
constexpr float dbParNeper = 4.3429448190325182765f; // 10 / ln 10
constexpr float neperParDbTete = 0.1151123046875f;
constexpr float neperParDbQueue = 1.694996220229228e-5f;
constexpr float octavesParDb = 0.16609640474436811739f; // log2(10) / 20
// ln 2 likewise, head of 16 bits.
constexpr float ln2Tete = 0.693145751953125f;
constexpr float ln2Queue = 1.428606765330187e-6f;

// e^g·2^n for the integer n nearest to x·log2(10)/20, with g the rest, for
// |x| up to a few hundred dB.
inline float dixPuissanceVingtieme(float x)
{
    // Round to the nearest integer n by pushing against 1.5·2^23; the low
    // bits of that sum hold n, from which 2^n is assembled directly.
    constexpr float decalage = 12582912.0f;
    const float r = x * octavesParDb + decalage;
    const float n = r - decalage;
    const float echelle = enFloat((enBits(r) << 23) + (127u << 23));

    // g = x·ln(10)/20 - n·ln2, |g| <= ln2 / 2, without losing the bits that
    // the products would round away: x is cut into 12 bits and the rest.
    const float xTete = enFloat(enBits(x) & 0xfffff000u);
    const float xQueue = x - xTete;
    const float g =
        (xTete * neperParDbTete - n * ln2Tete) + (xQueue * neperParDbTete + (x * neperParDbQueue - n * ln2Queue));

    // Taylor series of e^g to the 7th power (error below 3e-9).
    const float p =
        1.0f +
        g * (1.0f +
             g * (0.5f + g * (1.0f / 6 + g * (1.0f / 24 + g * (1.0f / 120 + g * (1.0f / 720 + g * (1.0f / 5040)))))));
    return p * echelle;
}
} // namespace decibels

// 10·log10(x) for x > 0 (0 gives about -382 dB); +infinity and NaN are
// returned unchanged.
inline float dixLog10(float x)
{
    using namespace decibels;
    // x = 2^k·z with z in [sqrt(1/2), sqrt(2)), taken from the bits of x.
    const std::uint32_t ix = enBits(x);
    const std::uint32_t t = ix - 0x3f3504f3u;
    const auto k = (std::int32_t) t >> 23;
    const float z = enFloat(ix - (t & 0xff800000u));

    // ln z = ln(1 + f) from s = f / (2 + f) and a minimax polynomial in s²,
    // the form that keeps its rounding error below one unit.
    const float f = z - 1.0f; // exact
    const float s = f / (2.0f + f);
    const float s2 = s * s, s4 = s2 * s2;
    const float r = s2 * (0.66666662693f + s4 * 0.28498786688f) + s4 * (0.40000972152f + s4 * 0.24279078841f);
    const float demiCarre = 0.5f * f * f;
    const float lnZ = f - (demiCarre - s * (demiCarre + r));
    const auto kf = (float) k;
    const float db = kf * dbParOctaveTete + (kf * dbParOctaveQueue + lnZ * dbParNeper);

    // +infinity and NaN pass through; the choice is made on the bits, which
    // keeps the loop free of branches.
    const std::uint32_t garder = 0u - (std::uint32_t)(ix >= 0x7f800000u);
    return enFloat((enBits(db) & ~garder) | (ix & garder));
}

// 10·log10(puissance + 1e-20): the level of a power, silence at -200 dB. The
// powers are never negative.
inline float enDb(float puissance)
{
    return dixLog10(puissance + 1e-20f);
}

// enDb(a) - enDb(b), as the level of their ratio: one logarithm instead of
// two, and no cancellation between two large levels.
inline float ecartDb(float a, float b)
{
    return dixLog10((a + 1e-20f) / (b + 1e-20f));
}

// 10^(db / 20): the amplitude factor of a gain in dB.
inline float gainDeDb(float db)
{
    return decibels::dixPuissanceVingtieme(db);
}

} // namespace sorvelin
