/*
 * Checks the rational resampler, which multiplies a rate by L/M with a filter of 64 coefficients
 * per branch. `traiter` appends to the caller's vector and keeps its history and phase between
 * calls. Output o stands for input time o * M / L and appears only once 32 later input samples
 * have arrived, which is where the expected counts and the 32-sample delay come from.
 */
#include "aides/Signaux.h"
#include "aides/SondesAnalyseur.h"
#include "quendal/analyseur/Reechantillonneur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using quendal::Reechantillonneur;

namespace
{

constexpr double pi = 3.14159265358979323846;

// Error of the resampled 1 kHz sine against the ideal sine at the output
// rate, in dB relative to the sine, once the 64-sample history is full.
double erreurSinus(int l, int m, double tauxEntree)
{
    const double tauxSortie = tauxEntree * l / m;
    const double amplitude = 0.5;
    // One second of signal, as the number of samples equals the rate.
    const auto entree = signaux::sinus((int) tauxEntree, 1000.0, tauxEntree, (float) amplitude);
    Reechantillonneur r;
    r.preparer(l, m, 0);
    std::vector<float> sortie;
    r.traiter(entree.data(), (int) entree.size(), sortie);

    // Skips the outputs computed while the history still holds initial zeros: for 160/147, 64 *
    // 160 / 147 = 69.7, so comparison starts at output 70.
    const size_t debut = (size_t) std::ceil(64.0 * l / m);
    double erreur = 0.0, signal = 0.0;
    for (size_t o = debut; o < sortie.size(); ++o)
    {
        // No phase correction is needed: the delay postpones when an output is delivered, not the
        // input time it stands for.
        const double attendu = amplitude * std::sin(2.0 * pi * 1000.0 * (double) o / tauxSortie);
        erreur += (sortie[o] - attendu) * (sortie[o] - attendu);
        signal += attendu * attendu;
    }
    return 10.0 * std::log10(erreur / signal);
}

} // namespace

TEST(Reechantillonneur, sinusConserveFrequenceEtAmplitude)
{
    struct Cas
    {
        int l, m;
        double taux;
    };
    // 44.1 → 48 kHz, 32 → 24 kHz, 88.2 → 96 kHz, 8 → 12 kHz.
    const Cas cas[] = {{160, 147, 44100}, {3, 4, 32000}, {160, 147, 88200}, {3, 2, 8000}};
    for (const auto& c : cas)
    {
        SCOPED_TRACE(std::to_string(c.l) + "/" + std::to_string(c.m) + " depuis " + std::to_string(c.taux));
        // -70 dB means an RMS error of roughly 0.03 % of the sine, so a slight shift in frequency,
        // phase or gain would fail.
        EXPECT_LT(erreurSinus(c.l, c.m, c.taux), -70.0);
    }
}

TEST(Reechantillonneur, premiereSortieAuTrenteTroisiemeEchantillon)
{
    for (auto [l, m] : {std::pair{1, 1}, {160, 147}, {3, 4}, {1, 2}})
    {
        SCOPED_TRACE(std::to_string(l) + "/" + std::to_string(m));
        Reechantillonneur r;
        r.preparer(l, m, 0);
        std::vector<float> sortie;
        const float un = 1.0f;
        for (int i = 0; i < 32; ++i)
            r.traiter(&un, 1, sortie);
        EXPECT_TRUE(sortie.empty());
        r.traiter(&un, 1, sortie);
        // Outputs 0 … floor(L / M) all have input time 0.
        EXPECT_EQ(sortie.size(), (size_t) ((l + m - 1) / m));
    }
}

TEST(Reechantillonneur, nombreDeSortiesEtPhaseGardeeEntreLesAppels)
{
    const int n = 5000;
    const auto entree = signaux::sinus(n, 440.0, 44100, 0.7f);

    Reechantillonneur entier;
    entier.preparer(160, 147, 0);
    std::vector<float> attendu;
    entier.traiter(entree.data(), n, attendu);
    // Outputs whose input time o·M/L lies 32 samples before the last input.
    EXPECT_EQ((long) attendu.size(), (long) std::ceil((n - 32) * 160.0 / 147.0));
    EXPECT_EQ(SondeReechantillonneur{entier}.lus(), n);
    EXPECT_EQ(SondeReechantillonneur{entier}.produits(), (long) attendu.size());

    Reechantillonneur parMorceaux;
    parMorceaux.preparer(160, 147, 0);
    std::vector<float> sortie;
    // Piece lengths cycle from 1 to 97, so calls end at many different phases of the filter.
    for (int debut = 0, taille = 1; debut < n; debut += taille, taille = taille % 97 + 1)
        parMorceaux.traiter(entree.data() + debut, std::min(taille, n - debut), sortie);
    // Exact equality: a piece boundary must not change a single bit.
    EXPECT_EQ(sortie, attendu);

    // Upsampling: some input samples release two outputs, never more.
    Reechantillonneur parEchantillon;
    parEchantillon.preparer(160, 147, 0);
    sortie.clear();
    int doubles = 0;
    for (int i = 0; i < n; ++i)
    {
        const size_t avant = sortie.size();
        parEchantillon.traiter(entree.data() + i, 1, sortie);
        ASSERT_LE(sortie.size() - avant, 2u);
        doubles += sortie.size() - avant == 2 ? 1 : 0;
    }
    EXPECT_EQ(sortie, attendu);
    EXPECT_GT(doubles, 0);
}

// Feeds a constant 1. Each of the L branches must have coefficients that sum to 1, otherwise the
// output would ripple as the branches take turns.
TEST(Reechantillonneur, gainContinuUnitaireSurChaqueBranche)
{
    for (auto [l, m] : {std::pair{160, 147}, {3, 4}, {147, 160}, {7, 3}})
    {
        SCOPED_TRACE(std::to_string(l) + "/" + std::to_string(m));
        Reechantillonneur r;
        r.preparer(l, m, 0);
        ASSERT_EQ(SondeReechantillonneur{r}.coefficients().size(), (size_t) (l * 64));
        const std::vector<float> uns(4000, 1.0f);
        std::vector<float> sortie;
        r.traiter(uns.data(), (int) uns.size(), sortie);
        // Every branch is met once the history is full of ones.
        const size_t debut = (size_t) std::ceil(64.0 * l / m);
        // L and M have no common factor, so L consecutive outputs visit each branch once; this
        // guarantees at least that many.
        ASSERT_GT(sortie.size(), debut + (size_t) l);
        for (size_t o = debut; o < sortie.size(); ++o)
            ASSERT_NEAR(sortie[o], 1.0f, 2e-6f) << "sortie " << o;
    }
}

TEST(Reechantillonneur, identiteRetardeeParDefautEtFacteursInvalides)
{
    const auto entree = signaux::sinus(300, 3000.0, 48000, 0.9f);
    for (auto [l, m] : {std::pair{1, 1}, {0, 0}, {-4, 1}})
    {
        Reechantillonneur r;
        // With 1/1, `preparer` is deliberately not called, which tests the default state. The
        // other pairs are invalid and must fall back to the same identity.
        if (l != 1)
            r.preparer(l, m, 0);
        EXPECT_EQ(SondeReechantillonneur{r}.interpolation(), 1);
        EXPECT_EQ(SondeReechantillonneur{r}.decimation(), 1);
        std::vector<float> sortie;
        r.traiter(entree.data(), (int) entree.size(), sortie);
        ASSERT_EQ(sortie.size(), entree.size() - 32);
        for (size_t o = 0; o < sortie.size(); ++o)
            ASSERT_NEAR(sortie[o], entree[o], 1e-6f);
    }

    Reechantillonneur r;
    std::vector<float> sortie;
    // A null input or a negative count must leave both the output and the input counter untouched.
    r.traiter(nullptr, 10, sortie);
    r.traiter(entree.data(), -3, sortie);
    EXPECT_TRUE(sortie.empty());
    EXPECT_EQ(SondeReechantillonneur{r}.lus(), 0);
}
