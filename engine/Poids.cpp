#include "engine/Poids.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace sorvelin
{

namespace
{
// Piecewise-linear frequency weights: zero at the bottom, a ramp up to 1,
// 1 through the mids, then a slow fall towards a floor in the top octave.
float poidsVoixA(double f)
{
    if (f < 120.0)
        return 0.0f;
    if (f < 260.0)
        return (float) ((f - 120.0) / 140.0);
    if (f <= 9000.0)
        return 1.0f;
    return (float) std::max(2.0 - f / 9000.0, 0.45);
}

float poidsInstrumentA(double f, double debut, double largeurRampe)
{
    if (f < debut)
        return 0.0f;
    if (f < debut + largeurRampe)
        return (float) ((f - debut) / largeurRampe);
    if (f <= 12000.0)
        return 1.0f;
    return (float) std::max(1.0 - (f - 12000.0) / 20000.0, 0.6);
}
} // namespace

void Poids::preparer(int cases, double hzParCase)
{
    const auto nc = (size_t) cases;
    for (auto* v : {&voix, &resonancesInstrument, &equilibreInstrument, &inclinaison, &limiteVoix, &limiteInstrument})
        v->assign(nc, 0.0f);
    for (size_t k = 0; k < nc; ++k)
    {
        const double f = (double) k * hzParCase;
        voix[k] = poidsVoixA(f);
        resonancesInstrument[k] = poidsInstrumentA(f, 100.0, 100.0);
        equilibreInstrument[k] = poidsInstrumentA(f, 60.0, 60.0);
        // Brightness: a tilt linear in log-frequency from 100 Hz to 10 kHz.
        inclinaison[k] = (float) juce::jlimit(-1.0, 1.0, std::log2(std::max(f, 20.0) / 1000.0) / 3.32);
        // Balance: no boost at the bottom, at most 4 dB (voice below 6 kHz)
        // or 2 dB above.
        limiteVoix[k] = f < 200.0 ? 0.0f : (f > 6000.0 ? 2.0f : 4.0f);
        limiteInstrument[k] = f < 100.0 ? 0.0f : 2.0f;
    }
}

} // namespace sorvelin
