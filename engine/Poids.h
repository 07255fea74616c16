#pragma once

#include <vector>

namespace sorvelin
{

// The curve's frequency weights and limits, one value per bin, fixed by the
// bin spacing.
struct Poids
{
    std::vector<float> voix;                 // voice mode: resonances and balance alike
    std::vector<float> resonancesInstrument; // instrument mode, resonances
    std::vector<float> equilibreInstrument;  // instrument mode, balance
    std::vector<float> inclinaison;          // the brightness tilt per unit of T
    std::vector<float> limiteVoix;           // the balance's largest boost, dB (voice mode)
    std::vector<float> limiteInstrument;     // the same in instrument mode

    void preparer(int cases, double hzParCase);
    const std::vector<float>& resonances(bool instrument) const { return instrument ? resonancesInstrument : voix; }
    const std::vector<float>& equilibre(bool instrument) const { return instrument ? equilibreInstrument : voix; }
    const std::vector<float>& limite(bool instrument) const { return instrument ? limiteInstrument : limiteVoix; }
};

} // namespace sorvelin
