/*
 * Builds a repeatable test signal: a sawtooth gliding between 140 and 220 Hz, mixed with weak
 * noise, drives a two-pole resonator at 2.5 kHz, and a blend of source and resonance goes to each
 * channel, at 0.9 gain after the first.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

// A voice-like test signal: a gliding sawtooth with a resonance, over noise.
inline std::vector<std::vector<float>> signalVoix(double frequence, int canaux, int n)
{
    juce::Random aleatoire(42);
    std::vector<std::vector<float>> x((size_t) canaux, std::vector<float>((size_t) n));
    double phase = 0.0, y1 = 0.0, y2 = 0.0;
    const double w = 2.0 * juce::MathConstants<double>::pi * 2500.0 / frequence;
    const double rayon = 0.995;
    for (int i = 0; i < n; ++i)
    {
        const double f0 = 180.0 + 40.0 * std::sin(2.0 * juce::MathConstants<double>::pi * 0.3 * i / frequence);
        phase += f0 / frequence;
        phase -= std::floor(phase);
        const double source = 0.2 * (2.0 * phase - 1.0) + 0.02 * (2.0 * aleatoire.nextDouble() - 1.0);
        // The pole radius, 0.995, must stay under 1 for the ringing to die away.
        const double y = source + 2.0 * rayon * std::cos(w) * y1 - rayon * rayon * y2;
        y2 = y1;
        y1 = y;
        for (int c = 0; c < canaux; ++c)
            x[(size_t) c][(size_t) i] = (float) (0.5 * source + 0.01 * y) * (c == 0 ? 1.0f : 0.9f);
    }
    return x;
}
