#pragma once

#include "autovox/Ecoute.h"
#include "quendal/analyseur/Analyseur.h"
#include "quendal/mixauto/Famille.h"

#include <juce_core/juce_core.h>

namespace sorvelin::autovox
{

// What kind of source the capture is, and what that implies: the mode, the
// "resonances" values the search moves between, and the lowest zone edge.
struct Classement
{
    quendal::mixauto::Famille famille = quendal::mixauto::Famille::Inconnue;
    bool familleConfirmee = false; // the sound agrees with the track name
    bool voixEntendue = false;     // the listening statistics describe a voice
    bool instrument = false;
    int resonancesBase = 45;      // percent
    int resonancesMax = 55;       // percent
    double frequenceBase = 150.0; // Hz, lowest edge of the processed zone
};

// The name decides first; the sound corrects it (a "bass" with no low end)
// or fills it in (a voice on a track with an uninformative name).
Classement classer(const juce::String& nomPiste, const Ecoute& ecoute, const quendal::Analyseur::Bilan& bilan);

// The statistics describe a voice: clearly periodic, voiced half the time or
// more, in the voice range, and its pitch keeps moving.
bool voixDuSon(const Ecoute& ecoute);

// The family the spectrum alone suggests, from the loudness meter's band
// shares.
quendal::mixauto::Famille familleSpectrale(const quendal::Analyseur::Bilan& bilan);

} // namespace sorvelin::autovox
