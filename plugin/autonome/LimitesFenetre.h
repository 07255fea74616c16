#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvelin
{

// Tells the window manager the smallest and largest sizes of a window on the
// desktop, the frame it draws itself included (the framework tells it only
// for a window under the system's title bar). Then a drag on the window's
// edges, or any request for a size, stops at them. On X11; elsewhere
// nothing. Message thread.
void annoncerLimites(juce::Component& fenetre, const juce::ComponentBoundsConstrainer& limites);

} // namespace sorvelin
