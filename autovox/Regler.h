#pragma once

#include "autovox/Actuels.h"
#include "autovox/Diagnostic.h"
#include "quendal/autoreglage/Resultat.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace sorvelin::autovox
{

// "Auto": from a capture of the playing track (about six seconds), its rate,
// the host's track name and the two knobs it leaves alone, chooses the mode,
// the processed zone, "resonances" and "profondeur", and writes a French
// diagnostic line; or says why it could not (in `erreur`). Runs for a
// fraction of a second on the caller's thread and keeps nothing between
// calls. When `diagnostic` is not null, the run's account is written there
// (its `courbeComplete` flag is read first).
quendal::autoreglage::Resultat regler(const juce::AudioBuffer<float>& capture, double frequence,
                                      const juce::String& nomPiste, const Actuels& actuels, Diagnostic* diagnostic);

} // namespace sorvelin::autovox
