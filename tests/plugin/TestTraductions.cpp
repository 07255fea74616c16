/*
 * Checks that, once the plugin's translations are installed, JUCE's own English phrases come back
 * in French through TRANS. The mappings are global to the process, so the fixture installs them
 * before a test and removes them after it.
 */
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
    // JUCE owns the mappings object, so passing null deletes it and brings back the untranslated
    // phrases.
    void TearDown() override { juce::LocalisedStrings::setCurrentMappings(nullptr); }
};
} // namespace

TEST_F(Traductions, lesTextesDeJuceEnFrancais)
{
    EXPECT_EQ(TRANS("Reset to default state"), fr("Revenir au réglage par défaut"));
    EXPECT_EQ(TRANS("Are you sure you want to overwrite it?"), fr("Faut-il le remplacer ?"));
    EXPECT_EQ(TRANS("Cancel"), "Annuler");
}
