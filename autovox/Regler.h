#pragma once

#include "autovox/Actuels.h"
#include "autovox/Diagnostic.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace sorvelin::autovox
{

// The setting Auto chose for a track.
struct Choix
{
    bool instrument = false;   // the "Instrument" tab rather than "Voix"
    float resonances = 60.0f;  // percent
    float profondeur = 100.0f; // percent
    float bas = 20.0f;         // Hz, low edge of the processed zone
    float haut = 20000.0f;     // Hz, high edge
};

// One run of the analysis: the setting and its diagnostic line, or why there
// is none; and the run's account.
struct Decision
{
    juce::String erreur; // empty when a setting was chosen
    Choix choix;
    juce::String texte; // the diagnostic line
    Diagnostic diagnostic;
};

// "Auto": from a capture of the playing track (about six seconds), its rate,
// the host's track name and the two knobs it leaves alone, chooses the mode,
// the processed zone, "resonances" and "profondeur", and writes a French
// diagnostic line; or says why it could not (in `erreur`). Runs for a
// fraction of a second on the caller's thread and keeps nothing between
// calls. With `courbeComplete`, every strength from -1 to 2 is tried too,
// for a full account.
Decision regler(const juce::AudioBuffer<float>& capture, double frequence, const juce::String& nomPiste,
                const Actuels& actuels, bool courbeComplete = false);

} // namespace sorvelin::autovox
