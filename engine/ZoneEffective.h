#pragma once

namespace sorvelin
{

// The processed zone the engine really applies for two edges at a sample
// rate: the low edge from 10 Hz up and at most 0.45 × the rate; the high edge
// at least a third of an octave (× 1.26) above the low one and at most the
// rate. A zone narrower than that, or inverted, is widened.
struct ZoneEffective
{
    double bas = 0.0;     // Hz
    double haut = 0.0;    // Hz
    bool elargie = false; // the high edge was pushed up to keep a third of an octave
};

ZoneEffective zoneEffective(float bas, float haut, double frequence);

// Where a zone edge is shown at a sample rate: at most half the rate, above
// which the engine has nothing to act on. Only what is shown stops there; the
// edge keeps its value, which holds in sessions at other rates. A rate of 0
// or less (none yet) shows the edge as it is.
double bordMontre(double hz, double frequence);

} // namespace sorvelin
