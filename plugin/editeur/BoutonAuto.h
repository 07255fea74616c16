#pragma once

#include "plugin/PluginEditor.h"
#include "plugin/editeur/BoutonPilule.h"

// The Auto button. Ready (idle or after a failure): an accent-gradient pill.
// Working (listening, computing) or applied: a white pill with an accent
// outline, filled from the left with the listening progress.
class SorvelinEditor::BoutonAuto : public sorvelin::BoutonPilule
{
  public:
    BoutonAuto();
    ~BoutonAuto() override;

    void paint(juce::Graphics& g) override;

    juce::String libelle{"AUTO"};
    int etat = 0;             // the controller's state
    float progression = 0.0f; // listening progress, 0 to 1

  private:
    JUCE_DECLARE_NON_COPYABLE(BoutonAuto)
};
