#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

// Voice-like test signals, on the framework's core alone (the LV2 host tests
// use them without the engine).
namespace signaux
{

// Peaking biquad (a narrow resonance of `gainDb` at `hz`).
inline std::vector<float> resonance(const std::vector<float>& x, double hz, double gainDb, double q, double frequence)
{
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w = 2.0 * juce::MathConstants<double>::pi * hz / frequence;
    const double alpha = std::sin(w) / (2.0 * q);
    const double b0 = 1 + alpha * a, b1 = -2 * std::cos(w), b2 = 1 - alpha * a;
    const double a0 = 1 + alpha / a, a1 = -2 * std::cos(w), a2 = 1 - alpha / a;
    std::vector<float> y(x.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double v = (b0 * x[i] + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2) / a0;
        x2 = x1;
        x1 = x[i];
        y2 = y1;
        y1 = v;
        y[i] = (float) v;
    }
    return y;
}

// A sung voice, made up: a glottal sawtooth around `f0` Hz with a 5.5 Hz
// vibrato of ±40 cents and a slow drift, through three formants (600 Hz,
// 1.1 kHz, 3.5 kHz), in syllables of 0.45 s with short breaths of noise
// between them.
inline std::vector<float> voixSynthetique(int n, double frequence, double f0 = 200.0, juce::int64 graine = 1)
{
    const double pi = juce::MathConstants<double>::pi;
    std::vector<float> source((size_t) n);
    juce::Random aleatoire(graine);
    double phase = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double t = i / frequence;
        const double cents = 40.0 * std::sin(2.0 * pi * 5.5 * t) + 150.0 * std::sin(2.0 * pi * 0.3 * t);
        phase += f0 * std::pow(2.0, cents / 1200.0) / frequence;
        phase -= std::floor(phase);
        const double syllabe = std::fmod(t, 0.5);
        const double enveloppe = syllabe < 0.45 ? std::sin(pi * syllabe / 0.45) : 0.0;
        const double souffle = 0.02 * (2.0 * aleatoire.nextFloat() - 1.0);
        source[(size_t) i] = (float) (0.3 * enveloppe * (2.0 * phase - 1.0) + souffle);
    }
    auto x = resonance(source, 600.0, 12.0, 4.0, frequence);
    x = resonance(x, 1100.0, 9.0, 5.0, frequence);
    return resonance(x, 3500.0, 6.0, 6.0, frequence);
}

} // namespace signaux
