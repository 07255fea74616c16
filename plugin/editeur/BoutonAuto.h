#pragma once

#include "plugin/PluginEditor.h"
#include "plugin/editeur/BoutonPilule.h"

// The Auto button. Ready (idle or after a failure): an accent-gradient pill.
// Working (listening, computing) or applied: a white pill with an accent
// outline, filled from the left with the listening progress.
class SorvelinEditor::BoutonAuto : public sorvelin::BoutonPilule
{
  public:
    explicit BoutonAuto(std::function<void()> surClic);
    ~BoutonAuto() override;

    // What the controller is doing; redrawn only when the label or the state
    // change, or the progress moves enough to show.
    void montrer(juce::String libelle, int etat, float progression);

    void paint(juce::Graphics& g) override;

  private:
    juce::String libelle{"AUTO"};
    int etat = 0;             // the controller's state
    float progression = 0.0f; // listening progress, 0 to 1

    friend struct SondeEditeur;

    JUCE_DECLARE_NON_COPYABLE(BoutonAuto)
};
