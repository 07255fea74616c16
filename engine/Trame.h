#pragma once

namespace sorvelin
{

// The engine's frame and pitch search, which the offline analysis of the
// captured track follows so that both see the track alike.

// Order of the analysis frame at a sample rate: 2^11 samples, doubled above
// 56 kHz and again above 112 kHz, so that a frame always spans 42 to 47 ms.
inline int ordreTrame(double frequence)
{
    return 11 + (frequence > 56000.0 ? 1 : 0) + (frequence > 112000.0 ? 1 : 0);
}

// Range of the pitch search, Hz.
constexpr double fondamentaleMin = 70.0;
constexpr double fondamentaleMax = 1000.0;

} // namespace sorvelin
