// The X11 declarations of the framework's window system, in this file alone:
// its symbols, loaded with the library at run time, and its display.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "plugin/autonome/LimitesFenetre.h"

namespace sorvelin
{

#if JUCE_LINUX || JUCE_BSD

void annoncerLimites(juce::Component& fenetre, const juce::ComponentBoundsConstrainer& limites)
{
    auto* pair = fenetre.getPeer();
    auto* systeme = juce::XWindowSystem::getInstanceWithoutCreating();
    if (pair == nullptr || systeme == nullptr || systeme->getDisplay() == nullptr)
        return;

    // In the window's pixels, as the framework gives its own windows' sizes.
    const double facteur = pair->getPlatformScaleFactor();
    const auto pixels = [facteur](int n) { return juce::jmax(1, juce::roundToInt(facteur * n)); };
    const auto bornes = pair->getBounds() * facteur;

    auto& x11 = *juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock verrou;
    XSizeHints* indices = x11.xAllocSizeHints();
    if (indices == nullptr)
        return;
    // The place and size the framework gives with each move, kept.
    indices->flags = USPosition | USSize | PMinSize | PMaxSize;
    indices->x = bornes.getX();
    indices->y = bornes.getY();
    indices->width = bornes.getWidth();
    indices->height = bornes.getHeight();
    indices->min_width = pixels(limites.getMinimumWidth());
    indices->min_height = pixels(limites.getMinimumHeight());
    indices->max_width = pixels(limites.getMaximumWidth());
    indices->max_height = pixels(limites.getMaximumHeight());
    const auto id = (::Window)(juce::pointer_sized_uint) pair->getNativeHandle();
    x11.xSetWMNormalHints(systeme->getDisplay(), id, indices);

    x11.xFlush(systeme->getDisplay());
    x11.xFree(indices);
}

#else

void annoncerLimites(juce::Component&, const juce::ComponentBoundsConstrainer&) {}

#endif

} // namespace sorvelin
