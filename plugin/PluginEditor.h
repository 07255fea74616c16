#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class SorvelinProcessor;

// The plug-in window. It shows the parameters with the framework's generic
// controls inside the final window size and limits; its own controls are
// being built beside it.
class SorvelinEditor : public juce::AudioProcessorEditor
{
  public:
    // The self-drawing controls, each in its own file under plugin/editeur/.
    class Bouton;     // a knob
    class Onglets;    // "Voix" / "Instrument"
    class ChoixAB;    // memory A or B
    class Pilule;     // a pill-shaped button
    class BoutonAuto; // the Auto button, with its listening progress
    class LigneAuto;  // the Auto status line

    explicit SorvelinEditor(SorvelinProcessor& processeur);
    ~SorvelinEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

  private:
    juce::GenericAudioProcessorEditor generique;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SorvelinEditor)
};
