#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace aides
{

// A processor's saved state, as a host saves it: ours, or an instance the
// framework's host loaded.
inline juce::MemoryBlock sauver(juce::AudioProcessor& p)
{
    juce::MemoryBlock b;
    p.getStateInformation(b);
    return b;
}

} // namespace aides
