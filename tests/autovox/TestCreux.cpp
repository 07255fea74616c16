#include "autovox/Creux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using sorvelin::autovox::Bosse;
using sorvelin::autovox::creux;
using sorvelin::autovox::Spectre;

namespace
{

constexpr double taux = 48000.0;
constexpr double hz = taux / 4096;

// A flat spectrum whose bins between `bas` and `haut` Hz are scaled by
// `gainDb`.
Spectre plat(double bas = 0, double haut = 0, double gainDb = 0)
{
    std::vector<double> p(2049, 1.0);
    for (size_t k = 0; k < p.size(); ++k)
        if (k * hz >= bas && k * hz <= haut)
            p[k] = std::pow(10.0, gainDb / 10.0);
    return Spectre(p, hz);
}

} // namespace

TEST(Creux, zoneVideOuAbsente)
{
    const Spectre avant = plat(), apres = plat(898, 1131, -10);
    EXPECT_EQ(creux(avant, apres, {}, 20, 90, taux), 0.0);     // zone below 100 Hz
    EXPECT_EQ(creux(avant, apres, {}, 5000, 3000, taux), 0.0); // high edge below the low one
    EXPECT_EQ(creux(avant, apres, {}, 20, 20000, 200), 0.0);   // 0.4 × rate below 100 Hz
    EXPECT_EQ(creux(avant, apres, {}, std::nan(""), 20000, taux), 0.0);
    EXPECT_EQ(creux(avant, apres, {}, 20, 20000, std::nan("")), 0.0);
    EXPECT_LT(creux(avant, apres, {}, 20, 20000, taux), -9.0);
}

TEST(Creux, creuxRelatifHorsDesBosses)
{
    const Spectre avant = plat();
    // The whole track 6 dB down: no dip.
    EXPECT_NEAR(creux(avant, plat(0, 30000, -6), {}, 100, 16000, taux), 0.0, 1e-9);

    // The third-octave band at 1008 Hz (898 - 1131 Hz) 5 dB deeper: -5 dB
    // against an overall change of a few hundredths of a dB.
    const Spectre apres = plat(898, 1131, -5);
    const double sansBosse = creux(avant, apres, {}, 100, 16000, taux);
    EXPECT_LT(sansBosse, -4.9);
    EXPECT_GT(sansBosse, -5.0);

    // A hump within 0.177 octave of the band excuses it; one further away
    // does not.
    EXPECT_EQ(creux(avant, apres, {Bosse{1100, 6, 0, 0}}, 100, 16000, taux), 0.0);
    EXPECT_DOUBLE_EQ(creux(avant, apres, {Bosse{1300, 6, 0, 0}, Bosse{400, 5, 0, 0}}, 100, 16000, taux), sansBosse);

    // Outside the zone the dip is not judged.
    EXPECT_NEAR(creux(avant, apres, {}, 2000, 16000, taux), 0.0, 1e-9);
}

TEST(Creux, bandesIgnorees)
{
    // Bands more than 30 dB below the loudest are not judged: above 2.85 kHz
    // (a band edge) the track is 40 dB down, and sinks 30 dB further.
    EXPECT_NEAR(creux(plat(2855, 30000, -40), plat(2855, 30000, -70), {}, 100, 16000, taux), 0.0, 1e-9);

    // A band emptied completely is skipped rather than read as -300 dB.
    std::vector<double> p(2049, 1.0);
    for (size_t k = 0; k < p.size(); ++k)
        if (k * hz >= 898 && k * hz <= 1131)
            p[k] = 0.0;
    EXPECT_EQ(creux(plat(), Spectre(p, hz), {}, 100, 16000, taux), 0.0);
}
