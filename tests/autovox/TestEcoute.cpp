/*
 * Checks what is measured from a capture: which ones are refused, and what pitch, steadiness and
 * sibilance come out of signals whose answer is known. Refusals go through regler and are
 * recognised by their message. Accepted signals go through ecouter with a Spectres built for the
 * same sample rate, which fixes the frame size and the longest pitch period. Synthetic tones and
 * seeded noise make the expected figures computable and repeatable.
 */
#include "aides/Signaux.h"
#include "autovox/Ecoute.h"
#include "autovox/Hauteur.h"
#include "autovox/Regler.h"
#include "quendal/Texte.h"

#include <gtest/gtest.h>

using namespace sorvelin::autovox;
using quendal::fr;

namespace
{
// Mono when droite is null, stereo otherwise. The buffer takes its length from gauche, so droite
// must not be longer.
juce::AudioBuffer<float> tampon(const std::vector<float>& gauche, const std::vector<float>* droite = nullptr)
{
    juce::AudioBuffer<float> b(droite != nullptr ? 2 : 1, (int) gauche.size());
    b.copyFrom(0, 0, gauche.data(), (int) gauche.size());
    if (droite != nullptr)
        b.copyFrom(1, 0, droite->data(), (int) droite->size());
    return b;
}

// Track name and settings stay fixed, so that only the samples and the rate can change the
// message.
juce::String erreurDe(const juce::AudioBuffer<float>& b, double frequence)
{
    return regler(b, frequence, "Lead Vox", {}).erreur;
}
} // namespace

TEST(Ecoute, capturesInutilisables)
{
    // Compared word for word with what regler returns, so rewording a message there means changing
    // it here too.
    const auto vide = fr("le son entendu est vide");
    const auto court = fr("je n'ai pas entendu assez de son");
    const auto son = signaux::bruitBlanc(48000, 1);

    EXPECT_EQ(erreurDe(tampon(son), 0.0), vide);
    EXPECT_EQ(erreurDe(tampon(son), -48000.0), vide);
    EXPECT_EQ(erreurDe(tampon(son), std::nan("")), vide);
    EXPECT_EQ(erreurDe(juce::AudioBuffer<float>(0, 48000), 48000.0), vide);

    // At 48 kHz a frame is 4096 samples: four of them at least.
    EXPECT_EQ(erreurDe(tampon(std::vector<float>(son.begin(), son.begin() + 16383)), 48000.0), court);
    // Requires only that the length is no longer the complaint; another outcome would pass.
    EXPECT_NE(erreurDe(tampon(std::vector<float>(son.begin(), son.begin() + 40000)), 48000.0), court);
    EXPECT_EQ(erreurDe(tampon(std::vector<float>(288000, 0.0f)), 48000.0), court);
    {
        // Silence again, but in a stereo buffer that JUCE itself marks as cleared, a state the
        // copied zeros above do not set.
        juce::AudioBuffer<float> efface(2, 288000);
        efface.clear();
        EXPECT_EQ(erreurDe(efface, 48000.0), court);
    }

    // Loud for two hops only (a handful of frames), 40 dB quieter elsewhere.
    auto bref = signaux::bruitBlanc(288000, 2, 0.0025f);
    // With 4096-sample frames every 1024 samples, only six frames, those starting from 96256 to
    // 101376, overlap these 2048 loud samples.
    for (int i = 100000; i < 100000 + 2 * 1024; ++i)
        bref[(size_t) i] *= 100.0f;
    EXPECT_EQ(erreurDe(tampon(bref), 48000.0), court);

    // A refusal must come with a message and leave the result text empty.
    const auto r = regler(tampon(son), 0.0, {}, {});
    EXPECT_FALSE(r.erreur.isEmpty());
    EXPECT_TRUE(r.texte.isEmpty());
}

TEST(Ecoute, sinusStableA200Hz)
{
    const double f = 48000.0;
    Spectres spectres(f);
    const auto e = ecouter(tampon(signaux::sinus(288000, 200.0, f)), spectres);
    // Six seconds hold (288000 - 4096) / 1024 + 1 = 278 whole frames, so nearly all of them must
    // be kept.
    ASSERT_GE(e.trames.size(), 270u);
    EXPECT_DOUBLE_EQ(e.partVoisee, 1.0);
    EXPECT_NEAR(e.f0Median, 200.0, 0.2);
    EXPECT_NEAR(e.f0Bas, 200.0, 0.2);
    EXPECT_NEAR(e.f0Haut, 200.0, 0.2);
    EXPECT_GT(e.partStable, 0.95);
    EXPECT_LT(e.sautMedian, 0.5);
    EXPECT_GT(e.clarteMediane, 0.95);
    EXPECT_DOUBLE_EQ(e.partSifflante, 0.0);
    // 200 Hz and its harmonics are marked in every frame; 300 Hz in none.
    const auto indice = [&](double hz) { return (size_t) std::lround(48.0 * std::log2(hz / 40.0)); };
    // The grid has 48 steps per octave from 40 Hz: 200 Hz gives 48 × log2(5) = 111.45, so index
    // 111.
    EXPECT_DOUBLE_EQ(e.harmoniques[indice(200.0)], 1.0);
    EXPECT_DOUBLE_EQ(e.harmoniques[indice(1200.0)], 1.0);
    EXPECT_DOUBLE_EQ(e.harmoniques[indice(300.0)], 0.0);
    // The loudest centre band is the one on the tone.
    const double g = e.grille[indice(200.0)];
    EXPECT_DOUBLE_EQ(e.crete, e.spectre.niveau(g * std::pow(2.0, -0.08), g * std::pow(2.0, 0.08)));
}

TEST(Ecoute, bruitBlanc)
{
    const double f = 48000.0;
    Spectres spectres(f);
    const auto bruit = signaux::bruitBlanc(288000, 3);
    // A different seed makes the right channel independent of the left.
    const auto autre = signaux::bruitBlanc(288000, 4);
    const auto e = ecouter(tampon(bruit, &autre), spectres);
    ASSERT_GE(e.trames.size(), 270u);
    EXPECT_DOUBLE_EQ(e.partVoisee, 0.0);
    EXPECT_DOUBLE_EQ(e.f0Median, 0.0);
    // With no voiced frame the pitch figures fall back to 0, but the stable share reads 1:
    // unpitched sound counts as steady, not as moving like a voice.
    EXPECT_DOUBLE_EQ(e.partStable, 1.0);
    EXPECT_DOUBLE_EQ(e.sautMedian, 0.0);
    EXPECT_DOUBLE_EQ(e.clarteMediane, 0.0);
    EXPECT_DOUBLE_EQ(e.partSifflante, 1.0);
}

TEST(Ecoute, tailleDeTrameEtPlageDeHauteurSelonLaFrequence)
{
    const struct
    {
        double frequence;
        int taille;
        // The expected lags are the rate divided by 70 Hz, rounded down: 48000 / 70 = 685.7 gives
        // 685.
        int lagMax;
    } cas[] = {{44100.0, 4096, 630}, {48000.0, 4096, 685}, {96000.0, 8192, 1371}, {192000.0, 16384, 2742}};
    for (const auto& c : cas)
    {
        const Spectres s(c.frequence);
        EXPECT_EQ(s.taille, c.taille) << c.frequence;
        EXPECT_EQ(s.lagMax, c.lagMax) << c.frequence;
    }
    // A grid that stops at 0.3 × rate, or 16 kHz.
    EXPECT_NEAR(grilleAnalyse(48000.0).back(), 14400.0, 14400.0 * 0.015);
    // One grid step is about 1.45%, hence the 1.5% tolerance above. Here 0.3 × 96000 = 28800 Hz,
    // so the 16 kHz limit applies.
    EXPECT_LE(grilleAnalyse(96000.0).back(), 16000.0);
    // 0.3 × 100 = 30 Hz lies below the grid's 40 Hz start, which leaves no point at all.
    EXPECT_TRUE(grilleAnalyse(100.0).empty());
}

TEST(Ecoute, unSautDeHauteurEstMesureEnCents)
{
    // Two steady halves a semitone apart: every step is 0 but the one at the
    // change, which is a jump of 100 cents and not counted.
    const double f = 48000.0;
    auto x = signaux::sinus(144000, 220.0, f);
    const auto y = signaux::sinus(144000, 220.0 * std::pow(2.0, 1.0 / 12.0), f);
    // The first half holds exactly 660 cycles (3 s at 220 Hz), so the second starts in phase and
    // the join adds no click.
    x.insert(x.end(), y.begin(), y.end());
    Spectres spectres(f);
    const auto e = ecouter(tampon(x), spectres);
    EXPECT_GT(e.partStable, 0.9);
    EXPECT_NEAR(e.f0Haut, 233.08, 0.3);
    EXPECT_NEAR(e.f0Bas, 220.0, 0.3);
}
