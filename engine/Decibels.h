#pragma once

#include <cstdint>
#include <cstring>

namespace sorvelin
{

// Decibel conversions of the engine's per-bin loops. They run thousands of
// times per frame, so they are written inline without branches or library
// calls: the compiler can then run a whole loop of them on vector registers.
// The polynomials are evaluated in double, which leaves the float results
// correctly rounded in practice (at worst one unit in the last place from the
// exact value), at least as accurate as the C library's functions. They rely
// on IEEE arithmetic as compiled without fast-math options, which this
// project never enables.
namespace decibels
{
constexpr double ln2 = 0.69314718055994530942;
constexpr double dbParNeper = 4.3429448190325182765;             // 10 / ln 10
constexpr double octavesParDbAmplitude = 0.16609640474436811739; // log2(10) / 20
constexpr double octavesParDbPuissance = 0.33219280948873623479; // log2(10) / 10

// 2^y for |y| well inside the double exponent range (the engine's gains stay
// within a few tens of dB).
inline double puissanceDeDeux(double y)
{
    // Round y to the nearest integer n by pushing it against 1.5·2^52; the
    // low bits of that sum hold n, from which 2^n is assembled directly.
    constexpr double decalage = 6755399441055744.0;
    const double r = y + decalage;
    const double n = r - decalage;
    std::uint64_t bits;
    std::memcpy(&bits, &r, sizeof bits);
    const std::uint64_t bitsEchelle = (bits << 52) + (std::uint64_t(1023) << 52);
    double echelle;
    std::memcpy(&echelle, &bitsEchelle, sizeof echelle);

    // e^g for |g| <= ln2 / 2, Taylor series to the 10th power (error < 1e-11).
    const double g = (y - n) * ln2;
    const double p =
        1.0 +
        g * (1.0 +
             g * (1.0 / 2 +
                  g * (1.0 / 6 +
                       g * (1.0 / 24 +
                            g * (1.0 / 120 + g * (1.0 / 720 + g * (1.0 / 5040 +
                                                                   g * (1.0 / 40320 + g * (1.0 / 362880 +
                                                                                           g * (1.0 / 3628800))))))))));
    return p * echelle;
}
} // namespace decibels

// 10·log10(puissance + 1e-20): the level of a power, silence at -200 dB. The
// powers are never negative; +infinity and NaN are returned unchanged.
inline float enDb(float puissance)
{
    const float x = puissance + 1e-20f;
    // x = 2^k·z with z in [0.7, 1.4), taken from the bits of x.
    std::uint32_t ix;
    std::memcpy(&ix, &x, sizeof ix);
    const std::uint32_t t = ix - 0x3f330000u;
    const auto k = (std::int32_t) t >> 23;
    const std::uint32_t iz = ix - (t & 0xff800000u);
    float z;
    std::memcpy(&z, &iz, sizeof z);

    // ln z = 2·atanh(s) with s = (z - 1) / (z + 1), |s| < 0.18.
    const double s = ((double) z - 1.0) / ((double) z + 1.0);
    const double s2 = s * s;
    const double lnZ =
        2.0 * s * (1.0 + s2 * (1.0 / 3 + s2 * (1.0 / 5 + s2 * (1.0 / 7 + s2 * (1.0 / 9 + s2 * (1.0 / 11))))));
    const auto db = (float) (decibels::dbParNeper * (lnZ + (double) k * decibels::ln2));

    // +infinity and NaN pass through; the choice is made on the bits, which
    // keeps the loop free of branches.
    std::uint32_t idb;
    std::memcpy(&idb, &db, sizeof idb);
    const std::uint32_t garder = 0u - (std::uint32_t)(ix >= 0x7f800000u);
    const std::uint32_t ir = (idb & ~garder) | (ix & garder);
    float resultat;
    std::memcpy(&resultat, &ir, sizeof resultat);
    return resultat;
}

// 10^(db / 20): the amplitude factor of a gain in dB.
inline float gainDeDb(float db)
{
    return (float) decibels::puissanceDeDeux((double) db * decibels::octavesParDbAmplitude);
}

// 10^(db / 10): the power factor of a gain in dB.
inline double puissanceDeDb(double db)
{
    return decibels::puissanceDeDeux(db * decibels::octavesParDbPuissance);
}

} // namespace sorvelin
