#include "autovox/Spectres.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using sorvelin::autovox::Spectres;

TEST(Spectres, taillesSelonLaFrequence)
{
    struct Cas
    {
        double frequence;
        int taille, lagMin, lagMax;
    };
    const Cas cas[] = {
        {44100, 4096, 44, 630},  {48000, 4096, 48, 685},     {56000, 4096, 56, 800},     {56001, 8192, 56, 800},
        {96000, 8192, 96, 1371}, {112001, 16384, 112, 1600}, {192000, 16384, 192, 2742}, {1000, 4096, 2, 14},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.frequence);
        const Spectres s(c.frequence);
        EXPECT_EQ(s.taille, c.taille);
        EXPECT_EQ(s.pas, c.taille / 4);
        EXPECT_DOUBLE_EQ(s.hzParCase, c.frequence / c.taille);
        EXPECT_EQ(s.lagMin, c.lagMin);
        EXPECT_EQ(s.lagMax, c.lagMax);
        // Periodic Hann: zero at 0, one at N/2, and its energy is 3N/8.
        EXPECT_EQ(s.fenetre[0], 0.0f);
        EXPECT_FLOAT_EQ(s.fenetre[(size_t) c.taille / 2], 1.0f);
        ASSERT_EQ(s.autocorrelationFenetre.size(), (size_t) c.lagMax + 2);
        EXPECT_NEAR(s.autocorrelationFenetre[0], 3.0 * c.taille / 8.0, 1e-3);
        double direct = 0.0;
        const int l = c.lagMax + 1;
        for (int k = 0; k + l < c.taille; ++k)
            direct += (double) s.fenetre[(size_t) k] * s.fenetre[(size_t) (k + l)];
        EXPECT_NEAR(s.autocorrelationFenetre[(size_t) l], direct, 1e-12 * s.autocorrelationFenetre[0]);
    }

    // A rate that makes no sense gives an empty pitch range, not a crash.
    for (double f : {0.0, -48000.0, std::nan("")})
    {
        const Spectres s(f);
        EXPECT_EQ(s.taille, 4096);
        EXPECT_GT(s.lagMin, s.lagMax);
    }
}

TEST(Spectres, puissance)
{
    const double pi = 3.14159265358979323846;
    Spectres s(48000);
    const int n = s.taille;
    juce::AudioBuffer<float> mono(1, n + 100), stereo(2, n + 100), differents(2, n + 100);
    std::mt19937 generateur(3);
    std::uniform_real_distribution<float> hasard(-1.0f, 1.0f);
    for (int i = 0; i < n + 100; ++i)
    {
        // A sine centred on bin 100 over a little noise.
        const float v = 0.5f * (float) std::sin(2 * pi * 100 * (i - 50) / n) + 0.01f * hasard(generateur);
        mono.setSample(0, i, v);
        stereo.setSample(0, i, v);
        stereo.setSample(1, i, v);
        differents.setSample(0, i, v);
        differents.setSample(1, i, 0.3f * hasard(generateur));
    }

    std::vector<double> pm, ps, pd, p0, p1;
    s.puissance(mono, 50, pm);
    s.puissance(stereo, 50, ps);
    ASSERT_EQ(pm.size(), (size_t) (n / 2 + 1));
    EXPECT_EQ(ps, pm);
    // The window's coherent gain is 1/2: a bin-centred sine of amplitude A
    // reads (A·N/4)².
    EXPECT_NEAR(pm[100] / std::pow(0.5 * n / 4, 2), 1.0, 1e-2);

    // Two different channels: the mean of their powers.
    s.puissance(differents, 50, pd);
    juce::AudioBuffer<float> gauche(differents.getArrayOfWritePointers(), 1, n + 100);
    juce::AudioBuffer<float> droite(differents.getArrayOfWritePointers() + 1, 1, n + 100);
    s.puissance(gauche, 50, p0);
    s.puissance(droite, 50, p1);
    for (size_t k = 0; k < pd.size(); ++k)
        ASSERT_NEAR(pd[k], 0.5 * (p0[k] + p1[k]), 1e-9 * (p0[k] + p1[k]) + 1e-12) << k;

    // Frames that run past the buffer read silence there; no channel gives
    // zeros.
    std::vector<double> p;
    s.puissance(mono, n / 2, p);
    EXPECT_EQ(p.size(), (size_t) (n / 2 + 1));
    s.puissance(mono, -n, p);
    for (double v : p)
        ASSERT_EQ(v, 0.0);
    juce::AudioBuffer<float> rien(0, 0);
    s.puissance(rien, 0, p);
    EXPECT_EQ(p, std::vector<double>((size_t) (n / 2 + 1), 0.0));
}
