#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvelin
{

// The logo: the nine-bar icon (a notch cut in a spectrum) in the accent
// gradient, then the wordmark in `couleur`. The icon's left edge is at p.x,
// everything is centred on p.y, and the wordmark's capitals are `hauteur`
// pixels tall.
void dessinerLogo(juce::Graphics& g, juce::Point<float> p, float hauteur, juce::Colour couleur);

} // namespace sorvelin
