#pragma once

#include "autovox/Classement.h"
#include "autovox/Conclusion.h"
#include "autovox/Zone.h"
#include "quendal/mixauto/Famille.h"

#include <juce_core/juce_core.h>

namespace sorvelin::autovox
{

// "630 Hz", "2 kHz", "2,5 kHz", "13 kHz": kilohertz to a tenth, whole when
// that is what they are.
juce::String texteHz(double hz);

// One decimal, decimal comma: 1.84 → "1,8".
juce::String texteDb(double db);

// The family's short label in the diagnostic; empty for the lead voice, an
// unknown source and a bus.
juce::String nomCourt(quendal::mixauto::Famille f);

// "Voix : Résonances 60 %, Profondeur 115 %, zone 100 Hz – 16 kHz → ~1,8 dB
// retirés sur ce qui ressort (2,5 kHz, 630 Hz)", for a capture at
// `frequence` Hz: the zone is shown up to half that rate at most.
juce::String ligneDiagnostic(const Classement& classement, const Zone& zone, const Conclusion& c, double frequence);

} // namespace sorvelin::autovox
