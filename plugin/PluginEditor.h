#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class SorvelinProcessor;

// The plug-in window. It shows the parameters with the framework's generic
// controls inside the final window size and limits.
class SorvelinEditor : public juce::AudioProcessorEditor
{
public:
    explicit SorvelinEditor(SorvelinProcessor& processeur);
    ~SorvelinEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    juce::GenericAudioProcessorEditor generique;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SorvelinEditor)
};
