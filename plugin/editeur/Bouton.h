#pragma once

#include "plugin/PluginEditor.h"

// A knob: an invisible slider bound to a parameter takes the mouse, and the
// knob draws around it a 270-degree track, the value arc, a pointer, then
// its title, value and help line in the 52 pixels below.
class SorvelinEditor::Bouton : public juce::Component
{
  public:
    Bouton(juce::AudioProcessorValueTreeState& etatParametres, const juce::String& identifiant, juce::String titre,
           juce::String aide, bool centre = false, juce::String unite = " %");
    ~Bouton() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // The value as the knob writes it: rounded, halves away from zero, a
    // leading "-" when negative, the unit unless the knob is centred.
    juce::String texteValeur() const;

    // The help line under the value (it changes with the mode).
    void montrerAide(juce::String aide);

  private:
    juce::Slider curseur;
    std::unique_ptr<juce::SliderParameterAttachment> attache;
    juce::String titre;
    juce::String aide;
    juce::String unite;
    bool centre;

    // The stroked shapes and the value text, made again only for another size
    // or value.
    void preparerTraces();

    juce::Rectangle<int> boiteTraces;
    double valeurTraces = 0.0;
    juce::String texteTraces, uniteTraces;
    bool centreTraces = false;
    bool tracesPrets = false;
    juce::Path piste, arc, aiguille;
    bool avecArc = false;
    juce::Rectangle<float> boiteArc;

    friend struct SondeEditeur;

    JUCE_DECLARE_NON_COPYABLE(Bouton)
};
