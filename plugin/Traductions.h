#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvelin
{

// The standalone application speaks French: JUCE's own texts (its file
// choosers and alerts) go through the localised strings set here; the
// application's window and audio settings write their own.
void installerTraductions();

} // namespace sorvelin
