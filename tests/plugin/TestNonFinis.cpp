#include "aides/Processeur.h"
#include "aides/Signaux.h"
#include "aides/SondeAuto.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// A sample that is not a number (a host's or a file's glitch) is heard as
// silence: the output is exactly what it is when that sample is 0, on both
// channels, for the rest of the track.

namespace
{
constexpr double frequence = 48000.0;
constexpr int bloc = 512;

// Plays both channels through a fresh processor; returns what came out.
signaux::Canaux jouer(const signaux::Canaux& entree)
{
    auto p = aides::processeurPret(frequence, 2, bloc);
    aides::regler(*p, "resonances", 80.0f);
    signaux::Canaux sortie = entree;
    juce::AudioBuffer<float> b(2, bloc);
    juce::MidiBuffer midi;
    for (size_t debut = 0; debut < entree[0].size(); debut += bloc)
    {
        for (int c = 0; c < 2; ++c)
            b.copyFrom(c, 0, entree[(size_t) c].data() + debut, bloc);
        p->processBlock(b, midi);
        for (int c = 0; c < 2; ++c)
            std::copy(b.getReadPointer(c), b.getReadPointer(c) + bloc, sortie[(size_t) c].begin() + (long) debut);
    }
    return sortie;
}
} // namespace

TEST(NonFinis, lusCommeDuSilence)
{
    const int n = 40 * bloc;
    const signaux::Canaux propre{signaux::voixSynthetique(n, frequence, 200.0, 1),
                                 signaux::voixSynthetique(n, frequence, 200.0, 2)};
    const float valeurs[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity()};
    struct Place
    {
        const char* nom;
        int debut, longueur;
    };
    const Place places[] = {{"un echantillon", 10 * bloc + 17, 1},
                            {"dix echantillons", 12 * bloc, 10},
                            {"un bloc entier", 20 * bloc, bloc}};
    for (float v : valeurs)
        for (const auto& place : places)
        {
            SCOPED_TRACE(std::string(place.nom) + " " + std::to_string(v));
            auto abime = propre, zero = propre;
            for (int i = place.debut; i < place.debut + place.longueur; ++i)
            {
                abime[0][(size_t) i] = v;
                zero[0][(size_t) i] = 0.0f;
            }
            const auto sortie = jouer(abime);
            const auto attendu = jouer(zero);
            for (size_t c = 0; c < 2; ++c)
            {
                for (float x : sortie[c])
                    ASSERT_TRUE(std::isfinite(x));
                EXPECT_EQ(sortie[c], attendu[c]) << "canal " << c;
            }
        }
}

TEST(NonFinis, laCaptureDeLAutoLesEntendCommeDuSilence)
{
    auto p = aides::processeurPret(frequence, 2, bloc);
    p->cliquerAuto();
    const SondeAuto a{p->controleurAuto()};
    juce::AudioBuffer<float> b(2, bloc);
    juce::MidiBuffer midi;

    // Nothing but non-numbers: nothing heard, nothing captured.
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill(b.getWritePointer(c), std::numeric_limits<float>::quiet_NaN(), bloc);
    p->processBlock(b, midi);
    EXPECT_EQ(a.position(), 0);

    // Sound with one bad sample: captured, the bad one as 0.
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill(b.getWritePointer(c), 0.25f, bloc);
    b.setSample(1, 100, std::numeric_limits<float>::infinity());
    p->processBlock(b, midi);
    ASSERT_EQ(a.position(), bloc);
    EXPECT_EQ(a.capture().getSample(1, 100), 0.0f);
    EXPECT_EQ(a.capture().getSample(1, 101), 0.25f);
}
