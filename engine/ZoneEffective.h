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

} // namespace sorvelin
