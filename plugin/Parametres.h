#pragma once

#include "plugin/table/TableParametres.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace sorvelin
{

// The processor's parameter layout, in host index order, made from the table.
juce::AudioProcessorValueTreeState::ParameterLayout reglages();

} // namespace sorvelin
