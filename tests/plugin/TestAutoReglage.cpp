#include "aides/Attente.h"
#include "aides/Gestes.h"
#include "aides/Processeur.h"
#include "aides/Signaux.h"
#include "aides/SondeAuto.h"
#include "quendal/Texte.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using quendal::autoreglage::Auto;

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
    neuf.cliquerAuto();
    EXPECT_EQ(neuf.controleurAuto().etape(), Auto::Echec);
    EXPECT_EQ(message(neuf.controleurAuto()),
              quendal::fr("Auto : le plugin n'est pas encore prêt : relance la lecture."));

    // Once prepared, the processor's analysis is there: the click listens,
    // for six seconds at the host's rate.
    auto p = aides::processeurPret(48000, 2);
    EXPECT_EQ(SondeAuto{p->controleurAuto()}.capture().getNumSamples(), 288000);
    p->cliquerAuto();
    EXPECT_EQ(p->controleurAuto().etape(), Auto::EnEcoute);
    jouerConstant(*p, 6);
    EXPECT_FLOAT_EQ(p->controleurAuto().vue().progression, 0.1f);
}

TEST(AutoReglage, laCaptureRecoitLeBlocAvantTraitement)
{
    auto p = aides::processeurPret(44100, 1);
    const SondeAuto a{p->controleurAuto()};
    EXPECT_EQ(a.capture().getNumChannels(), 1);
    EXPECT_EQ(a.capture().getNumSamples(), 264600);
    aides::regler(*p, "retrait", 1.0f); // the engine's output is then the part removed
    p->cliquerAuto();
    ASSERT_EQ(p->controleurAuto().etape(), Auto::EnEcoute);

    juce::AudioBuffer<float> b(1, 512);
    for (int i = 0; i < 512; ++i)
        b.setSample(0, i, 0.5f * std::sin(0.05f * (float) i));
    const auto entree = b;
    juce::MidiBuffer midi;
    p->processBlock(b, midi);
    ASSERT_EQ(a.position(), 512);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(a.capture().getSample(0, i), entree.getSample(0, i)) << i;
}

namespace
{
// Six and a half seconds of a sung voice with a +9 dB resonance at 2.5 kHz,
// played through the processor in blocks of 512.
void jouerVoix(SorvelinProcessor& p, double f)
{
    const int n = (int) (6.5 * f);
    const auto gauche = signaux::resonance(signaux::voixSynthetique(n, f, 200.0, 1), 2500.0, 9.0, 8.0, f);
    const auto droite = signaux::resonance(signaux::voixSynthetique(n, f, 200.0, 2), 2500.0, 9.0, 8.0, f);
    juce::AudioBuffer<float> bloc(2, 512);
    juce::MidiBuffer midi;
    for (int debut = 0; debut + 512 <= n; debut += 512)
    {
        bloc.copyFrom(0, 0, gauche.data() + debut, 512);
        bloc.copyFrom(1, 0, droite.data() + debut, 512);
        p.processBlock(bloc, midi);
    }
}
} // namespace

TEST(AutoReglage, processeurDetruitPendantUnCalcul)
{
    std::atomic<bool> termine{false};
    SorvelinProcessor::Environnement environnement;
    environnement.temoin = [&](const sorvelin::autovox::Decision&) { termine = true; };
    auto p = aides::processeurPret(48000, 2, 512, std::move(environnement));
    p->cliquerAuto();
    jouerVoix(*p, 48000);
    p->avancerAuto();
    ASSERT_EQ(p->controleurAuto().etape(), Auto::EnCalcul);
    // The analysis is running on its worker: destruction waits for it.
    p.reset();
    EXPECT_TRUE(termine.load());
}

TEST(AutoReglage, laMinuterieMeneLeCycleJusquAuResultat)
{
    auto p = aides::processeurPret(48000, 2);
    p->cliquerAuto();
    jouerVoix(*p, 48000);
    // The 100 ms timer does the rest on the message thread.
    const auto& a = p->controleurAuto();
    aides::attendre([&] { return a.etape() == Auto::Applique; }, 30000);
    EXPECT_EQ(a.etape(), Auto::Applique) << message(a);
    EXPECT_TRUE(message(a).startsWith(quendal::fr("Voix : Résonances 60 %"))) << message(a);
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
    aides::regler(*p, "stereo", 2.0f); // the user's, which Auto leaves alone
    const auto avant = aides::valeurs(*p);

    aides::Gestes gestes(*p);
    const auto& a = p->controleurAuto();
    p->cliquerAuto();
    jouerVoix(*p, f);
    ASSERT_TRUE(aides::attendre([&] { return a.etape() != Auto::EnEcoute && a.etape() != Auto::EnCalcul; }, 30000));
    ASSERT_EQ(a.etape(), Auto::Applique) << message(a);

    // "mode", "resonances", "profondeur", "bas", "haut", "retrait": one gesture each.
    EXPECT_EQ(gestes.evenements, aides::Gestes::unParParametre({4, 0, 5, 6, 7, 3}));
    EXPECT_EQ(aides::brut(*p, "mode"), 0.0f);
    EXPECT_EQ(aides::brut(*p, "resonances"), 60.0f);
    EXPECT_EQ(aides::brut(*p, "retrait"), 0.0f);
    EXPECT_GE(aides::brut(*p, "bas"), 100.0f);
    EXPECT_GE(aides::brut(*p, "haut"), 10000.0f);
    EXPECT_EQ(aides::brut(*p, "equilibre"), avant.at("equilibre"));
    EXPECT_EQ(aides::brut(*p, "stereo"), 2.0f);
    const auto ligne = message(a);
    EXPECT_TRUE(ligne.startsWith(quendal::fr("Voix : Résonances 60 %"))) << ligne;
    EXPECT_TRUE(ligne.contains("2,5 kHz")) << ligne;

    p->cliquerAuto();
    EXPECT_EQ(aides::valeurs(*p), avant);
    EXPECT_EQ(message(a), quendal::fr("Réglages d'avant l'Auto remis."));
}
