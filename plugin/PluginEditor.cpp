#include "plugin/PluginEditor.h"

#include "plugin/PluginProcessor.h"

namespace
{
constexpr int largeurDefaut = 700, hauteurDefaut = 480;
constexpr int largeurMin = 560, hauteurMin = 400;
constexpr int largeurMax = 1300, hauteurMax = 900;
} // namespace

SorvelinEditor::SorvelinEditor(SorvelinProcessor& processeur)
    : juce::AudioProcessorEditor(processeur), generique(processeur)
{
    addAndMakeVisible(generique);
    setResizable(true, true);
    setResizeLimits(largeurMin, hauteurMin, largeurMax, hauteurMax);
    setSize(largeurDefaut, hauteurDefaut);
}

SorvelinEditor::~SorvelinEditor() = default;

void SorvelinEditor::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

void SorvelinEditor::resized()
{
    generique.setBounds(getLocalBounds());
}
