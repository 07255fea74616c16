#include "editeur/Outils.h"
#include "plugin/editeur/Decorclair.h"
#include "quendal/decor/Fond.h"

#include <gtest/gtest.h>

// The decoded picture and the composition kept for painting.
struct SondeFond
{
    static const juce::Image& image(const quendal::decor::Fond& f) { return f.image; }
    static const juce::Image& cache(const quendal::decor::Fond& f) { return f.cache; }
};

namespace
{
using quendal::decor::Fond;
const juce::Colour secours{0xFF1A1A22};

// Paints `fond` for a component of w x h into an image of (at least) that
// size, at this pixel scale.
juce::Image peindre(Fond& fond, int w, int h, int cadreW = 0, int cadreH = 0, float echelle = 1.0f)
{
    juce::Image image(juce::Image::ARGB, std::max(1, (int) ((float) std::max(w, cadreW) * echelle)),
                      std::max(1, (int) ((float) std::max(h, cadreH) * echelle)), true);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(echelle));
    fond.dessiner(g, w, h);
    return image;
}

// A picture of our own, encoded: red on the left half, blue on the right.
juce::MemoryBlock moitiesRougeBleue(int w, int h)
{
    juce::Image image(juce::Image::RGB, w, h, true);
    juce::Graphics g(image);
    g.fillAll(juce::Colours::red);
    g.setColour(juce::Colours::blue);
    g.fillRect(w / 2, 0, w - w / 2, h);
    juce::MemoryOutputStream flux;
    juce::PNGImageFormat().writeImageToStream(image, flux);
    return flux.getMemoryBlock();
}

// Bytes that no decoder takes for a picture.
const juce::uint8 bruit[] = {0x13, 0x37, 0x00, 0xFF, 0x42, 0x42, 0x10, 0x20, 0x30};
// The framework's image cache knows a picture by its address: a buffer freed
// by one test and reused by the next must not bring the old picture back.
class Decor : public ::testing::Test
{
  protected:
    void SetUp() override { juce::ImageCache::releaseUnusedImages(); }
    void TearDown() override { juce::ImageCache::releaseUnusedImages(); }
};

const juce::uint8 enTeteSeul[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J',  'F',  'I',  'F',  0x00, 0x01,
                                  0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xD9, 0xAA, 0xBB};
} // namespace

TEST_F(Decor, unPixelOuPlusToujoursPeintRienPourUneTailleNulle)
{
    struct Cas
    {
        int w, h;
        bool peint;
    };
    for (const auto& c : {Cas{1, 1, true}, Cas{3, 700, true}, Cas{700, 480, true}, Cas{1300, 900, true},
                          Cas{0, 0, false}, Cas{0, 40, false}, Cas{40, 0, false}, Cas{-5, 40, false}})
    {
        SCOPED_TRACE(juce::String(c.w) + " x " + juce::String(c.h));
        Fond fond(decorclair::donnees, decorclair::taille);
        const auto image = peindre(fond, c.w, c.h, 40, 40);
        const auto zone = juce::Rectangle<int>(0, 0, std::max(c.w, 0), std::max(c.h, 0));
        if (c.peint)
        {
            EXPECT_EQ(outils::compter(image, zone, [](juce::Colour p) { return p.getAlpha() == 255; }),
                      zone.getWidth() * zone.getHeight());
            EXPECT_TRUE(SondeFond::image(fond).isValid());
        }
        else
        {
            EXPECT_EQ(outils::compter(image, outils::encre), 0);
        }
    }
}

TEST_F(Decor, laPhotoEstSombreEtChaude)
{
    Fond fond(decorclair::donnees, decorclair::taille);
    const auto image = peindre(fond, 700, 480);
    outils::sauver(image, "fond-700x480");
    ASSERT_EQ(SondeFond::image(fond).getWidth(), 1400);
    ASSERT_EQ(SondeFond::image(fond).getHeight(), 960);
    EXPECT_LT(outils::luminosite(image, image.getBounds()), 0.35f);
    const auto milieu = image.getPixelAt(350, 120);
    EXPECT_GT(milieu.getRed(), milieu.getBlue() + 20);
}

// The picture covers the window, centred and cropped: a 100 x 50 picture in
// a 50 x 50 window shows its middle 50 x 50, red left, blue right.
TEST_F(Decor, couvreCentreEtRogne)
{
    const auto png = moitiesRougeBleue(100, 50);
    Fond fond(png.getData(), png.getSize());
    const auto image = peindre(fond, 50, 50);
    EXPECT_EQ(image.getPixelAt(5, 25), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(20, 25), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(30, 25), juce::Colours::blue);
    EXPECT_EQ(image.getPixelAt(45, 25), juce::Colours::blue);

    // Taller than the picture: scaled up to the height, the sides cropped.
    const auto haute = peindre(fond, 40, 200);
    EXPECT_EQ(haute.getPixelAt(2, 100), juce::Colours::red);
    EXPECT_EQ(haute.getPixelAt(37, 100), juce::Colours::blue);
}

TEST_F(Decor, photoAbimeeCouleurDeSecoursAvecOmbres)
{
    const auto vraie = juce::MemoryBlock(decorclair::donnees, decorclair::taille);
    struct Cas
    {
        const char* nom;
        const void* donnees;
        size_t taille;
    };
    for (const auto& c : {Cas{"absente", nullptr, 0}, Cas{"vide", vraie.getData(), 0},
                          Cas{"bruit", bruit, sizeof(bruit)}, Cas{"en-tête JPEG seul", enTeteSeul, sizeof(enTeteSeul)}})
    {
        SCOPED_TRACE(c.nom);
        Fond fond(c.donnees, c.taille);
        fond.placer({{{40.0f, 40.0f, 120.0f, 60.0f}, 10.0f}});
        const auto image = peindre(fond, 200, 160);
        EXPECT_FALSE(SondeFond::image(fond).isValid());
        EXPECT_EQ(image.getPixelAt(5, 5), secours);
        EXPECT_EQ(image.getPixelAt(195, 155), secours);
        // The shadow: under the panel's bottom edge, shifted down, darker.
        const auto sousLePanneau = image.getPixelAt(100, 104);
        EXPECT_LT(sousLePanneau.getPerceivedBrightness(), secours.getPerceivedBrightness() - 0.02f);
        EXPECT_EQ(sousLePanneau.getAlpha(), 255);
    }

    // A picture cut short still paints a full, opaque background.
    Fond coupee(vraie.getData(), 3000);
    const auto image = peindre(coupee, 120, 80);
    EXPECT_EQ(outils::compter(image, [](juce::Colour p) { return p.getAlpha() == 255; }), 120 * 80);
}

// The composition is kept until the panels move or the size changes; then
// the shadows are drawn where the panels now are.
TEST_F(Decor, lesOmbresSuiventLesPanneaux)
{
    Fond fond(bruit, sizeof(bruit));
    auto ombre = [](const juce::Image& i, int x, int y) { return i.getPixelAt(x, y) != secours; };

    fond.placer({{{20.0f, 20.0f, 60.0f, 40.0f}, 8.0f}});
    const auto avant = peindre(fond, 300, 200);
    const auto cache = SondeFond::cache(fond);
    EXPECT_TRUE(ombre(avant, 50, 64));
    EXPECT_FALSE(ombre(avant, 200, 144));

    // Painted again at the same size: the same composition, not a new one.
    peindre(fond, 300, 200);
    EXPECT_EQ(SondeFond::cache(fond).getPixelData(), cache.getPixelData());

    fond.placer({{{170.0f, 100.0f, 60.0f, 40.0f}, 8.0f}});
    EXPECT_FALSE(SondeFond::cache(fond).isValid());
    const auto apres = peindre(fond, 300, 200);
    EXPECT_FALSE(ombre(apres, 50, 64));
    EXPECT_TRUE(ombre(apres, 200, 144));

    // A new size makes a new composition too.
    peindre(fond, 320, 200);
    EXPECT_EQ(SondeFond::cache(fond).getWidth(), 320);
}

TEST_F(Decor, cacheALaResolutionPhysique)
{
    Fond fond(decorclair::donnees, decorclair::taille);
    const auto image = peindre(fond, 100, 60, 0, 0, 2.0f);
    EXPECT_EQ(SondeFond::cache(fond).getWidth(), 200);
    EXPECT_EQ(SondeFond::cache(fond).getHeight(), 120);
    EXPECT_EQ(outils::compter(image, [](juce::Colour p) { return p.getAlpha() == 255; }), 200 * 120);
}
