/*
 * Drives the A/B memories of a processor through its public calls and checks what reaches the
 * parameters, the state tree and the host. Each memory is a text snapshot of normalised values
 * kept in the state as "abA" or "abB". Switching first writes the live values into the memory
 * being left, then replays the other one as host gestures. The tests plant or read those
 * properties directly, and compare plain values, snapshot text and the recorded gesture order.
 */
#include "aides/Gestes.h"
#include "aides/Processeur.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using aides::brut;
using aides::regler;
using aides::valeurs;

// A property that was never set also reads as "", so absence itself is checked with hasProperty.
juce::String propriete(SorvelinProcessor& p, const char* nom)
{
    return p.parametres.state.getProperty(nom).toString();
}

// Moves the eight memorised parameters off their defaults, so a recall that misses one shows up.
// "retrait" is left alone.
void reglerB(SorvelinProcessor& p)
{
    regler(p, "resonances", 20);
    regler(p, "equilibre", 35);
    regler(p, "brillance", -40);
    regler(p, "mode", 1);
    regler(p, "profondeur", 250);
    regler(p, "bas", 120);
    regler(p, "haut", 9000);
    regler(p, "stereo", 1);
}
} // namespace

TEST(MemoiresAB, instantaneDesValeursParDefautPuisModifiees)
{
    SorvelinProcessor p;
    // Values are normalised, not plain: "profondeur" at 100 in 25..300 gives 75 / 275 = 0.272727,
    // and "brillance" at 0 in -100..100 gives 0.5.
    EXPECT_EQ(p.instantane(), "resonances=0.600000;equilibre=0.600000;brillance=0.500000;profondeur=0.272727;"
                              "bas=0.000000;haut=1.000000;mode=0.000000;stereo=0.000000");

    // "retrait" is never part of a memory; the order is fixed, not the host's.
    regler(p, "retrait", 1);
    regler(p, "mode", 1);
    regler(p, "brillance", -100);
    regler(p, "profondeur", 300);
    regler(p, "stereo", 2);
    EXPECT_EQ(p.instantane(), "resonances=0.600000;equilibre=0.600000;brillance=0.000000;profondeur=1.000000;"
                              "bas=0.000000;haut=1.000000;mode=1.000000;stereo=1.000000");
}

// A memory written by the first release holds seven values, no "stereo":
// recalled, it sets those seven and leaves "stereo" as it is.
TEST(MemoiresAB, memoireDeLaPremiereVersionLaisseLaStereo)
{
    SorvelinProcessor p;
    p.parametres.state.setProperty("abB",
                                   "resonances=0.200000;equilibre=0.350000;brillance=0.300000;profondeur=0.818182;"
                                   "bas=0.361521;haut=0.729570;mode=1.000000",
                                   nullptr);
    regler(p, "stereo", 2);
    aides::Gestes gestes(p);
    p.choisirAB(1);
    // The numbers are host positions, listed in snapshot order: "mode" (4) comes after "haut" (7).
    // Position 3, "retrait", and position 8, "stereo", have no entry in this memory and so get no
    // gesture.
    EXPECT_EQ(gestes.evenements, aides::Gestes::unParParametre({0, 1, 2, 5, 6, 7, 4}));
    EXPECT_EQ(brut(p, "resonances"), 20.0f);
    EXPECT_EQ(brut(p, "mode"), 1.0f);
    EXPECT_EQ(brut(p, "stereo"), 2.0f);

    // Leaving it stores the eight, "stereo" last.
    p.choisirAB(0);
    EXPECT_TRUE(propriete(p, "abB").endsWith(";mode=1.000000;stereo=1.000000"));
}

TEST(MemoiresAB, nouvelleInstanceSurAAvecMemoiresVides)
{
    SorvelinProcessor p;
    EXPECT_EQ(p.emplacementAB(), 0);
    EXPECT_FALSE(p.parametres.state.hasProperty("ab"));
    EXPECT_FALSE(p.parametres.state.hasProperty("abA"));
    EXPECT_FALSE(p.parametres.state.hasProperty("abB"));
}

TEST(MemoiresAB, allerEtRetourEntreAEtB)
{
    SorvelinProcessor p;
    regler(p, "resonances", 80);
    regler(p, "haut", 12000);
    const auto reglageA = valeurs(p);
    const auto instantaneA = p.instantane();

    // First visit to B: A is stored, nothing changes, no gesture reaches the host.
    {
        aides::Gestes gestes(p);
        p.choisirAB(1);
        EXPECT_TRUE(gestes.evenements.empty());
    }
    EXPECT_EQ(p.emplacementAB(), 1);
    EXPECT_EQ(propriete(p, "abA"), instantaneA);
    // B has not been left yet, so nothing is stored for it, and recalling an empty memory keeps
    // the live values.
    EXPECT_EQ(propriete(p, "abB"), "");
    EXPECT_EQ(valeurs(p), reglageA);

    reglerB(p);
    const auto reglageB = valeurs(p);
    const auto instantaneB = p.instantane();

    // Back to A: B is stored and A recalled, one gesture per snapshot entry.
    {
        aides::Gestes gestes(p);
        p.choisirAB(0);
        EXPECT_EQ(gestes.evenements, aides::Gestes::unParParametre({0, 1, 2, 5, 6, 7, 4, 8}));
    }
    EXPECT_EQ(p.emplacementAB(), 0);
    EXPECT_EQ(propriete(p, "abB"), instantaneB);
    // Exact equality holds although the snapshot keeps six decimals, because a recalled value
    // snaps to its parameter's step. "haut" at 12000 is stored as about 0.829482 and lands within
    // a hertz of 12000, which rounds back to it.
    EXPECT_EQ(valeurs(p), reglageA);

    // And B again, from its own snapshot.
    p.choisirAB(1);
    EXPECT_EQ(valeurs(p), reglageB);
    EXPECT_EQ(propriete(p, "abA"), instantaneA);
}

TEST(MemoiresAB, choisirLaMemoireActiveNeChangeRien)
{
    SorvelinProcessor p;
    // Going to B and back fills both memories, since each is written when it is left. A recall of
    // A would therefore bring "equilibre" back to 60.
    p.choisirAB(1);
    p.choisirAB(0);
    const auto avantA = propriete(p, "abA");
    const auto avantB = propriete(p, "abB");

    // The live values move on; the active memory's snapshot is not refreshed.
    regler(p, "equilibre", 10);
    aides::Gestes gestes(p);
    p.choisirAB(0);
    EXPECT_TRUE(gestes.evenements.empty());
    EXPECT_EQ(p.emplacementAB(), 0);
    EXPECT_EQ(propriete(p, "abA"), avantA);
    EXPECT_EQ(propriete(p, "abB"), avantB);
    EXPECT_EQ(brut(p, "equilibre"), 10.0f);

    // Memories other than A and B do not exist.
    for (int s : {-1, 2, 7})
    {
        p.choisirAB(s);
        EXPECT_EQ(p.emplacementAB(), 0);
        EXPECT_EQ(propriete(p, "abA"), avantA);
    }
    EXPECT_TRUE(gestes.evenements.empty());
}

TEST(MemoiresAB, ecouteDuRetraitSurvitAuChangement)
{
    SorvelinProcessor p;
    regler(p, "retrait", 1);
    p.choisirAB(1);
    reglerB(p);
    p.choisirAB(0);
    EXPECT_EQ(brut(p, "retrait"), 1.0f);
    regler(p, "retrait", 0);
    p.choisirAB(1);
    EXPECT_EQ(brut(p, "retrait"), 0.0f);
}

TEST(MemoiresAB, copierVersLAutreMemoire)
{
    SorvelinProcessor p;
    reglerB(p);
    const auto reglage = valeurs(p);

    aides::Gestes gestes(p);
    p.copierAB();
    EXPECT_EQ(propriete(p, "abB"), p.instantane());
    EXPECT_FALSE(p.parametres.state.hasProperty("abA"));
    EXPECT_EQ(p.emplacementAB(), 0);

    p.choisirAB(1);
    EXPECT_EQ(valeurs(p), reglage);
    regler(p, "resonances", 5);
    // The switch to B and the setting above made gestures of their own; they are dropped so that
    // the copy alone is judged.
    gestes.evenements.clear();
    p.copierAB();
    EXPECT_EQ(propriete(p, "abA"), p.instantane());
    EXPECT_EQ(p.emplacementAB(), 1);
    EXPECT_TRUE(gestes.evenements.empty());
    EXPECT_EQ(brut(p, "resonances"), 5.0f);
}

// Memories come back from saved states, where anything can be written.
TEST(MemoiresAB, jetonsDInstantaneMalFormes)
{
    struct Cas
    {
        const char* texte;
        std::map<std::string, float> normalisees; // parameters expected to move
        // Host positions in the order of the tokens. A value already in place still counts:
        // "bas=-3" is bounded to 0, its default, and makes a gesture.
        std::vector<int> gestes;
    };
    // Names must match exactly, so "Resonances" and " equilibre" with its leading space set
    // nothing. The text after the first "=" is read for its leading number: "0.75=2" gives 0.75,
    // while "=0.3", "abc" or no value at all give 0. "retrait" is never written to a memory, yet
    // it is obeyed when found in one.
    const Cas cas[] = {
        {"resonances", {{"resonances", 0.0f}}, {0}},
        {"inconnu=0.5;equilibre=0.25", {{"equilibre", 0.25f}}, {1}},
        {"brillance=abc;mode=1", {{"brillance", 0.0f}, {"mode", 1.0f}}, {2, 4}},
        {";;haut=0.5;;", {{"haut", 0.5f}}, {7}},
        {"equilibre==0.3", {{"equilibre", 0.0f}}, {1}},
        {"resonances=0.75=2", {{"resonances", 0.75f}}, {0}},
        {"Resonances=0.1; equilibre=0.1", {}, {}},
        // Out of the normalised range or not finite: bounded, or read as 0.
        {"profondeur=7;bas=-3;haut=nan;equilibre=inf",
         {{"profondeur", 1.0f}, {"bas", 0.0f}, {"haut", 0.0f}, {"equilibre", 0.0f}},
         {5, 6, 7, 1}},
        {"retrait=1", {{"retrait", 1.0f}}, {3}},
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.texte);
        SorvelinProcessor p;
        p.parametres.state.setProperty("abB", juce::String(c.texte), nullptr);
        std::map<std::string, float> attendu;
        for (const char* id : aides::tous)
            attendu[id] = p.parametres.getParameter(id)->getValue();
        for (const auto& [id, v] : c.normalisees)
            attendu[id] = v;

        aides::Gestes gestes(p);
        p.choisirAB(1);
        EXPECT_EQ(p.emplacementAB(), 1);
        std::vector<std::string> evenements;
        for (int i : c.gestes)
            for (const auto& e : aides::Gestes::unParParametre({i}))
                evenements.push_back(e);
        EXPECT_EQ(gestes.evenements, evenements);
        // The tolerance leaves room for the rounding to the step: "haut" at 0.5 is about 4472 Hz,
        // stored as 4470, which reads back as about 0.49984.
        for (const char* id : aides::tous)
            EXPECT_NEAR(p.parametres.getParameter(id)->getValue(), attendu[id], 1e-3) << id;
    }
}
