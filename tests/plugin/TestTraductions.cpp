#include "plugin/Traductions.h"
#include "quendal/Texte.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <gtest/gtest.h>

using quendal::fr;

namespace
{
// The texts of every label and button under `racine`.
juce::StringArray textes(juce::Component& racine)
{
    juce::StringArray t;
    if (auto* l = dynamic_cast<juce::Label*>(&racine))
        t.add(l->getText());
    if (auto* b = dynamic_cast<juce::Button*>(&racine))
        t.add(b->getButtonText());
    for (auto* enfant : racine.getChildren())
        t.addArray(textes(*enfant));
    return t;
}

struct Traductions : testing::Test
{
    void SetUp() override { sorvelin::installerTraductions(); }
    void TearDown() override { juce::LocalisedStrings::setCurrentMappings(nullptr); }
};
} // namespace

TEST_F(Traductions, lesTextesDeJuceEnFrancais)
{
    EXPECT_EQ(TRANS("Audio/MIDI Settings..."), fr("Réglages audio et MIDI…"));
    EXPECT_EQ(TRANS("Reset to default state"), fr("Revenir au réglage par défaut"));
    EXPECT_EQ(TRANS("(no audio output channels found)"), fr("(aucun canal de sortie audio)"));

    // JUCE's audio settings panel, as the application shows it.
    juce::AudioDeviceManager appareils;
    juce::AudioDeviceSelectorComponent reglages(appareils, 0, 2, 0, 2, false, false, true, false);
    reglages.setSize(500, 400);
    const auto t = textes(reglages).joinIntoString("|");
    EXPECT_TRUE(t.contains(fr("Type de périphérique audio :"))) << t;
    EXPECT_FALSE(t.contains("Audio device type")) << t;
}

TEST_F(Traductions, lesTextesEcritsEnDurParLaFenetreAutonome)
{
    juce::Component fenetre;
    juce::TextButton options("Options"), reglages("Settings...");
    juce::Label avis("notification", "Audio input is muted to avoid feedback loop"), autre("x", "Sorvelin");
    for (juce::Component* c : std::initializer_list<juce::Component*>{&options, &reglages, &avis, &autre})
        fenetre.addAndMakeVisible(c);
    sorvelin::franciser(fenetre);
    EXPECT_EQ(reglages.getButtonText(), fr("Réglages…"));
    EXPECT_EQ(avis.getText(), fr("L'entrée audio est coupée pour éviter un larsen"));
    EXPECT_EQ(options.getButtonText(), "Options");
    EXPECT_EQ(autre.getText(), "Sorvelin");
}
