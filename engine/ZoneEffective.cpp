/*
 * Fits a zone's two edges to a sample rate, the low one first because the high one's minimum
 * derives from it.
 */
#include "engine/ZoneEffective.h"

#include <algorithm>

namespace sorvelin
{

namespace
{
constexpr float basMinimal = 10.0f;
constexpr double basMaximalRelatif = 0.45;
constexpr double ecartMinimal = 1.26;
} // namespace

ZoneEffective zoneEffective(float bas, float haut, double frequence)
{
    ZoneEffective z;
    z.bas = bas < basMinimal ? (double) basMinimal : std::min(basMaximalRelatif * frequence, (double) bas);
    // At 48000 Hz, edges 30000 and 20000 become 21600 and 27216; the latter exceeds half the rate,
    // so bordMontre would show 24000.
    z.elargie = haut < ecartMinimal * z.bas;
    z.haut = z.elargie ? ecartMinimal * z.bas : std::min(frequence, (double) haut);
    return z;
}

double bordMontre(double hz, double frequence)
{
    return frequence > 0.0 ? std::min(hz, 0.5 * frequence) : hz;
}

} // namespace sorvelin
