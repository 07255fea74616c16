#pragma once

#include "quendal/reseau/Membre.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace quendal::reseau
{

// Binds the member to the parameter state: the snapshot it reports and the
// controller's settings, each applied as one host gesture. Before the member
// starts; the member must be destroyed before the state.
void brancher(Membre& membre, juce::AudioProcessorValueTreeState& parametres);

// The snapshot: one object per parameter, in the processor's order, with
// "id", "nom" (40 characters at most), "valeur" (0..1), "brut" (in its
// units), "texte" (with its unit) and "pas".
juce::var releve(const juce::AudioProcessorValueTreeState& parametres);

// Sets a parameter from a normalised value, held to 0..1 (not a number reads
// as 0), as one gesture. An identifier that names no parameter is ignored.
void reglerValeur(juce::AudioProcessorValueTreeState& parametres, const juce::String& id, float valeur);

// Sets a parameter from a value in its own units, held to its range (not a
// number reads as 0), as one gesture.
void reglerBrut(juce::AudioProcessorValueTreeState& parametres, const juce::String& id, float brut);

} // namespace quendal::reseau
