#include "engine/Decibels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
// Distance from the exact value in units of the last place of its float.
double ecartEnUlp(double exact, float obtenu)
{
    // The sign is dropped first, so that stepping towards infinity always gives a positive
    // spacing. Around 1 that spacing is about 1.19e-7; at an exact 0 it is the smallest subnormal,
    // so nearly nothing but 0 itself passes.
    const auto f = std::abs((float) exact);
    const double ulp = (double) std::nextafter(f, std::numeric_limits<float>::infinity()) - (double) f;
    return std::abs((double) obtenu - exact) / ulp;
}
} // namespace

TEST(Decibels, enDbADeuxUnitesPres)
{
    // Powers from below the floor to far above any frame's, every binade
    // edge included, and random values in between.
    std::vector<float> puissances = {0.0f, 1e-30f, 1e-20f, 1e-12f, 1.0f, 0.7f, 1.4f, 3.4e38f};
    for (int e = -149; e <= 127; ++e)
        for (const float m : {1.0f, 1.0f - 1e-7f, 1.41421356f, 1.7f})
            puissances.push_back(std::ldexp(m, e));
    std::mt19937 g(3);
    std::uniform_real_distribution<double> exposant(-60.0, 60.0);
    for (int i = 0; i < 20000; ++i)
        puissances.push_back((float) std::pow(10.0, exposant(g)));

    double pire = 0.0;
    for (const float p : puissances)
    {
        const double exact = 10.0 * std::log10((double) (p + 1e-20f));
        pire = std::max(pire, ecartEnUlp(exact, sorvelin::enDb(p)));
    }
    EXPECT_LE(pire, 2.0);
    EXPECT_FLOAT_EQ(sorvelin::enDb(0.0f), -200.0f);
    EXPECT_FLOAT_EQ(sorvelin::enDb(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(sorvelin::enDb(100.0f), 20.0f);
    EXPECT_EQ(sorvelin::enDb(std::numeric_limits<float>::infinity()), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(sorvelin::enDb(std::numeric_limits<float>::quiet_NaN())));
}

TEST(Decibels, gainsDeDbEgauxAuxPuissancesDeDix)
{
    double pireAmplitude = 0.0;
    for (int i = -8000; i <= 8000; ++i)
    {
        // -80..+80 dB in steps of 0.01 dB, then odd values.
        for (const float db : {(float) i * 0.01f, (float) i * 0.0123457f})
            pireAmplitude = std::max(pireAmplitude, ecartEnUlp(std::pow(10.0, db / 20.0), sorvelin::gainDeDb(db)));
    }
    EXPECT_LE(pireAmplitude, 2.0);
    EXPECT_EQ(sorvelin::gainDeDb(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(sorvelin::gainDeDb(-20.0f), 0.1f);
}

// The level of a ratio is the difference of the two levels, to within three
// float units of the larger of it and 1 dB (the division's rounding alone
// is 2.2 units of 1 dB); where the ratio leaves the float range, it still
// says which way, and a NaN stays one.
TEST(Decibels, ecartDbEgalALaDifferenceDesNiveaux)
{
    std::mt19937 g(5);
    std::uniform_real_distribution<double> exposant(-18.0, 18.0);
    double pire = 0.0;
    for (int i = 0; i < 20000; ++i)
    {
        const auto a = (float) std::pow(10.0, exposant(g)), b = (float) std::pow(10.0, exposant(g));
        const double exact = 10.0 * std::log10((double) (a + 1e-20f) / (double) (b + 1e-20f));
        const double unite = std::max(std::abs(exact), 1.0) * std::numeric_limits<float>::epsilon();
        pire = std::max(pire, std::abs(sorvelin::ecartDb(a, b) - exact) / unite);
    }
    EXPECT_LE(pire, 3.0);

    const float infini = std::numeric_limits<float>::infinity();
    EXPECT_EQ(sorvelin::ecartDb(3e38f, 0.0f), infini);
    EXPECT_LT(sorvelin::ecartDb(0.0f, 3e38f), -200.0f);
    EXPECT_EQ(sorvelin::ecartDb(5.0f, 5.0f), 0.0f);
    EXPECT_TRUE(std::isnan(sorvelin::ecartDb(infini, infini)));
    EXPECT_TRUE(std::isnan(sorvelin::ecartDb(std::numeric_limits<float>::quiet_NaN(), 1.0f)));
}
