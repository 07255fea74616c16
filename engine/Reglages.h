#pragma once

namespace sorvelin
{

// How the two channels of a stereo frame are corrected, in the order of the
// "stereo" parameter's choices. A mono engine has one way only.
enum class ModeStereo
{
    liee,         // one analysis and one curve for both, from their mean power
    milieuCotes,  // mid (L + R) / 2 and side (L - R) / 2, each its own
    gaucheDroite, // each channel its own
};

// Settings handed to the engine. It reads them once per analysis frame and
// keeps no reference, so callers may build a fresh record for every block.
struct Reglages
{
    float resonances = 60.0f;  // percent of resonance removal
    float equilibre = 50.0f;   // percent of long-term balance correction
    float brillance = 0.0f;    // brightness tilt, percent, negative darkens
    bool retrait = false;      // output what the correction removes
    bool actif = true;         // false: analyse but pass the signal unchanged
    bool instrument = false;   // false: voice mode, true: instrument mode
    float profondeur = 100.0f; // overall depth, percent
    float bas = 20.0f;         // low edge of the processed zone, Hz
    float haut = 20000.0f;     // high edge of the processed zone, Hz
    ModeStereo stereo = ModeStereo::liee;
};

} // namespace sorvelin
