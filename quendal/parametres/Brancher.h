#pragma once

#include "quendal/parametres/Ecrivain.h"
#include "quendal/reseau/Membre.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace quendal::parametres
{

// Binds the member to the parameters: the snapshot it reports, the track
// name its owner holds (`piste`, read on the link's thread) and the
// controller's settings, each written by `ecrivain` as one host gesture.
// Before the member starts; the member must be destroyed before the state
// and the writer.
void brancher(reseau::Membre& membre, Ecrivain& ecrivain, const juce::AudioProcessorValueTreeState& parametres,
              std::function<juce::String()> piste);

// The snapshot: one object per parameter, in the processor's order, with
// "id", "nom" (40 characters at most), "valeur" (0..1), "brut" (in its
// units), "texte" (with its unit) and "pas".
juce::var releve(const juce::AudioProcessorValueTreeState& parametres);

// The controller's "regler", as one gesture: a value in the parameter's
// units held to its range, or a normalised one held to 0..1.
void regler(Ecrivain& ecrivain, const reseau::Regler& reglage);

} // namespace quendal::parametres
