#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvelin
{

// Given to the knobs' sliders: the slider handles the mouse and the value,
// the knob draws itself around it.
class SansDessin : public juce::LookAndFeel_V4
{
  public:
    void drawRotarySlider(juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) override {}
};

// One for the whole program.
extern SansDessin sansDessin;

} // namespace sorvelin
