#pragma once

#include "plugin/PluginEditor.h"
#include "plugin/editeur/BoutonPilule.h"

// A pill-shaped text button (the A/B copy button).
class SorvelinEditor::Pilule : public sorvelin::BoutonPilule
{
  public:
    explicit Pilule(juce::String texte);
    ~Pilule() override;

    void paint(juce::Graphics& g) override;

    juce::String texte;

  private:
    JUCE_DECLARE_NON_COPYABLE(Pilule)
};
