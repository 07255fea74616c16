/*
 * Composes a window background into an image at physical resolution and paints by drawing that
 * image. dessiner works out the size in pixels and calls composer when the cached image is missing
 * or has another size; placer drops the cache to force this. composer takes the shared composition
 * if it matches, and otherwise draws the fallback colour, the picture and the shadows, in that
 * order.
 */
#include "quendal/decor/Fond.h"

#include <climits>
#include <cmath>

namespace quendal::decor
{

namespace
{
const juce::Colour couleurSecours{0xFF1A1A22};
const juce::DropShadow ombre{juce::Colours::black.withAlpha((juce::uint8) 0x6B), 20, {0, 6}};

// A side of the composition in physical pixels; 0 when there is nothing to
// draw or the size makes no sense.
int cote(int logique, float echelle)
{
    // Rounded to the nearest pixel: 801 at a scale of 1.25 is 1001.25, so 1001.
    const double c = std::round((double) logique * echelle);
    return c >= 1.0 && c <= (double) INT_MAX ? (int) c : 0;
}
// The last composition, while a `Fond::Partage` lives.
struct Composition
{
    const void* donnees = nullptr;
    int l = 0, h = 0;
    float s = 0.0f;
    std::vector<Panneau> panneaux;
    juce::Image image;

    bool pour(const void* d, int largeur, int hauteur, float echelle, const std::vector<Panneau>& p) const
    {
        // The picture is compared by address, not by content, and the panels must also come in the
        // same order.
        if (d != donnees || largeur != l || hauteur != h || echelle != s || p.size() != panneaux.size())
            return false;
        for (size_t i = 0; i < p.size(); ++i)
            if (p[i].zone != panneaux[i].zone || p[i].rayon != panneaux[i].rayon)
                return false;
        return image.isValid();
    }
};
Composition* partagee = nullptr;
int partages = 0;
} // namespace

Fond::Partage::Partage()
{
    if (partages++ == 0)
        partagee = new Composition();
}

Fond::Partage::~Partage()
{
    if (--partages == 0)
    {
        delete partagee;
        partagee = nullptr;
    }
}

Fond::Fond(const void* d, std::size_t t) : donnees(d), taille(t) {}

void Fond::placer(std::vector<Panneau> p)
{
    panneaux = std::move(p);
    cache = {};
}

void Fond::dessiner(juce::Graphics& g, int largeur, int hauteur)
{
    const float s = std::max(1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const int l = cote(largeur, s), h = cote(hauteur, s);
    if (l < 1 || h < 1)
        return;

    if (!cache.isValid() || cache.getWidth() != l || cache.getHeight() != h)
        composer(l, h, s);

    g.setOpacity(1.0f);
    g.drawImage(cache, {0.0f, 0.0f, (float) largeur, (float) hauteur});
}

void Fond::composer(int l, int h, float s)
{
    if (partagee != nullptr && partagee->pour(donnees, l, h, s, panneaux))
    {
        cache = partagee->image;
        return;
    }
    cache = juce::Image(juce::Image::ARGB, l, h, false);
    // Stored before anything is drawn: juce::Image is a counted reference to its pixels, so the
    // shared entry receives the drawing below as well.
    if (partagee != nullptr)
        *partagee = {donnees, l, h, s, panneaux, cache};
    juce::Graphics g(cache);

    if (!image.isValid() && donnees != nullptr && taille > 0 && taille <= (std::size_t) INT_MAX)
        image = juce::ImageCache::getFromMemory(donnees, (int) taille);

    // Under the picture as well: its resampled edges may let it show.
    g.fillAll(couleurSecours);
    if (image.isValid() && image.getWidth() > 0 && image.getHeight() > 0)
    {
        const float iw = (float) image.getWidth(), ih = (float) image.getHeight();
        // The larger ratio covers both sides. A 1600 × 900 picture on 1000 × 1000 pixels takes
        // max(0.625, 1.111), becomes about 1778 × 1000 and is shifted left by 389 to stay centred.
        const float c = std::max((float) l / iw, (float) h / ih);
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        g.drawImageTransformed(image, juce::AffineTransform::scale(c).translated(((float) l - iw * c) / 2.0f,
                                                                                 ((float) h - ih * c) / 2.0f));
    }

    // Panels are in editor coordinates, unlike the picture above, which was placed in physical
    // pixels; the scale therefore comes only now.
    g.addTransform(juce::AffineTransform::scale(s));
    for (const auto& p : panneaux)
    {
        juce::Path forme;
        forme.addRoundedRectangle(p.zone, p.rayon);
        ombre.drawForPath(g, forme);
    }
}

} // namespace quendal::decor
