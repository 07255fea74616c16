#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace sorvelin
{

// Where everything goes in a window of a given size. Rows from a 16-pixel
// margin inwards: the title row (logo, subtitle, Auto button, tabs), the
// Auto status row, then from the bottom a free strip, the bottom row
// (toggle, A/B, latency) and the knob row; the display takes the rest.
struct Disposition
{
    juce::Rectangle<int> titre, ligneAuto, affichage, boutons, bas, pied;

    juce::Rectangle<int> onglets, boutonAuto, ligne, retrait, choixAB, copier;
    // Resonances, equilibre, brillance, profondeur.
    std::array<juce::Rectangle<int>, 4> molettes;
};

Disposition disposer(int largeur, int hauteur);

// The corner radius of the display's panel (its shadow, its outline).
constexpr float rayonAffichage = 10.0f;

} // namespace sorvelin
