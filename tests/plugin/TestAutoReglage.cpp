#include "aides/Processeur.h"
#include "aides/Attente.h"
#include "aides/Gestes.h"
#include "aides/Signaux.h"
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

TEST(AutoReglage, avantLaPremierePreparationLeClicEchoue)
{
    SorvelinProcessor neuf;
    neuf.autoReglage.cliquer(neuf.parametres);
    EXPECT_EQ(neuf.autoReglage.etat.load(), Auto::Echec);
    EXPECT_EQ(message(neuf.autoReglage), quendal::fr("Auto : le plugin n'est pas encore prêt : relance la lecture."));

    // Once prepared, the processor's analysis is there: the click listens.
    auto p = aides::processeurPret(48000, 2);
    EXPECT_EQ(p->autoReglage.capture.getNumSamples(), 288000);
    p->autoReglage.cliquer(p->parametres);
    EXPECT_EQ(p->autoReglage.etat.load(), Auto::EnEcoute);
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

// Auto in a playing host: click, six seconds of a voice with a resonance,
// the analysis on the worker, the values applied as gestures, the line shown;
// a second click puts everything back.
TEST(AutoReglage, dUnClicAuResultatPuisRetour)
{
    const double f = 48000.0;
    auto p = aides::processeurPret(f, 2);
    juce::AudioProcessor::TrackProperties piste;
    piste.name = "Lead Vox";
    p->updateTrackProperties(piste);
    aides::regler(*p, "resonances", 20.0f);
    aides::regler(*p, "profondeur", 200.0f);
    aides::regler(*p, "mode", 1.0f);
    aides::regler(*p, "bas", 50.0f);
    aides::regler(*p, "haut", 5000.0f);
    aides::regler(*p, "retrait", 1.0f);
    const auto avant = aides::valeurs(*p);

    const int n = (int) (6.5 * f);
    const auto gauche = signaux::resonance(signaux::voixSynthetique(n, f, 200.0, 1), 2500.0, 9.0, 8.0, f);
    const auto droite = signaux::resonance(signaux::voixSynthetique(n, f, 200.0, 2), 2500.0, 9.0, 8.0, f);

    aides::Gestes gestes(*p);
    auto& a = p->autoReglage;
    a.cliquer(p->parametres);
    juce::AudioBuffer<float> bloc(2, 512);
    juce::MidiBuffer midi;
    for (int debut = 0; debut + 512 <= n; debut += 512)
    {
        bloc.copyFrom(0, 0, gauche.data() + debut, 512);
        bloc.copyFrom(1, 0, droite.data() + debut, 512);
        p->processBlock(bloc, midi);
    }
    ASSERT_TRUE(aides::attendre([&] { return a.etat.load() != Auto::EnEcoute && a.etat.load() != Auto::EnCalcul; },
                                30000));
    ASSERT_EQ(a.etat.load(), Auto::Applique) << message(a);

    // "mode", "resonances", "profondeur", "bas", "haut", "retrait": one gesture each.
    EXPECT_EQ(gestes.evenements, aides::Gestes::unParParametre({ 4, 0, 5, 6, 7, 3 }));
    EXPECT_EQ(aides::brut(*p, "mode"), 0.0f);
    EXPECT_EQ(aides::brut(*p, "resonances"), 60.0f);
    EXPECT_EQ(aides::brut(*p, "retrait"), 0.0f);
    EXPECT_GE(aides::brut(*p, "bas"), 100.0f);
    EXPECT_GE(aides::brut(*p, "haut"), 10000.0f);
    EXPECT_EQ(aides::brut(*p, "equilibre"), avant.at("equilibre"));
    const auto ligne = message(a);
    EXPECT_TRUE(ligne.startsWith(quendal::fr("Voix : Résonances 60 %"))) << ligne;
    EXPECT_TRUE(ligne.contains("2,5 kHz")) << ligne;

    a.cliquer(p->parametres);
    EXPECT_EQ(aides::valeurs(*p), avant);
    EXPECT_EQ(message(a), quendal::fr("Réglages d'avant l'Auto remis."));
}
