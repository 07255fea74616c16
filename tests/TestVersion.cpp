#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

// The version is written once, in VERSION; what users read says the same.
TEST(Version, fichierVersionEtReadme)
{
    const juce::File racine(SORVELIN_RACINE);
    EXPECT_EQ(racine.getChildFile("VERSION").loadFileAsString().trim(), SORVELIN_VERSION);
    EXPECT_TRUE(
        racine.getChildFile("README.md").loadFileAsString().contains(juce::String("Version ") + SORVELIN_VERSION))
        << "README.md doit dire « Version " << SORVELIN_VERSION << " »";
}
