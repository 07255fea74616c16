#pragma once

#include "autovox/Bosse.h"
#include "quendal/mixauto/Famille.h"

#include <juce_core/juce_core.h>

#include <vector>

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

// What the diagnostic line says of a run.
struct Conclusion
{
    bool instrument = false;
    quendal::mixauto::Famille famille = quendal::mixauto::Famille::Inconnue;
    int resonances = 60;
    int profondeur = 100;
    double bas = 20.0, haut = 20000.0;
    std::vector<Bosse> bosses; // treated, highest first
    int immobiles = 0;
    double retrait = 0.0; // dB, of the final trial
};

// "Voix : Résonances 60 %, Profondeur 115 %, zone 100 Hz – 16 kHz → ~1,8 dB
// retirés sur ce qui ressort (2,5 kHz, 630 Hz)".
juce::String ligneDiagnostic(const Conclusion& c);

} // namespace sorvelin::autovox
