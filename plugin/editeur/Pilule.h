/*
 * Declares a text button that hands its click callback to a base class and adds a replaceable
 * caption and its own drawing.
 */
#pragma once

#include "plugin/PluginEditor.h"
#include "plugin/editeur/BoutonPilule.h"

// A pill-shaped text button (the A/B copy button).
class SorvelinEditor::Pilule : public sorvelin::BoutonPilule
{
  public:
    Pilule(juce::String texte, std::function<void()> surClic);
    ~Pilule() override;

    void montrer(juce::String texte);

    void paint(juce::Graphics& g) override;

  private:
    juce::String texte;

    friend struct SondeEditeur;

    JUCE_DECLARE_NON_COPYABLE(Pilule)
};
