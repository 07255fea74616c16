#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Rendering and mouse helpers for the editor's tests: components are painted
// into images, headless, and mouse events are built by hand.
namespace outils
{

// The component painted into an image of its size (times `echelle`), over
// transparent black.
inline juce::Image rendre(juce::Component& c, float echelle = 1.0f)
{
    return c.createComponentSnapshot(c.getLocalBounds(), true, echelle);
}

// build/artefacts/editeur/<nom>, beside the test program: the pictures the
// tests write, to look at without a host.
inline juce::File artefact(const juce::String& nom)
{
    const auto dossier = juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                             .getParentDirectory()
                             .getChildFile("artefacts")
                             .getChildFile("editeur");
    dossier.createDirectory();
    return dossier.getChildFile(nom);
}

inline void sauver(const juce::Image& image, const juce::String& nom)
{
    const auto fichier = artefact(nom + ".png");
    fichier.deleteFile();
    juce::FileOutputStream flux(fichier);
    juce::PNGImageFormat png;
    if (flux.openedOk())
        png.writeImageToStream(image, flux);
}

// A mouse event at p (in c's coordinates) as the framework would deliver it.
inline juce::MouseEvent souris(juce::Component& c, juce::Point<int> p, int clics = 1,
                               juce::ModifierKeys touches = juce::ModifierKeys::leftButtonModifier)
{
    const auto t = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), touches,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, t, p.toFloat(), t,
                            clics, false);
}

// How many pixels of the area satisfy `test`.
inline int compter(const juce::Image& image, juce::Rectangle<int> zone, const std::function<bool(juce::Colour)>& test)
{
    zone = zone.getIntersection(image.getBounds());
    int n = 0;
    for (int y = zone.getY(); y < zone.getBottom(); ++y)
        for (int x = zone.getX(); x < zone.getRight(); ++x)
            if (test(image.getPixelAt(x, y)))
                ++n;
    return n;
}

inline int compter(const juce::Image& image, const std::function<bool(juce::Colour)>& test)
{
    return compter(image, image.getBounds(), test);
}

inline bool memesPixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

// Anything drawn at all.
inline bool encre(juce::Colour c)
{
    return c.getAlpha() > 0;
}

// The accents and the correction curve: clearly red, whatever the shade.
inline bool rouge(juce::Colour c)
{
    return c.getAlpha() > 100 && c.getRed() > 150 && c.getRed() > c.getGreen() + 60 && c.getRed() > c.getBlue() + 40;
}

// Mean brightness (0 to 1) of an area.
inline float luminosite(const juce::Image& image, juce::Rectangle<int> zone)
{
    zone = zone.getIntersection(image.getBounds());
    double somme = 0.0;
    for (int y = zone.getY(); y < zone.getBottom(); ++y)
        for (int x = zone.getX(); x < zone.getRight(); ++x)
            somme += image.getPixelAt(x, y).getPerceivedBrightness();
    return zone.isEmpty() ? 0.0f : (float) (somme / (zone.getWidth() * zone.getHeight()));
}

} // namespace outils

namespace outils
{

// The image laid on the window's plain dark colour, for looking at it.
inline juce::Image surFond(const juce::Image& image, juce::Colour fond = juce::Colour(0xFF1A1A22))
{
    juce::Image resultat(juce::Image::ARGB, image.getWidth(), image.getHeight(), false);
    juce::Graphics g(resultat);
    g.fillAll(fond);
    g.drawImageAt(image, 0, 0);
    return resultat;
}

} // namespace outils
