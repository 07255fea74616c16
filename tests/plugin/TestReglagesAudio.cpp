/*
 * Tests the standalone application's audio settings panel against a fictitious device type,
 * without real hardware. The fixture owns the device manager and the input mute value, and each
 * test builds the panel on top of them. The helpers walk the component tree to find texts, lists
 * and buttons by what the user reads. Choices made in the panel are checked in the device manager
 * or the shared value, sometimes after running the message loop, since clicks and refreshes arrive
 * later.
 */
#include "aides/Attente.h"
#include "aides/PeripheriqueFictif.h"
#include "plugin/autonome/ReglagesAudio.h"
#include "quendal/Texte.h"

#include <gtest/gtest.h>

using quendal::fr;

namespace
{
// Every text the panel shows: labels, buttons, and each list's items.
juce::StringArray textes(juce::Component& racine)
{
    // Collects depth first, the component before its children, and takes every item of a list, not
    // just the selected one.
    juce::StringArray t;
    if (auto* l = dynamic_cast<juce::Label*>(&racine))
        t.add(l->getText());
    if (auto* b = dynamic_cast<juce::Button*>(&racine))
        t.add(b->getButtonText());
    if (auto* c = dynamic_cast<juce::ComboBox*>(&racine))
        for (int i = 0; i < c->getNumItems(); ++i)
            t.add(c->getItemText(i));
    for (auto* enfant : racine.getChildren())
        t.addArray(textes(*enfant));
    return t;
}

// Same walk as textes, root included. The pointers belong to the panel and stay usable only while
// those components exist, so callers collect them again after a change.
template <typename T> std::vector<T*> tous(juce::Component& racine)
{
    std::vector<T*> v;
    if (auto* c = dynamic_cast<T*>(&racine))
        v.push_back(c);
    for (auto* enfant : racine.getChildren())
        for (auto* c : tous<T>(*enfant))
            v.push_back(c);
    return v;
}

// The list that follows the label `titre`.
juce::ComboBox* listeApres(juce::Component& panneau, const juce::String& titre)
{
    // Each label resets this flag, so a list counts only when the nearest label before it is
    // `titre`. Direct children alone are searched, in child order; with no match the result is
    // null.
    bool vu = false;
    for (auto* enfant : panneau.getChildren())
    {
        if (auto* l = dynamic_cast<juce::Label*>(enfant))
            vu = l->getText() == titre;
        else if (auto* c = dynamic_cast<juce::ComboBox*>(enfant); c != nullptr && vu)
            return c;
    }
    return nullptr;
}

// The words of the framework's own settings panel, and any MIDI.
void sansAnglaisNiMidi(juce::Component& panneau)
{
    // The search is case-sensitive, which lets the French "audio" through while catching the
    // English "Audio".
    const auto t = textes(panneau).joinIntoString("|");
    for (const char* anglais : {"Audio", "device", "Device", "samples", "Output", "Input", "Sample rate", "buffer",
                                "Feedback", "Mute", "Active", "none", "MIDI", "Midi"})
        EXPECT_FALSE(t.contains(anglais)) << anglais << " dans " << t;
    EXPECT_TRUE(tous<juce::ListBox>(panneau).empty());
}

// The panel keeps working on these members; it is a local of each test, so it goes away before
// they do.
struct Reglages : testing::Test
{
    Reglages()
    {
        appareils.addAudioDeviceType(std::make_unique<aides::TypeFictif>());
        appareils.setCurrentAudioDeviceType("Fictif", true);
    }

    void ouvrir(const juce::String& carte)
    {
        auto r = appareils.getAudioDeviceSetup();
        r.outputDeviceName = r.inputDeviceName = carte;
        r.sampleRate = 48000.0;
        r.bufferSize = 512;
        // JUCE returns an error text here, empty on success. A failure leaves this helper but not
        // the calling test.
        ASSERT_TRUE(appareils.setAudioDeviceSetup(r, true).isEmpty());
    }

    juce::AudioDeviceManager appareils;
    juce::Value coupee{juce::var(true)};
};
} // namespace

TEST_F(Reglages, toutEnFrancaisEtSansMidi)
{
    ouvrir("Carte A");
    sorvelin::ReglagesAudio panneau(appareils, coupee);
    const auto t = textes(panneau);
    // Durations are size over rate with a decimal comma: 512 / 48000 = 10.67 ms, shown as 10,7,
    // and 256 / 48000 = 5.33 ms, shown as 5,3.
    for (const char* attendu :
         {"Type de périphérique audio :", "Périphérique :", "Fréquence d'échantillonnage :", "Taille du tampon audio :",
          "512 échantillons (10,7 ms)", "256 échantillons (5,3 ms)", "48000 Hz",
          "Canaux de sortie actifs :", "Canaux d'entrée actifs :", "Larsen :", "Couper l'entrée audio"})
        EXPECT_TRUE(t.contains(fr(attendu))) << attendu << " absent de " << t.joinIntoString("|");
    sansAnglaisNiMidi(panneau);
    EXPECT_GE(panneau.getHeight(), panneau.hauteurIdeale());
}

// A choice reaches the device manager, and the panel shows the device anew.
TEST_F(Reglages, unChoixChangeLePeripheriqueEtLePanneauSuit)
{
    ouvrir("Carte A");
    sorvelin::ReglagesAudio panneau(appareils, coupee);
    auto* tampons = listeApres(panneau, fr("Taille du tampon audio :"));
    ASSERT_NE(tampons, nullptr);
    EXPECT_EQ(tampons->getText(), fr("512 échantillons (10,7 ms)"));
    // The synchronous notification runs the panel's handler before returning, so the manager can
    // be checked on the next line.
    tampons->setSelectedItemIndex(2, juce::sendNotificationSync);
    EXPECT_EQ(appareils.getAudioDeviceSetup().bufferSize, 1024);

    auto* frequences = listeApres(panneau, fr("Fréquence d'échantillonnage :"));
    ASSERT_NE(frequences, nullptr);
    frequences->setSelectedItemIndex(0, juce::sendNotificationSync);
    EXPECT_EQ(appareils.getAudioDeviceSetup().sampleRate, 44100.0);
    ASSERT_TRUE(aides::attendre(
        [&]
        {
            // Looked up again on every try, because a pointer taken earlier may not outlive a
            // refresh. The expected text needs both changes to have arrived: 1024 / 44100 = 23.2
            // ms.
            auto* l = listeApres(panneau, fr("Taille du tampon audio :"));
            return l != nullptr && l->getText() == fr("1024 échantillons (23,2 ms)");
        },
        2000));

    // The input mute is the application's own switch.
    auto boutons = tous<juce::ToggleButton>(panneau);
    auto coupe = std::find_if(boutons.begin(), boutons.end(),
                              [](auto* b) { return b->getButtonText() == fr("Couper l'entrée audio"); });
    ASSERT_NE(coupe, boutons.end());
    EXPECT_TRUE((*coupe)->getToggleState());
    (*coupe)->triggerClick();
    // triggerClick only posts the click; the message loop has to run before the value moves.
    aides::pomper(50);
    EXPECT_FALSE((bool) coupee.getValue());
}

// Never more than two channels each way: the effect has no more.
TEST_F(Reglages, deuxCanauxAuPlus)
{
    ouvrir("Carte A");
    sorvelin::ReglagesAudio panneau(appareils, coupee);
    for (int c = 0; c < 3; ++c)
    {
        // The buttons are collected anew on each turn, as the previous click may have replaced
        // them.
        auto boutons = tous<juce::ToggleButton>(panneau);
        auto sortie = std::find_if(
            boutons.begin(), boutons.end(),
            [c](auto* b) { return b->getButtonText() == juce::String(c + 1) + " : Sortie " + juce::String(c + 1); });
        ASSERT_NE(sortie, boutons.end()) << c;
        // Clicking a channel that is already active would switch it off.
        if (!(*sortie)->getToggleState())
            (*sortie)->triggerClick();
        aides::pomper(50);
    }
    auto* appareil = appareils.getCurrentAudioDevice();
    ASSERT_NE(appareil, nullptr);
    EXPECT_EQ(appareil->getActiveOutputChannels().countNumberOfSetBits(), 2);
    // Channels 1, 2 and 3 were asked for in turn: the latest choice is kept and an earlier one
    // gives way, rather than the third being refused.
    EXPECT_TRUE(appareil->getActiveOutputChannels()[2]);
}

// No device open: the panel says so, still in French.
TEST_F(Reglages, aucunPeripherique)
{
    // Closed before the panel is built, so this checks its initial state and not a refresh.
    appareils.closeAudioDevice();
    sorvelin::ReglagesAudio panneau(appareils, coupee);
    const auto t = textes(panneau);
    EXPECT_TRUE(t.contains(fr("Aucun périphérique audio ouvert."))) << t.joinIntoString("|");
    sansAnglaisNiMidi(panneau);
}
