#pragma once

#include "quendal/autoreglage/Auto.h"

#include <juce_graphics/juce_graphics.h>

class SorvelinProcessor;

namespace sorvelin
{

// The plug-in window as it looks now for this processor (spectrum,
// correction curve, zone, knobs, A/B and Auto state), at this size or the
// nearest size the window allows; the image has the window's size. With
// `vueAuto`, the Auto button and line show that state rather than the
// processor's own controller (a run made on another processor). Message
// thread, with the framework's GUI initialised.
juce::Image imageFenetre(SorvelinProcessor& p, int largeur, int hauteur,
                         const quendal::autoreglage::Auto::Vue* vueAuto = nullptr);

} // namespace sorvelin
