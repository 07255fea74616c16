#pragma once

#include "plugin/PluginEditor.h"
#include "plugin/editeur/DeuxMoities.h"

#include <functional>

// The mode tabs, "Voix" and "Instrument", bound to the "mode" parameter: a
// release on the other half sets it in one host gesture.
class SorvelinEditor::Onglets : public sorvelin::DeuxMoities
{
  public:
    // The two halves read the parameter's two choices.
    Onglets(juce::RangedAudioParameter& parametre, std::function<void()> surChangement);
    ~Onglets() override;

    // The parameter says "Instrument".
    bool estInstrument() const { return instrument; }

  private:
    int selection() const override { return instrument ? 1 : 0; }
    void choisir(int moitie) override;

    bool instrument = false;
    juce::ParameterAttachment attache;
    std::function<void()> surChangement;

    friend struct SondeEditeur;

    JUCE_DECLARE_NON_COPYABLE(Onglets)
};
