#pragma once

#include <juce_core/juce_core.h>

namespace quendal
{

// Every user-facing text is French and written in UTF-8 in the sources;
// juce::String reads a bare char* as ASCII, so such literals go through here.
inline juce::String fr(const char* texteUtf8)
{
    return juce::String::fromUTF8(texteUtf8);
}

} // namespace quendal
