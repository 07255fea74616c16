#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace quendal::autoreglage
{

// Outcome of one analysis: the plain values to set, in application order,
// the diagnostic line to show, or the reason it failed.
struct Resultat
{
    std::vector<std::pair<juce::String, float>> valeurs;
    juce::String texte;
    juce::String erreur;
};

} // namespace quendal::autoreglage
