#pragma once

#include "plugin/PluginEditor.h"

// The Auto status line, under the title: a help text, a message during or
// after a run (grey dot), or the result line (accent dot, bold).
class SorvelinEditor::LigneAuto : public juce::Component, public juce::SettableTooltipClient
{
  public:
    LigneAuto();
    ~LigneAuto() override;

    // The text and its kind (0 help, 1 message, 2 result applied), also as
    // the tooltip; redrawn only when either changes.
    void montrer(juce::String texte, int etat);

    void paint(juce::Graphics& g) override;

  private:
    juce::String texte;
    int etat = 0;

    friend struct SondeEditeur;

    JUCE_DECLARE_NON_COPYABLE(LigneAuto)
};
