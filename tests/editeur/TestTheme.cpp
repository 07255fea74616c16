#include "editeur/Outils.h"
#include "plugin/editeur/Logo.h"
#include "plugin/editeur/Theme.h"
#include "quendal/theme/Suivi.h"

#include <gtest/gtest.h>

namespace
{
using sorvelin::Palette;

struct Entree
{
    const char* nom;
    juce::Colour Palette::*champ;
    juce::uint32 clair;
    juce::uint32 sombre;
};

const Entree entrees[] = {
    {"fond", &Palette::fond, 0xFFF4F3F8, 0xFF0A0A0A},
    {"surface", &Palette::surface, 0xFFFFFFFF, 0xFF141414},
    {"trait", &Palette::trait, 0xFFDDDBE6, 0xFF262626},
    {"contour", &Palette::contour, 0xFFCBC8D8, 0xFF333333},
    {"texte", &Palette::texte, 0xFF17151F, 0xFFE8E4DC},
    {"texteSecondaire", &Palette::texteSecondaire, 0xFF4B485E, 0xFFC8C4BC},
    {"texteDiscret", &Palette::texteDiscret, 0xFF6D6A80, 0x8CE8E4DC},
    {"vert", &Palette::vert, 0xFF1D8F50, 0xFF22C55E},
    {"rouge", &Palette::rouge, 0xFFC93A45, 0xFFEF4444},
    {"logo", &Palette::logo, 0xFF17151F, 0xFFFFFFFF},
    {"courbeDebut", &Palette::courbeDebut, 0xFFE11D48, 0xFFFB7185},
    {"courbeFin", &Palette::courbeFin, 0xFFEA580C, 0xFFF97316},
    {"ligneZero", &Palette::ligneZero, 0xFFA8A5BA, 0xFF515151},
    {"voile", &Palette::voile, 0xC7ECEAF2, 0x990A0A0A},
    {"bulleFond", &Palette::bulleFond, 0xFFFFFFFF, 0x00000000},
    {"bulleTexte", &Palette::bulleTexte, 0xFF17151F, 0x00000000},
    {"bulleContour", &Palette::bulleContour, 0xFFC6C3D3, 0x00000000},
    {"grisClair", &Palette::grisClair, 0xFFA8A5BA, 0x00000000},
};
} // namespace

TEST(Theme, palettesEtAccents)
{
    static_assert(sizeof(Palette) == 18 * sizeof(juce::Colour), "18 colours, nothing else");
    for (const auto& e : entrees)
    {
        SCOPED_TRACE(e.nom);
        EXPECT_EQ((sorvelin::CLAIR.*e.champ).getARGB(), e.clair);
        EXPECT_EQ((sorvelin::SOMBRE.*e.champ).getARGB(), e.sombre);
    }
    EXPECT_EQ(sorvelin::corail.getARGB(), 0xFFFB7185u);
    EXPECT_EQ(sorvelin::orange.getARGB(), 0xFFF97316u);
    EXPECT_EQ(sorvelin::corailFonce.getARGB(), 0xFFE11D48u);
    EXPECT_EQ(sorvelin::orangeFonce.getARGB(), 0xFFEA580Cu);
    EXPECT_EQ(sorvelin::paletteActuelle, &sorvelin::CLAIR);
}

TEST(Theme, policesParHauteurEtGraisse)
{
    const auto grasse = sorvelin::police(13.5f, true), maigre = sorvelin::police(13.5f, false);
    EXPECT_FLOAT_EQ(grasse.getHeight(), 13.5f);
    EXPECT_TRUE(grasse.isBold());
    EXPECT_FALSE(maigre.isBold());
    EXPECT_EQ(grasse.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());

    // The monospaced face ignores the flag: every digit is as wide as the next.
    const auto chiffres = sorvelin::mono(11.5f, true);
    EXPECT_FLOAT_EQ(chiffres.getHeight(), 11.5f);
    EXPECT_FALSE(chiffres.isBold());
    EXPECT_EQ(chiffres.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_FLOAT_EQ(chiffres.getStringWidthFloat("1111"), chiffres.getStringWidthFloat("8888"));

    // Asked again, the same font comes back rather than a new one.
    EXPECT_EQ(sorvelin::police(13.5f, true), grasse);
    EXPECT_NE(sorvelin::police(12.0f, true), grasse);
}

// Drawn with h = 15 and its centre at y = 30.5: the capitals span rows 23 to
// 37 exactly (the S overshoots by a quarter of a pixel, under half a pixel's
// ink), the baseline is the bottom of row 37, and the icon is about 26 x 23.
TEST(Logo, nomDeQuinzePixelsCentreSurP)
{
    juce::Image image(juce::Image::ARGB, 240, 60, true);
    {
        juce::Graphics g(image);
        sorvelin::dessinerLogo(g, {10.0f, 30.5f}, 15.0f, juce::Colours::white);
    }
    outils::sauver(image, "logo");

    const float k = 1.5f * 15.0f / 80.0f, v = 15.0f / 750.0f;
    const float origine = 10.0f + 91.0f * k + 0.35f * 15.0f - 2.0f * v;
    auto lignesEncrees = [&](float debut, float fin)
    {
        std::vector<int> lignes;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            int plein = 0;
            for (int x = (int) (origine + debut * v) + 1; x < (int) (origine + fin * v); ++x)
                plein = std::max(plein, (int) image.getPixelAt(x, y).getAlpha());
            if (plein >= 128)
                lignes.push_back(y);
        }
        return lignes;
    };

    const auto s = lignesEncrees(7.0f, 609.0f); // the capital S
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.front(), 23);
    EXPECT_EQ(s.back(), 37);
    EXPECT_EQ((int) s.size(), 15);
    const auto n = lignesEncrees(5150.0f, 5736.0f); // the final n sits on the baseline
    ASSERT_FALSE(n.empty());
    EXPECT_EQ(n.back(), 37);

    // The wordmark is white, the icon red; the icon starts at p.x.
    const auto icone = [&]
    {
        juce::Rectangle<int> r;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < (int) origine; ++x)
                if (outils::rouge(image.getPixelAt(x, y)))
                    r = r.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : r.getUnion({x, y, 1, 1});
        return r;
    }();
    EXPECT_NEAR(icone.getX(), 10, 1);
    EXPECT_NEAR(icone.getWidth(), 26, 1);
    EXPECT_NEAR(icone.getHeight(), 23, 1);
    EXPECT_NEAR(icone.toFloat().getCentreY(), 30.5f, 1.0f);
    EXPECT_NEAR(origine + 5777.0f * v - 10.0f, 146.0f, 1.0f);
}

// Stands in for the desktop: the follower believes it last saw the other
// appearance.
struct SondeSuivi
{
    static void oublier(quendal::theme::Suivi& s) { s.sombre = !s.sombre; }
};

TEST(Suivi, lEtatDuBureauEtLeRappel)
{
    int appels = 0;
    bool recu = !juce::Desktop::getInstance().isDarkModeActive();
    quendal::theme::Suivi suivi(
        [&](bool sombre)
        {
            ++appels;
            recu = sombre;
        });
    EXPECT_EQ(suivi.estSombre(), juce::Desktop::getInstance().isDarkModeActive());

    // Polled while nothing changed: no call.
    suivi.darkModeSettingChanged();
    EXPECT_EQ(appels, 0);

    // A change the follower has not seen yet reaches the callback once.
    SondeSuivi::oublier(suivi);
    suivi.darkModeSettingChanged();
    EXPECT_EQ(appels, 1);
    EXPECT_EQ(recu, juce::Desktop::getInstance().isDarkModeActive());
    suivi.darkModeSettingChanged();
    EXPECT_EQ(appels, 1);
}
