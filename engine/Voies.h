#pragma once

#include "engine/Allocateurs.h"
#include "engine/Analyse.h"
#include "engine/Courbe.h"
#include "engine/Flux.h"
#include "engine/Reglages.h"

#include <vector>

namespace sorvelin
{

// The two-curve ways of correcting a stereo frame: two signals made of the
// channels, mid and side ((L + R) / 2 and (L - R) / 2) or left and right,
// each with its own analysis and curve; the corrected signals are turned
// back into the channels before the resynthesis. Both transforms are
// linear, so this is done on the spectra: the channels' removed part is then
// the removed part of each signal turned back alike.
class Voies
{
  public:
    // Frames of 2^ordre samples at `frequence`, analysed through `fenetre`;
    // everything starts from zero.
    void preparer(double frequence, int ordre, const std::vector<float>& fenetre);

    // One frame of the two channels' spectra in `mode` (not `liee`): the
    // two signals' analyses and curves.
    void analyser(const SpectresTrame& canaux, ModeStereo mode, const Reglages& reglages);
    // The channels' spectra corrected by the last frame's curves, two of
    // N + 2 floats, for the resynthesis.
    const float* const* corriger(const SpectresTrame& canaux, ModeStereo mode);

    const Analyse& analyse(int v) const { return analyses[v]; }
    const Courbe& courbe(int v) const { return courbes[v]; }

    // The level of the channels' mean fine spectrum, dB by bin: what one
    // analysis of both would have measured, for the display.
    const float* niveauFin(ModeStereo mode);

    // When the engine switches ways, the analyses that take over start from
    // the long-term statistics of those that ran (see `Moteur::trame`).
    // These two hand them over between the linked analysis and curve and
    // the two signals': from the linked ones into both signals', and from
    // both signals' (of `mode`) into the linked ones.
    void reprendre(const Analyse& liee, const Courbe& courbeLiee);
    void rendre(ModeStereo mode, Analyse& liee, Courbe& courbeLiee) const;

  private:
    Analyse analyses[2];
    Courbe courbes[2];
    TableauAligne signaux[2]; // mid and side spectra, N + 2 floats each
    TableauAligne corriges[2];
    const float* sources[2] = {};
    std::vector<float> niveaux;
};

} // namespace sorvelin
