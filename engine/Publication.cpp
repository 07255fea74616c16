#include "engine/Publication.h"

#include "engine/ParCase.h"

#include <algorithm>

namespace sorvelin
{

namespace
{
// Where the displayed peak-hold spectrum starts, dB.
constexpr float niveauVide = -120.0f;
// How fast it falls, dB per frame.
constexpr float chuteCrete = 0.28f;
} // namespace

void Publication::preparer(int cases)
{
    const auto nc = (size_t) cases;
    if (courbes.spectre.size() != nc)
    {
        const juce::SpinLock::ScopedLockType garde(verrou);
        courbes.spectre.assign(nc, niveauVide);
        courbes.correction.assign(nc, 0.0f);
        // Room for a second curve, which a frame may then publish without
        // allocating.
        courbes.seconde.clear();
        courbes.seconde.reserve(nc);
    }
}

void Publication::publier(double hzParCase, float correctionMaximale, const float* niveaux,
                          const std::vector<float>& correction)
{
    // The audio thread never waits for the editor: while it copies the
    // record, this frame's publication is skipped (the next one, 11 ms later,
    // carries the curve; the peak-hold falls one step less, 0.28 dB).
    const juce::SpinLock::ScopedTryLockType garde(verrou);
    if (!garde.isLocked())
        return;
    courbes.hzParCase = hzParCase;
    courbes.correctionMaximale = correctionMaximale;
    parCase::retenirCretes(courbes.spectre.data(), niveaux, chuteCrete, courbes.spectre.size());
    std::copy(correction.begin(), correction.end(), courbes.correction.begin());
    courbes.seconde.clear();
    courbes.stereo = ModeStereo::liee;
    courbes.voieMaximale = 0;
}

void Publication::publier(double hzParCase, const float* niveaux, ModeStereo stereo, const std::vector<float>& premiere,
                          float coupePremiere, const std::vector<float>& seconde, float coupeSeconde)
{
    const juce::SpinLock::ScopedTryLockType garde(verrou);
    if (!garde.isLocked())
        return;
    courbes.hzParCase = hzParCase;
    courbes.voieMaximale = coupeSeconde < coupePremiere ? 1 : 0;
    courbes.correctionMaximale = std::min(coupePremiere, coupeSeconde);
    courbes.stereo = stereo;
    parCase::retenirCretes(courbes.spectre.data(), niveaux, chuteCrete, courbes.spectre.size());
    std::copy(premiere.begin(), premiere.end(), courbes.correction.begin());
    // Within the room `preparer` made: no allocation.
    courbes.seconde.assign(seconde.begin(), seconde.end());
}

void Publication::copier(CourbesAffichees& copie) const
{
    const juce::SpinLock::ScopedLockType garde(verrou);
    copie.spectre.assign(courbes.spectre.begin(), courbes.spectre.end());
    copie.correction.assign(courbes.correction.begin(), courbes.correction.end());
    copie.correctionMaximale = courbes.correctionMaximale;
    copie.hzParCase = courbes.hzParCase;
    copie.seconde.assign(courbes.seconde.begin(), courbes.seconde.end());
    copie.stereo = courbes.stereo;
    copie.voieMaximale = courbes.voieMaximale;
}

} // namespace sorvelin
