/*
 * Checks how parameter values leave and enter the plug-in's parameter state. releve() turns the
 * state into an array with one object per parameter, in declaration order, while Ecrivain and
 * regler() write values back, hold them to the range and wrap them in host gestures. A small
 * processor with three parameters gives control over names, units and ranges, and a listener
 * counts what a host would be told. The last test takes the snapshot of the real processor and
 * pins down its parameter order, fields and texts.
 */
#include "quendal/parametres/Brancher.h"

#include "aides/Processeur.h"

#include <gtest/gtest.h>

// The writer of the plug-in's own changes, and the member bound to a
// parameter state through it: the snapshot and the controller's settings,
// without any connection.

namespace
{
// A processor whose parameters show the snapshot's corner cases: a long
// name, a unit the text already carries, a unit it does not.
class ProcesseurMinimal : public juce::AudioProcessor
{
  public:
    ProcesseurMinimal() : parametres(*this, nullptr, "ESSAI", disposition()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout disposition()
    {
        // The order of these additions is the order of the snapshot, and the tests find the
        // parameters by index.
        juce::AudioProcessorValueTreeState::ParameterLayout d;
        // The name is 60 characters long, above the 40 that the snapshot keeps.
        d.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID{"long", 1},
                                                          juce::String::repeatedString("abcdefghij", 6),
                                                          juce::NormalisableRange<float>(0.0f, 10.0f), 5.0f));
        // The text function writes "dB" itself and the label says it too, so adding the label
        // blindly would give "3.0 dB dB".
        d.add(std::make_unique<juce::AudioParameterFloat>(
            juce::ParameterID{"gain", 1}, "Gain", juce::NormalisableRange<float>(-24.0f, 24.0f, 0.5f), 3.0f,
            juce::AudioParameterFloatAttributes().withLabel("dB").withStringFromValueFunction(
                [](float v, int) { return juce::String(v, 1) + " dB"; })));
        // Only the label carries the unit here, so the snapshot has to add it to the text.
        d.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID{"temps", 1}, "Temps",
                                                          juce::NormalisableRange<float>(1.0f, 1000.0f, 1.0f), 10.0f,
                                                          juce::AudioParameterFloatAttributes().withLabel("ms")));
        return d;
    }

    // The rest of the interface is the least JUCE needs to create a processor; the tests here play
    // no sound and open no editor.
    const juce::String getName() const override { return "Essai"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

    juce::AudioProcessorValueTreeState parametres;
};

// Counts the gestures the host sees.
struct Gestes : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override { ++changements; }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override { ++debuts; }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override { ++fins; }
    int debuts = 0, changements = 0, fins = 0;
};

using quendal::parametres::Ecrivain;
using quendal::reseau::Regler;
} // namespace

TEST(Brancher, ReleveChaqueParametreAvecNomCourtEtUnite)
{
    ProcesseurMinimal p;
    const auto releve = quendal::parametres::releve(p.parametres);
    ASSERT_TRUE(releve.isArray());
    ASSERT_EQ(releve.size(), 3);

    const auto& long_ = releve[0];
    EXPECT_EQ(long_["id"].toString(), "long");
    EXPECT_EQ(long_["nom"].toString(), juce::String::repeatedString("abcdefghij", 4));
    // The default of 5 in a range of 0 to 10 gives 0.5 normalised, while "brut" stays in the
    // parameter's own unit.
    EXPECT_DOUBLE_EQ((double) long_["valeur"], 0.5);
    EXPECT_DOUBLE_EQ((double) long_["brut"], 5.0);

    EXPECT_EQ(releve[1]["texte"].toString(), "3.0 dB"); // the unit is not repeated
    EXPECT_EQ(releve[2]["texte"].toString(), "10 ms");
    EXPECT_TRUE(releve[2]["pas"].isInt());
    EXPECT_EQ((int) releve[2]["pas"], p.getParameters()[2]->getNumSteps());
    // Everything before the first colon of the one-line JSON is the opening brace and the first
    // key, so this checks that "id" comes first.
    EXPECT_EQ(juce::JSON::toString(releve[1], true).upToFirstOccurrenceOf(":", false, false), "{\"id\"");
}

// Every way in (a plain or a normalised value, or the controller's
// "regler" of either kind) is held to the range as one gesture; a value that
// is not a number, or an unknown identifier, leaves everything as it is.
TEST(Ecrivain, PoseEnUnGesteBorneEtLaisseLesNonNombres)
{
    ProcesseurMinimal p;
    Ecrivain ecrivain(p.parametres);
    Gestes gestes;
    p.addListener(&gestes);
    const auto brut = [&](const char* id) { return p.parametres.getRawParameterValue(id)->load(); };

    enum Voie
    {
        parBrut,
        parNormalise,
        reglerBrut,
        reglerValeur
    };
    const auto poser = [&](Voie voie, const char* id, float v)
    {
        switch (voie)
        {
        case parBrut:
            return ecrivain.poserBrut(id, v);
        case parNormalise:
            return ecrivain.poserNormalise(id, v);
        case reglerBrut:
        case reglerValeur:
            // regler() gives no answer to check here, so a refusal on this path shows only in the
            // value and the gesture counts.
            quendal::parametres::regler(
                ecrivain, Regler{id, voie == reglerBrut ? Regler::Unite::brut : Regler::Unite::valeur, (double) v});
            return true;
        }
        return false;
    };
    // The rows share one processor and depend on their order: a row that is not a number expects
    // the value left by an earlier row. Normalised entries are held to 0 to 1, so 1.5 gives 24 dB.
    // For temps, 0.5 gives 1 + 0.5 x 999 = 500.5, which the step of 1 rounds to 501.
    const struct
    {
        Voie voie;
        const char* id;
        float entree;
        float attendu;
        bool geste;
    } cas[] = {
        {parBrut, "gain", 100.0f, 24.0f, true},
        {parBrut, "gain", -100.0f, -24.0f, true},
        {reglerBrut, "gain", -6.0f, -6.0f, true},
        {reglerValeur, "gain", 1.5f, 24.0f, true},
        {parNormalise, "gain", -0.5f, -24.0f, true},
        {reglerValeur, "temps", 0.0f, 1.0f, true},
        {parNormalise, "temps", 0.5f, 501.0f, true},
        {parBrut, "temps", std::nanf(""), 501.0f, false},
        {reglerBrut, "temps", std::nanf(""), 501.0f, false},
        {parNormalise, "gain", std::nanf(""), -24.0f, false},
        {reglerValeur, "gain", std::nanf(""), -24.0f, false},
        {parBrut, "gain", INFINITY, 24.0f, true},
    };
    // Running total of the gestures expected; begin, change and end must each match it after every
    // row, so none is doubled or missing.
    int n = 0;
    for (const auto& c : cas)
    {
        SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.entree) + " voie " + std::to_string((int) c.voie));
        poser(c.voie, c.id, c.entree);
        n += c.geste ? 1 : 0;
        EXPECT_FLOAT_EQ(brut(c.id), c.attendu);
        EXPECT_EQ(gestes.debuts, n);
        EXPECT_EQ(gestes.changements, n);
        EXPECT_EQ(gestes.fins, n);
    }

    EXPECT_FALSE(ecrivain.poserBrut("inconnu", 1.0f));
    EXPECT_FALSE(ecrivain.poserNormalise("", 1.0f));
    poser(reglerBrut, "inconnu", 1.0f);
    // The three attempts on unknown identifiers must not even open a gesture.
    EXPECT_EQ(gestes.debuts, n);
    EXPECT_FALSE(ecrivain.brut("inconnu").has_value());
    EXPECT_FLOAT_EQ(*ecrivain.brut("gain"), 24.0f);
    // The listener is destroyed before the processor, which would otherwise keep a pointer to it.
    p.removeListener(&gestes);
}

// A drag is one gesture however many moves it makes; a move that lands on
// the value the parameter already holds tells the host nothing.
TEST(Ecrivain, UnGlisserEstUnSeulGeste)
{
    ProcesseurMinimal p;
    Ecrivain ecrivain(p.parametres);
    Gestes gestes;
    p.addListener(&gestes);

    ASSERT_TRUE(ecrivain.commencer("gain"));
    // Starting from 3, the moves to 4 and 10 count once each and their repeats do not. The value
    // that is not a number is skipped without ending the drag, and 99 becomes 24.
    for (const float v : {4.0f, 4.0f, 10.0f, 10.0f, std::nanf(""), 99.0f})
        ecrivain.glisser("gain", v);
    ecrivain.finir("gain");
    EXPECT_EQ(gestes.debuts, 1);
    EXPECT_EQ(gestes.changements, 3); // 4, 10, then 24 (99 held to the range)
    EXPECT_EQ(gestes.fins, 1);
    EXPECT_FLOAT_EQ(*ecrivain.brut("gain"), 24.0f);

    EXPECT_FALSE(ecrivain.commencer("inconnu"));
    // Moving or ending a drag that was refused must have no effect.
    ecrivain.glisser("inconnu", 1.0f);
    ecrivain.finir("inconnu");
    EXPECT_EQ(gestes.debuts, 1);
    p.removeListener(&gestes);
}

TEST(Brancher, ReleveLesParametresDuProcesseurDansLOrdre)
{
    auto p = std::make_unique<SorvelinProcessor>();
    const auto releve = quendal::parametres::releve(p->parametres);
    // This order is also what gives the parameters their positions, so moving one changes the
    // index the host uses in its notifications.
    const char* ids[] = {"resonances", "equilibre", "brillance", "retrait", "mode",
                         "profondeur", "bas",       "haut",      "stereo"};
    ASSERT_EQ(releve.size(), 9);
    for (int i = 0; i < 9; ++i)
    {
        const auto& e = releve[i];
        EXPECT_EQ(e["id"].toString(), ids[i]);
        const auto champs = e.getDynamicObject()->getProperties();
        // The fields are checked by position as well as by name, so adding, removing or reordering
        // one fails here.
        ASSERT_EQ(champs.size(), 6);
        const char* noms[] = {"id", "nom", "valeur", "brut", "texte", "pas"};
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(champs.getName(k).toString(), noms[k]);
        EXPECT_LE(e["nom"].toString().length(), 40);
        // Brought back to float before comparing, since the snapshot holds the number as a double.
        EXPECT_FLOAT_EQ((float) (double) e["brut"], aides::brut(*p, ids[i])) << ids[i];
    }
    // A float 0.6 simply widened to double would be written as about 0.6000000238.
    EXPECT_EQ(juce::JSON::toString(releve[0]["valeur"]), "0.6"); // the float's own decimals
    EXPECT_EQ(releve[5]["texte"].toString(), "100 %");
    EXPECT_EQ(releve[6]["texte"].toString(), "20 Hz");
    EXPECT_EQ(releve[4]["texte"].toString(), "Voix");
    EXPECT_EQ(releve[3]["texte"].toString(), "Non");
    EXPECT_DOUBLE_EQ((double) releve[7]["brut"], 20000.0);
    EXPECT_EQ(releve[8]["texte"].toString(), juce::String::fromUTF8("Liée"));
    EXPECT_EQ((int) releve[8]["pas"], 3);
    aides::regler(*p, "retrait", 1.0f);
    // A new snapshot is needed, because the first one holds the values of the moment it was taken,
    // with "Non" for retrait.
    EXPECT_EQ(quendal::parametres::releve(p->parametres)[3]["texte"].toString(), "Oui");
}
