#pragma once

#include <juce_graphics/juce_graphics.h>

// The window's colours and fonts. Panels (display, selectors, pills, the Auto
// button while it works, tooltips) take the current palette, always the
// light one; everything drawn straight on the dark background picture takes
// SOMBRE.
namespace sorvelin
{

// Accents, for the gradients of the logo, the Auto button and the selected
// halves of the selectors.
inline const juce::Colour corail{0xFFFB7185};
inline const juce::Colour orange{0xFFF97316};
inline const juce::Colour corailFonce{0xFFE11D48};
inline const juce::Colour orangeFonce{0xFFEA580C};

struct Palette
{
    juce::Colour fond;            // plain window background (the picture covers it)
    juce::Colour surface;         // fill of panels and controls
    juce::Colour trait;           // borders and grid lines; knob track on the picture
    juce::Colour contour;         // outline of controls, hovered fill
    juce::Colour texte;           // main text
    juce::Colour texteSecondaire; // unselected halves, pills, zone-edge labels
    juce::Colour texteDiscret;    // small labels
    juce::Colour vert;
    juce::Colour rouge;
    juce::Colour logo;        // the wordmark
    juce::Colour courbeDebut; // correction curve gradient, zone edges
    juce::Colour courbeFin;
    juce::Colour ligneZero; // the 0 dB line
    juce::Colour voile;     // over the display outside the processed zone
    juce::Colour bulleFond; // tooltips
    juce::Colour bulleTexte;
    juce::Colour bulleContour;
    juce::Colour grisClair;
};

extern const Palette CLAIR;
// Light on dark; its last four entries are transparent and never read.
extern const Palette SOMBRE;

// What panels are drawn with; set to &CLAIR by the editor.
extern const Palette* paletteActuelle;

// The outline of a control of this size, on the half-pixel so that a
// 1-pixel line falls on whole pixels; pills round it by half its height.
inline juce::Rectangle<float> contourPilule(juce::Rectangle<int> taille)
{
    return {0.5f, 0.5f, (float) std::max(taille.getWidth() - 1, 0), (float) std::max(taille.getHeight() - 1, 0)};
}

// The default sans-serif face at this height, bold or plain. Fonts are kept
// once made, so painting does not build them again.
juce::Font police(float hauteur, bool gras);
// The default monospaced face, style "Regular", at this height.
juce::Font mono(float hauteur, bool gras = false);

} // namespace sorvelin
