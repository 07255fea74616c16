#pragma once

#include "plugin/PluginEditor.h"

// The Auto status line, under the title: a help text, a message during or
// after a run (grey dot), or the result line (accent dot, bold).
class SorvelinEditor::LigneAuto : public juce::Component, public juce::SettableTooltipClient
{
  public:
    LigneAuto();
    ~LigneAuto() override;

    void paint(juce::Graphics& g) override;

    juce::String texte;
    int etat = 0; // 0 help, 1 message, 2 result applied

  private:
    JUCE_DECLARE_NON_COPYABLE(LigneAuto)
};
