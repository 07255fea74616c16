#pragma once

#include <juce_core/juce_core.h>

namespace sorvelin
{

// True when a saved-state blob may be handed to the framework's XML parser:
// strict UTF-8, no DOCTYPE or other declaration, and no more markup than any
// state of this plug-in holds. The parser recurses per nesting level and
// expands declared entities, so anything else is refused beforehand.
bool etatAdmissible(const void* donnees, int taille);

// True when the parsed state can become the parameter state exactly as
// written: no element repeats an attribute (the parser keeps both, the state
// tree only one, so the live state and its next save would differ), and no
// attribute asks the state tree to decode binary data ("base64:" names,
// whose declared size it allocates whatever the text holds). This plug-in
// writes neither.
bool xmlAdmissible(const juce::XmlElement& xml);

} // namespace sorvelin
