#include "aides/Processeur.h"
#include "aides/Attente.h"
#include "quendal/Texte.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using quendal::autoreglage::Auto;
using quendal::autoreglage::Resultat;

namespace
{
using aides::message;

// Plays `blocs` blocks of 100 ms of a constant 0.25 through the processor.
void jouerConstant(SorvelinProcessor& p, int blocs)
{
    juce::AudioBuffer<float> b(2, 4800);
    juce::MidiBuffer midi;
    for (int i = 0; i < blocs; ++i)
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill(b.getWritePointer(c), 0.25f, b.getNumSamples());
        p.processBlock(b, midi);
    }
}
} // namespace

TEST(AutoReglage, sansAnalyseInstalleeLeClicEchoue)
{
    auto p = aides::processeurPret(48000, 2);
    EXPECT_EQ(p->autoReglage.capture.getNumSamples(), 288000);
    p->autoReglage.cliquer(p->parametres);
    EXPECT_EQ(p->autoReglage.etat.load(), Auto::Echec);
    EXPECT_EQ(message(p->autoReglage), quendal::fr("Auto : le plugin n'est pas encore prêt : relance la lecture."));
}

TEST(AutoReglage, laCaptureRecoitLeBlocAvantTraitement)
{
    auto p = aides::processeurPret(44100, 1);
    EXPECT_EQ(p->autoReglage.capture.getNumChannels(), 1);
    EXPECT_EQ(p->autoReglage.capture.getNumSamples(), 264600);
    p->autoReglage.calcul = [](const juce::AudioBuffer<float>&, double) { return Resultat(); };
    p->autoReglage.cliquer(p->parametres);
    ASSERT_EQ(p->autoReglage.etat.load(), Auto::EnEcoute);

    juce::AudioBuffer<float> b(1, 512);
    for (int i = 0; i < 512; ++i)
        b.setSample(0, i, 0.5f * std::sin(0.05f * (float) i));
    const auto entree = b;
    juce::MidiBuffer midi;
    p->processBlock(b, midi);
    ASSERT_EQ(p->autoReglage.position.load(), 512);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(p->autoReglage.capture.getSample(0, i), entree.getSample(0, i)) << i;
}

TEST(AutoReglage, processeurDetruitPendantUnCalcul)
{
    std::atomic<bool> commence{false}, termine{false};
    auto p = aides::processeurPret(48000, 2);
    auto& a = p->autoReglage;
    a.calcul = [&](const juce::AudioBuffer<float>& capture, double)
    {
        commence = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        termine = true;
        Resultat r;
        r.valeurs = {{"resonances", capture.getSample(0, 0)}};
        return r;
    };
    a.cliquer(p->parametres);
    jouerConstant(*p, 61);
    a.timerCallback();
    ASSERT_EQ(a.etat.load(), Auto::EnCalcul);
    while (!commence.load())
        std::this_thread::yield();
    p.reset();
    EXPECT_TRUE(termine.load());
}

TEST(AutoReglage, laMinuterieMeneLeCycleJusquAuResultat)
{
    auto p = aides::processeurPret(48000, 2);
    auto& a = p->autoReglage;
    a.calcul = [](const juce::AudioBuffer<float>&, double)
    {
        Resultat r;
        r.valeurs = {{"profondeur", 150.0f}};
        r.texte = "fini";
        return r;
    };
    a.cliquer(p->parametres);
    jouerConstant(*p, 60);
    // The 100 ms timer does the rest on the message thread.
    aides::attendre([&] { return a.etat.load() == Auto::Applique; }, 10000);
    EXPECT_EQ(a.etat.load(), Auto::Applique);
    EXPECT_EQ(aides::brut(*p, "profondeur"), 150.0f);
    EXPECT_EQ(message(a), "fini");
    EXPECT_FALSE(a.minuterieActive());
}
