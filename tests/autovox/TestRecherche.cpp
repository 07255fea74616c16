#include "autovox/ChoixBosses.h"
#include "autovox/Essais.h"
#include "autovox/Recherche.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace sorvelin::autovox;

TEST(Essais, forceVersReglage)
{
    const int a = 45, b = 55;
    const struct
    {
        double x;
        Cle cle;
    } cas[] = {
        {-1.0, {a, 70}}, {-0.5, {a, 85}}, {-0.1, {a, 95}}, {0.0, {a, 100}}, {0.5, {50, 100}}, {1.0, {b, 100}},
        {1.5, {b, 125}}, {2.0, {b, 150}}, {3.0, {b, 150}}, {-7.0, {a, 70}}, {1.05, {b, 105}}, {0.25, {48, 100}},
    };
    for (const auto& c : cas)
        EXPECT_EQ(cleEssai(c.x, a, b), c.cle) << c.x;
    // A voice moves only its depth: A = B = 60.
    EXPECT_EQ(cleEssai(0.5, 60, 60), Cle(60, 100));
}

TEST(Essais, repetitionsSelonLaDuree)
{
    // At least two passes, and six seconds before the measured one.
    EXPECT_EQ(repetitions(288000, 48000.0), 2);
    EXPECT_EQ(repetitions(192000, 48000.0), 3);
    EXPECT_EQ(repetitions(96000, 48000.0), 4);
    EXPECT_EQ(repetitions(264600, 44100.0), 2);
    EXPECT_EQ(repetitions(480000, 48000.0), 2);
}

namespace
{
// A grid point i of the analysis grid (40 Hz × 2^(i/48)).
double g(int i)
{
    return 40.0 * std::pow(2.0, i / 48.0);
}

Bosse bosse(double f, double h)
{
    return {f, h, 0.0, 0.0};
}
} // namespace

TEST(Bosses, unTiersDOctaveAuMoinsEntreDeuxBosses)
{
    // A quarter of an octave apart: only the higher.
    auto r = selectionnerBosses({bosse(g(100), 5.0), bosse(g(112), 6.0)});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].frequence, g(112));

    // Exactly a third apart on the grid: both, whatever rounding says.
    for (int i = 0; i < 300; ++i)
    {
        r = selectionnerBosses({bosse(g(i), 5.0), bosse(g(i + 16), 4.0)});
        ASSERT_EQ(r.size(), 2u) << i;
    }
    EXPECT_EQ(selectionnerBosses({bosse(g(100), 5.0), bosse(g(115), 4.0)}).size(), 1u);

    // Seven well apart: the six highest, highest first.
    std::vector<Bosse> sept;
    for (int k = 0; k < 7; ++k)
        sept.push_back(bosse(g(20 * k), 3.0 + k));
    r = selectionnerBosses(sept);
    ASSERT_EQ(r.size(), 6u);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(r[(size_t) k].hauteur, 9.0 - k);
}

TEST(Bosses, mobilite)
{
    const std::vector<Bosse> bosses{bosse(1000, 6.0), bosse(2500, 5.0), bosse(400, 4.0)};
    // Lowered by 3, 0.9 and 1 dB: the second does not move.
    const auto mobiles = bossesMobiles(bosses, {3.0, 4.1, 3.0});
    ASSERT_EQ(mobiles.size(), 2u);
    EXPECT_EQ(mobiles[0].frequence, 1000.0);
    EXPECT_EQ(mobiles[1].frequence, 400.0);
    EXPECT_TRUE(bossesMobiles(bosses, {6.0, 5.0, 4.0}).empty());
}

namespace
{
// A trial function from a curve of `retrait` and `creux`, counting its calls.
struct Courbe
{
    explicit Courbe(
        std::function<double(double)> r, std::function<double(double)> c = [](double) { return 0.0; })
        : retrait(std::move(r)), creux(std::move(c))
    {
    }

    std::function<double(double)> retrait;
    std::function<double(double)> creux;
    std::map<double, int> appels;

    Essai essai()
    {
        return [this](double x)
        {
            ++appels[x];
            Mesure m;
            m.retrait = retrait(x);
            m.creux = creux(x);
            return m;
        };
    }
};
} // namespace

TEST(Recherche, cible)
{
    EXPECT_EQ(cibleRetrait({}), 0.0);
    EXPECT_DOUBLE_EQ(cibleRetrait({bosse(1000, 4.0)}), 2.0);
    EXPECT_DOUBLE_EQ(cibleRetrait({bosse(1000, 9.0)}), 2.5);
    // Weights 1 and 2: (1·3 + 2·4) / 3 / 2.
    EXPECT_DOUBLE_EQ(cibleRetrait({bosse(1000, 3.0), bosse(2000, 4.0)}), (3.0 + 8.0) / 3.0 / 2.0);
}

TEST(Recherche, boutsDeLEchelleOuBissection)
{
    Courbe montante{[](double x) { return 1.0 + x; }};
    EXPECT_EQ(chercherForce(montante.essai(), -0.5), -1.0); // already removed at x = -1
    EXPECT_EQ(chercherForce(montante.essai(), 3.0), 2.0);   // never reached
    EXPECT_EQ(chercherForce(montante.essai(), 5.0), 2.0);

    // Rising: r(x) = 1 + x reaches 1.75 at x = 0.75; the first probe is 0.5,
    // the final interval 3/256 wide.
    Courbe c{[](double x) { return 1.0 + x; }};
    const double x = chercherForce(c.essai(), 1.75);
    EXPECT_NEAR(x, 0.75, 3.0 / 512.0 + 1e-12);
    EXPECT_EQ(c.appels.count(0.5), 1u);
    EXPECT_EQ(c.appels.size(), 10u); // the two ends and eight probes

    // Falling: the same, mirrored.
    Courbe descendante{[](double v) { return 2.0 - v; }};
    EXPECT_EQ(chercherForce(descendante.essai(), 3.5), -1.0);
    EXPECT_EQ(chercherForce(descendante.essai(), -0.5), 2.0);
    EXPECT_NEAR(chercherForce(descendante.essai(), 1.5), 0.5, 3.0 / 512.0 + 1e-12);
}

TEST(Recherche, reculTantQueLaCorrectionCreuse)
{
    // A dip of -6 dB at x >= 0.5, -4 dB below: back off by quarter steps.
    Courbe c{[](double) { return 1.0; }, [](double x) { return x >= 0.5 ? -6.0 : -4.0; }};
    EXPECT_DOUBLE_EQ(securiserForce(c.essai(), 1.0), 0.25);
    EXPECT_DOUBLE_EQ(securiserForce(c.essai(), 0.25), 0.25);
    Courbe toujours{[](double) { return 1.0; }, [](double) { return -6.0; }};
    EXPECT_DOUBLE_EQ(securiserForce(toujours.essai(), 0.1), -1.0);
    EXPECT_DOUBLE_EQ(securiserForce(toujours.essai(), -1.0), -1.0);
}

TEST(Recherche, parcoursComplet)
{
    Courbe c{[](double x) { return x; }};
    parcourirForces(c.essai());
    ASSERT_EQ(c.appels.size(), 13u);
    EXPECT_EQ(c.appels.begin()->first, -1.0);
    EXPECT_EQ(c.appels.rbegin()->first, 2.0);
}
