#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <vector>

// Tests only.
struct SondeFond;

namespace quendal::decor
{

// A panel that casts a soft shadow on the background; the panel itself is
// painted by its owner. Editor coordinates.
struct Panneau
{
    juce::Rectangle<float> zone;
    float rayon = 0.0f;
};

// A window background: an encoded picture drawn to cover the window, centred
// and cropped, with the panels' shadows on it. The composition is kept at the
// display's physical resolution and made again only for a new size or new
// panels, so a paint is one image blit. A picture that does not decode gives
// a plain dark background instead.
class Fond
{
  public:
    Fond(const void* donnees, std::size_t taille);

    // While one lives, the message thread's backgrounds share their last
    // composition: a background of the same picture, size and panels takes
    // it instead of composing (and blurring) again, as when a batch draws
    // one window picture after another. Message thread.
    class Partage
    {
      public:
        Partage();
        ~Partage();
        Partage(const Partage&) = delete;
        Partage& operator=(const Partage&) = delete;
    };

    // New panels; the composition is made again at the next paint.
    void placer(std::vector<Panneau> panneaux);
    // Paints the whole background of a component of this size.
    void dessiner(juce::Graphics& g, int largeur, int hauteur);

  private:
    const void* donnees;
    std::size_t taille;
    juce::Image image;
    juce::Image cache;
    std::vector<Panneau> panneaux;

    // Tests look at the picture and its composition through this one probe.
    friend struct ::SondeFond;

    void composer(int largeur, int hauteur, float echelle);

    JUCE_DECLARE_NON_COPYABLE(Fond)
};

} // namespace quendal::decor
