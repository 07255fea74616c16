/*
 * Tracks hovering for derived pills to draw from, repainting at each change, and calls back on a
 * release inside.
 */
#include "plugin/editeur/BoutonPilule.h"

namespace sorvelin
{

BoutonPilule::BoutonPilule(std::function<void()> rappel) : surClic(std::move(rappel))
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void BoutonPilule::mouseEnter(const juce::MouseEvent&)
{
    survol = true;
    repaint();
}

void BoutonPilule::mouseExit(const juce::MouseEvent&)
{
    survol = false;
    repaint();
}

void BoutonPilule::mouseUp(const juce::MouseEvent& e)
{
    // Calling an empty std::function would throw.
    if (getLocalBounds().contains(e.getPosition()) && surClic)
        surClic();
}

} // namespace sorvelin
