#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvelin
{

// The standalone application speaks French: JUCE's own texts (its audio
// settings, file choosers and alerts) go through the localised strings set
// here; the few its standalone window writes without translation are
// replaced by `franciser`.
void installerTraductions();

// Replaces, in this component and all its children, the English texts that
// JUCE's standalone window writes as they are.
void franciser(juce::Component& racine);

} // namespace sorvelin
