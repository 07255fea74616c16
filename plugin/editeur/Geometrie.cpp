/*
 * Maps frequencies to pixels and back on a logarithmic axis whose scales are fixed once from the
 * display rectangle.
 */
#include "plugin/editeur/Geometrie.h"

#include <cmath>

namespace sorvelin
{

namespace
{
constexpr float margeTrace = 8.0f;
} // namespace

Geometrie::Geometrie(juce::Rectangle<int> a)
    : dx((float) a.getX()), dy((float) a.getY()), dw((float) a.getWidth()), dh((float) a.getHeight()),
      largeurTrace(std::max(dw - 2.0f * margeTrace, 0.0f)), y0(dy + 0.46f * dh), k(0.34f * dh / 12.0f),
      yb(dy + dh - 4.0f)
{
}

float Geometrie::x(double hz) const
{
    // Clamped at both ends; a NaN fails the comparison and lands on the left end.
    const double t = hz >= fMin ? std::log(std::min(hz, fMax) / fMin) / std::log(fMax / fMin) : 0.0;
    return dx + margeTrace + largeurTrace * (float) t;
}

float Geometrie::frequence(float xp) const
{
    const float u = (xp - (dx + margeTrace)) / std::max(largeurTrace, 1.0f);
    // Written as a negation so that a NaN also gives fMin.
    if (!(u >= 0.0f))
        return (float) fMin;
    return (float) (fMin * std::pow(fMax / fMin, std::min((double) u, 1.0)));
}

} // namespace sorvelin
