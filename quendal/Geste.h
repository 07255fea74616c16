#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quendal
{

// Sets a normalised value as one host gesture (begin, value, end), which is
// how every change the plug-in makes by itself reaches the host's automation.
inline void poserEnGeste(juce::AudioProcessorParameter& p, float normalise)
{
    p.beginChangeGesture();
    p.setValueNotifyingHost(normalise);
    p.endChangeGesture();
}

} // namespace quendal
