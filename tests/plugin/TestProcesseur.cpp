/*
 * Exercises the plugin processor through calls a host would make: identity queries, bus layouts,
 * preparation, audio blocks, track naming and editor creation. Tests that depend on a sample rate
 * or channel count get their processor ready prepared from aides::processeurPret; the others query
 * a bare SorvelinProcessor that was never prepared. Audio is processed in place, so those tests
 * fill a buffer, call processBlock and read the result from the same buffer. Each test builds its
 * own processors, so no state passes from one to another.
 */
#include "aides/Processeur.h"
#include "aides/SondeAuto.h"
#include "quendal/Texte.h"

#include <gtest/gtest.h>

namespace
{
using Ensemble = juce::AudioChannelSet;

// Describes one input bus and one output bus, the same bus counts the processor declares, so the
// answer depends on the channel sets alone.
juce::AudioProcessor::BusesLayout disposition(const Ensemble& entree, const Ensemble& sortie)
{
    juce::AudioProcessor::BusesLayout l;
    l.inputBuses.add(entree);
    l.outputBuses.add(sortie);
    return l;
}

void remplir(juce::AudioBuffer<float>& b, float valeur)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        juce::FloatVectorOperations::fill(b.getWritePointer(c), valeur, b.getNumSamples());
}
} // namespace

TEST(Processeur, identiteEtQuestionsDeLHote)
{
    SorvelinProcessor p;
    EXPECT_EQ(p.getName(), "Sorvelin");
    EXPECT_EQ(p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE(p.acceptsMidi());
    EXPECT_FALSE(p.producesMidi());
    EXPECT_FALSE(p.isMidiEffect());
    EXPECT_TRUE(p.hasEditor());
    EXPECT_EQ(p.getNumPrograms(), 1);
    EXPECT_EQ(p.getCurrentProgram(), 0);
    EXPECT_EQ(p.getProgramName(0), "");
    // Fatal checks, because getBus returns null for a bus that does not exist and the lines below
    // dereference it.
    ASSERT_EQ(p.getBusCount(true), 1);
    ASSERT_EQ(p.getBusCount(false), 1);
    EXPECT_EQ(p.getBus(true, 0)->getName(), "Entree");
    EXPECT_EQ(p.getBus(false, 0)->getName(), "Sortie");
    EXPECT_EQ(p.getMainBusNumInputChannels(), 2);
    EXPECT_TRUE(p.getBus(true, 0)->isEnabledByDefault());
}

TEST(Processeur, dispositionsAccepteesEtRefusees)
{
    struct Cas
    {
        Ensemble entree, sortie;
        bool accepte;
    };
    // Only mono to mono and stereo to stereo pass. Equal sets are not enough: LCR, 5.1 and
    // disabled buses match on both sides and are still refused.
    const Cas cas[] = {
        {Ensemble::mono(), Ensemble::mono(), true},
        {Ensemble::stereo(), Ensemble::stereo(), true},
        {Ensemble::mono(), Ensemble::stereo(), false},
        {Ensemble::stereo(), Ensemble::mono(), false},
        {Ensemble::create5point1(), Ensemble::create5point1(), false},
        {Ensemble::disabled(), Ensemble::disabled(), false},
        {Ensemble::createLCR(), Ensemble::createLCR(), false},
    };
    SorvelinProcessor p;
    for (const auto& c : cas)
    {
        SCOPED_TRACE((c.entree.getDescription() + " -> " + c.sortie.getDescription()).toStdString());
        EXPECT_EQ(p.checkBusesLayoutSupported(disposition(c.entree, c.sortie)), c.accepte);
    }
}

TEST(Processeur, latenceSelonLaFrequence)
{
    struct Cas
    {
        double frequence;
        int latence;
    };
    // Latency grows with the rate, which keeps the delay in a narrow range: 2048 samples at 48 kHz
    // and 8192 at 192 kHz are both about 42.7 ms. A zero or negative rate gives the 2048 of the
    // base rates.
    for (auto [frequence, latence] : {Cas{44100, 2048}, Cas{48000, 2048}, Cas{88200, 4096}, Cas{96000, 4096},
                                      Cas{192000, 8192}, Cas{0, 2048}, Cas{-44100, 2048}})
    {
        SCOPED_TRACE(frequence);
        auto p = aides::processeurPret(frequence, 2);
        EXPECT_EQ(p->getLatencySamples(), latence);
    }

    // A change of rate re-prepares the engine and reports the new latency.
    auto p = aides::processeurPret(48000, 2);
    p->prepareToPlay(96000, 512);
    EXPECT_EQ(p->getLatencySamples(), 4096);
    // The delay in milliseconds must follow the new rate as well as the new sample count: 4096
    // samples at 96 kHz is about 42.67 ms.
    EXPECT_DOUBLE_EQ(p->retardMs(), 4096.0 * 1000.0 / 96000.0);
}

TEST(Processeur, monoEtStereoPrepareLaCapture)
{
    auto mono = aides::processeurPret(48000, 1);
    EXPECT_EQ(SondeAuto{mono->controleurAuto()}.capture().getNumChannels(), 1);
    // Six seconds of capture at the prepared rate: 6 x 48000 = 288000 here, 6 x 44100 = 264600
    // below.
    EXPECT_EQ(SondeAuto{mono->controleurAuto()}.capture().getNumSamples(), 288000);

    auto stereo = aides::processeurPret(44100, 2);
    EXPECT_EQ(SondeAuto{stereo->controleurAuto()}.capture().getNumChannels(), 2);
    EXPECT_EQ(SondeAuto{stereo->controleurAuto()}.capture().getNumSamples(), 264600);
}

TEST(Processeur, leSonRessortRetardeDeLaLatence)
{
    for (int canaux : {1, 2})
    {
        SCOPED_TRACE(canaux);
        auto p = aides::processeurPret(48000, canaux);
        const int n = p->getLatencySamples();
        juce::MidiBuffer midi;
        // Three latencies long, so the delayed impulse comes out within the same call: at 48 kHz
        // it goes in at sample 100 and leaves at 100 + 2048 = 2148 of 6144.
        juce::AudioBuffer<float> b(canaux, 3 * n);
        b.clear();
        for (int c = 0; c < canaux; ++c)
            b.setSample(c, 100, 1.0f);
        p->processBlock(b, midi);
        for (int c = 0; c < canaux; ++c)
        {
            EXPECT_NEAR(b.getSample(c, 100 + n), 1.0f, 1e-4f);
            // The range stops just before the impulse's output position, so this catches sound
            // that comes out early.
            EXPECT_NEAR(b.getMagnitude(c, 0, 100 + n), 0.0f, 1e-3f);
        }
    }
}

TEST(Processeur, canauxEnTropReduitsAuSilence)
{
    // Mono track in a host that hands over a wider buffer, and a stereo
    // track with more buffer channels than its input.
    struct Cas
    {
        int canauxEntree;
        int canauxBuffer;
    };
    for (auto [entree, buffer] : {Cas{1, 2}, Cas{2, 4}, Cas{1, 6}})
    {
        SCOPED_TRACE(std::to_string(entree) + " / " + std::to_string(buffer));
        auto p = aides::processeurPret(48000, entree);
        juce::AudioBuffer<float> b(buffer, 256);
        // Every channel starts non-zero, so an extra channel that processBlock leaves alone fails
        // the exact comparison with zero.
        remplir(b, 0.5f);
        juce::MidiBuffer midi;
        p->processBlock(b, midi);
        for (int c = std::min(entree, 2); c < buffer; ++c)
            EXPECT_EQ(b.getMagnitude(c, 0, 256), 0.0f) << "canal " << c;
    }
}

TEST(Processeur, blocsVidesOuImpairs)
{
    auto p = aides::processeurPret(44100, 2);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> vide(2, 0);
    p->processBlock(vide, midi);

    // A fixed seed repeats the same block lengths, from 1 to 3000 samples, and the same noise on
    // each run. One processor takes all the blocks, so its state carries across the irregular
    // boundaries.
    juce::Random hasard(7);
    for (int i = 0; i < 200; ++i)
    {
        juce::AudioBuffer<float> b(2, 1 + hasard.nextInt(3000));
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < b.getNumSamples(); ++s)
                b.setSample(c, s, hasard.nextFloat() * 2.0f - 1.0f);
        p->processBlock(b, midi);
        // Fatal, so that one bad sample ends the test instead of reporting thousands.
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < b.getNumSamples(); ++s)
                ASSERT_TRUE(std::isfinite(b.getSample(c, s)));
    }
}

TEST(Processeur, renommerLaPiste)
{
    SorvelinProcessor p;
    juce::AudioProcessor::TrackProperties proprietes;
    // Properties without a name leave the track name empty.
    p.updateTrackProperties(proprietes);
    EXPECT_EQ(p.piste(), "");

    proprietes.name = "Voix lead";
    p.updateTrackProperties(proprietes);
    EXPECT_EQ(p.piste(), "Voix lead");
    p.updateTrackProperties(proprietes);
    EXPECT_EQ(p.piste(), "Voix lead");

    // A track that loses its name keeps the last one reported.
    proprietes.name = {};
    p.updateTrackProperties(proprietes);
    EXPECT_EQ(p.piste(), "Voix lead");
}

TEST(Processeur, editeurALaTailleParDefaut)
{
    SorvelinProcessor p;
    // The caller owns the editor. Declared after the processor, it is destroyed first, as it must
    // be because an editor refers to its processor.
    std::unique_ptr<juce::AudioProcessorEditor> editeur(p.createEditor());
    ASSERT_NE(editeur, nullptr);
    EXPECT_EQ(editeur->getWidth(), 700);
    EXPECT_EQ(editeur->getHeight(), 480);
    EXPECT_TRUE(editeur->isResizable());
}
