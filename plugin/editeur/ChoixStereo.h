#pragma once

#include "plugin/PluginEditor.h"

// The compact three-way selector of "stereo", "Liée", "Milieu / côtés" and
// "Gauche / droite", in the free strip under the bottom row: the parameter's
// name, then a white pill of three segments, the chosen one filled with the
// strong accent gradient, a hovered other one in the border grey. A release
// on another segment sets the parameter in one host gesture.
class SorvelinEditor::ChoixStereo : public juce::Component, public juce::SettableTooltipClient
{
  public:
    explicit ChoixStereo(juce::RangedAudioParameter& parametre);
    ~ChoixStereo() override;

    // The choice shown, as the parameter holds it.
    int choixMontre() const { return choix; }
    // The width it needs, pixels.
    int largeurVoulue() const;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

  private:
    // The segment under x, -1 when none.
    int segmentSous(float x) const;

    const juce::String nom;
    juce::StringArray libelles;
    std::vector<juce::Rectangle<float>> segments;
    juce::Rectangle<float> pilule;
    int choix = 0;
    int survol = -1;
    juce::ParameterAttachment attache;

    friend struct SondeEditeur;

    JUCE_DECLARE_NON_COPYABLE(ChoixStereo)
};
