#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct SondeEditeur;

namespace sorvelin
{

// What the two two-way selectors (mode tabs, A/B memory) share: a white pill
// with two halves, the selected one filled with the strong accent gradient,
// a hovered other half in the border grey; a release on the other half,
// inside the selector, picks it.
class DeuxMoities : public juce::Component
{
  public:
    DeuxMoities(juce::String gauche, juce::String droite, float hauteurPolice);

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

  protected:
    // The half shown as selected: 0 left, 1 right.
    virtual int selection() const = 0;
    // A release on the half that is not selected.
    virtual void choisir(int moitie) = 0;

  private:
    // The half under the pointer: 0 left, 1 right, -1 none.
    int survol = -1;
    const juce::String gauche, droite;
    const float hauteurPolice;

    // The pill and the halves, made again only for another size.
    juce::Rectangle<int> tailleFormes;
    juce::Path corps;
    juce::Path moities[2];
    juce::Rectangle<float> cadres[2];

    friend struct ::SondeEditeur;
};

} // namespace sorvelin
