#pragma once

#include <juce_core/juce_core.h>

namespace sorvelin
{

// True when a saved-state blob may be handed to the framework's XML parser:
// strict UTF-8, no DOCTYPE or other declaration, no processing instruction
// but the one that opens the text, no hexadecimal character reference, and no
// more markup than any state of this plug-in holds. The parser recurses per
// nesting level, expands declared entities, loops for ever on text after a
// processing instruction inside an element and reads past the end of a text
// that ends within a hexadecimal reference, so anything else is refused
// beforehand.
bool etatAdmissible(const void* donnees, int taille);

// True when the parsed state can become the parameter state exactly as
// written: no element repeats an attribute (the parser keeps both, the state
// tree only one, so the live state and its next save would differ), and no
// attribute asks the state tree to decode binary data ("base64:" names,
// whose declared size it allocates whatever the text holds). This plug-in
// writes neither.
bool xmlAdmissible(const juce::XmlElement& xml);

} // namespace sorvelin
