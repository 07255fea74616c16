#pragma once

#include "engine/Reglages.h"

#include <juce_core/juce_core.h>

#include <vector>

// Tests only.
struct SondeMoteur;

namespace sorvelin
{

// What the editor draws, rewritten once per frame.
struct CourbesAffichees
{
    std::vector<float> spectre;      // peak-hold fine spectrum, dB
    std::vector<float> correction;   // applied curve, dB (-15..+6)
    float correctionMaximale = 0.0f; // deepest cut, dB (0 when none)
    double hzParCase = 0.0;
    // With two curves (a stereo track split into mid and side, or left and
    // right): `correction` is the first signal's, `seconde` the second's
    // (empty with one curve), and `voieMaximale` says whose cut is the
    // deepest (0 the first, 1 the second).
    std::vector<float> seconde;
    ModeStereo stereo = ModeStereo::liee;
    int voieMaximale = 0;
};

// The display record shared between the audio thread, which publishes into
// it once per frame, and the editor, which copies it; both under one spin
// lock, which the audio thread only ever tries.
class Publication
{
  public:
    // Sized for `cases` bins; the record starts again from the floor only
    // when the bin count changes, and otherwise keeps what it shows.
    void preparer(int cases);

    // One frame: the peak-hold falls one step, then rises to `niveaux`
    // (dB by bin) where they are higher; the curve and its deepest cut are
    // replaced. While the editor holds the record, the frame is skipped.
    void publier(double hzParCase, float correctionMaximale, const float* niveaux,
                 const std::vector<float>& correction);
    // The same with two curves, made in `stereo`; the deepest cut is the
    // deeper of the two.
    void publier(double hzParCase, const float* niveaux, ModeStereo stereo, const std::vector<float>& premiere,
                 float coupePremiere, const std::vector<float>& seconde, float coupeSeconde);

    // Copies the record under its lock, into vectors whose memory is reused
    // when they already have the size.
    void copier(CourbesAffichees& copie) const;

  private:
    mutable juce::SpinLock verrou;
    CourbesAffichees courbes;

    // Tests hold the lock as the editor would.
    friend struct ::SondeMoteur;
};

} // namespace sorvelin
