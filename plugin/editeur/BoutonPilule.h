#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

struct SondeEditeur;

namespace sorvelin
{

// What the two pill buttons (the A/B copy button, the Auto button) share:
// hovered while the pointer is over them, and a click that counts only when
// released inside.
class BoutonPilule : public juce::Component, public juce::SettableTooltipClient
{
  public:
    explicit BoutonPilule(std::function<void()> surClic);

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

  protected:
    bool survol = false;

  private:
    const std::function<void()> surClic;

    friend struct ::SondeEditeur;
};

} // namespace sorvelin
