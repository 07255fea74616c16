#pragma once

#include "plugin/PluginEditor.h"
#include "plugin/editeur/DeuxMoities.h"

#include <functional>

// The A/B memory selector. A release on the other half asks for that memory
// through `surChoix`; what it shows is set by the editor from the processor.
class SorvelinEditor::ChoixAB : public sorvelin::DeuxMoities, public juce::SettableTooltipClient
{
  public:
    explicit ChoixAB(std::function<void(int)> surChoix);
    ~ChoixAB() override;

    // The active memory: 0 for A, 1 for B.
    void montrer(int emplacement);
    int emplacementMontre() const { return emplacement; }

  private:
    int selection() const override { return emplacement; }
    void choisir(int moitie) override;

    const std::function<void(int)> surChoix;
    int emplacement = 0;

    friend struct SondeEditeur;

    JUCE_DECLARE_NON_COPYABLE(ChoixAB)
};
