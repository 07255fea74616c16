/*
 * Checks the band arithmetic of Spectre on small power spectra whose answers can be worked out by
 * hand. The first test compares energie, moyenne and niveau over the same bands, then tries empty
 * and degenerate spectra. The second checks bosse, the level of a centre band relative to its two
 * flanks, on flat and stepped spectra.
 */
#include "autovox/Spectre.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using sorvelin::autovox::Spectre;

namespace
{

// Bin k holds k, except a huge DC bin that no band may ever read.
Spectre rampe()
{
    // Eleven bins 10 Hz apart, so bin k sits at 10k Hz and the last one at 100 Hz.
    std::vector<double> p(11);
    for (size_t k = 0; k < p.size(); ++k)
        p[k] = (double) k;
    p[0] = 1e9;
    return Spectre(p, 10.0);
}

} // namespace

TEST(Spectre, bandesDeCases)
{
    const Spectre s = rampe();
    ASSERT_EQ(s.cumul.size(), 12u);
    EXPECT_EQ(s.derniere(), 10);
    struct Cas
    {
        const char* nom;
        double bas, haut;
        double energie, moyenne;
    };
    // A band from 15 to 45 Hz holds the centres 20, 30 and 40: energy 9, mean 3. When no centre
    // falls inside, the energy is 0 but the mean takes the bin nearest the middle, kept between 1
    // and 10: 33 to 37 Hz has its middle at 35, or 3.5 bins, which gives bin 4.
    const Cas cas[] = {
        {"bornes incluses", 20, 40, 2 + 3 + 4, 3},
        {"bornes entre deux cases", 15, 45, 2 + 3 + 4, 3},
        {"depuis 0 Hz: pas de case continue", 0, 15, 1, 1},
        {"sous une case: la case 1", 0, 4, 0, 1},
        {"frequences negatives", -30, 2, 0, 1},
        {"plus etroite qu'une case: la plus proche du milieu", 33, 37, 0, 4},
        {"idem, milieu sous la moitie", 31, 34, 0, 3},
        {"coupee a la derniere case", 50, 1000, 5 + 6 + 7 + 8 + 9 + 10, 7.5},
        {"au-dela de la derniere case", 200, 300, 0, 10},
        {"bornes inversees", 60, 20, 0, 4},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        EXPECT_DOUBLE_EQ(s.energie(c.bas, c.haut), c.energie);
        EXPECT_DOUBLE_EQ(s.moyenne(c.bas, c.haut), c.moyenne);
        EXPECT_DOUBLE_EQ(s.niveau(c.bas, c.haut), 10 * std::log10(c.moyenne + 1e-30));
    }

    // Empty or degenerate spectra answer 0 rather than read outside.
    for (const Spectre& vide : {Spectre(), Spectre({}, 10.0), Spectre({5.0}, 10.0), Spectre({5.0, 1.0}, 0.0)})
    {
        // The two-bin spectrum gives 1, its bin 1 without the 5 at DC, even with a spacing of 0.
        EXPECT_EQ(vide.energie(0, 1e9), vide.derniere() >= 1 ? 1.0 : 0.0);
        EXPECT_TRUE(std::isfinite(vide.niveau(std::nan(""), 100)));
        EXPECT_TRUE(std::isfinite(vide.bosse(1000)));
    }
}

TEST(Spectre, bosse)
{
    const double hz = 48000.0 / 4096;
    // Flat: 0 dB wherever the three bands fall, narrow bands included.
    const Spectre plat(std::vector<double>(2049, 2.5), hz);
    // With the band ratios used below, 40 Hz has a centre band of 37.6 to 42.4 Hz, between the
    // bins at 35.2 and 46.9, and 23000 Hz has an upper flank starting at 28060 Hz, past the last
    // bin at 24000.
    for (double f : {40.0, 100.0, 1000.0, 5000.0, 15000.0, 23000.0})
        EXPECT_NEAR(plat.bosse(f), 0.0, 1e-12) << f;

    // Power A throughout the centre band, B throughout both flanks: the
    // height is their ratio in dB.
    struct Cas
    {
        double f, a, b;
    };
    // For example 100 over 4 gives 14 dB. With empty flanks the 1e-30 floor keeps the result
    // finite: -30 + 300 = 270 dB.
    for (const auto& c : {Cas{1000, 100, 4}, Cas{3000, 1, 10}, Cas{8000, 7, 7e-6}, Cas{500, 1e-3, 0}})
    {
        std::vector<double> p(2049, 0.0);
        for (size_t k = 0; k < p.size(); ++k)
        {
            const double f = k * hz;
            // Bins between the bands stay at 0, so a band reaching into those gaps would lower its
            // mean and miss the expected height.
            if (f >= c.f * 0.94 && f <= c.f * 1.06)
                p[k] = c.a;
            else if ((f >= c.f * 0.65 && f <= c.f * 0.82) || (f >= c.f * 1.22 && f <= c.f * 1.52))
                p[k] = c.b;
        }
        EXPECT_NEAR(Spectre(p, hz).bosse(c.f), 10 * std::log10(c.a + 1e-30) - 10 * std::log10(c.b + 1e-30), 1e-6)
            << c.f;
    }
}
