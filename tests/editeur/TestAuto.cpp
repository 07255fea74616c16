#include "editeur/Outils.h"
#include "editeur/Sonde.h"
#include "plugin/editeur/Theme.h"
#include "quendal/Texte.h"
#include "quendal/autoreglage/Auto.h"

#include <gtest/gtest.h>

namespace
{
using Etat = quendal::autoreglage::Auto::Etat;

struct BoutonAutoSeul : ::testing::Test
{
    BoutonAutoSeul() { bouton.setSize(140, 30); }

    juce::Image dans(int etat, float progression = 0.0f, bool survol = false)
    {
        bouton.montrer(libelle, etat, progression);
        SondeEditeur::survoler(bouton, survol);
        return outils::rendre(bouton);
    }

    SorvelinEditor::BoutonAuto bouton{{}};
    juce::String libelle{"AUTO"};
};

// Vertical strokes of the label across the button's middle row, counted as
// runs of white (the label is white on the accent gradient).
int traits(const juce::Image& image)
{
    int n = 0;
    bool dedans = false;
    for (int x = 0; x < image.getWidth(); ++x)
    {
        const bool blanc = image.getPixelAt(x, image.getHeight() / 2).getGreen() > 170;
        n += blanc && !dedans ? 1 : 0;
        dedans = blanc;
    }
    return n;
}

// "I I I ... I" with n strokes.
juce::String barres(int n)
{
    juce::String s("I");
    for (int i = 1; i < n; ++i)
        s << " I";
    return s;
}
} // namespace

TEST_F(BoutonAutoSeul, chaqueEtat)
{
    struct Cas
    {
        int etat;
        float progression;
        const char* nom;
    };
    for (const auto& c : {Cas{Etat::Repos, 0, "auto-repos"}, Cas{Etat::EnEcoute, 0.5f, "auto-ecoute-moitie"},
                          Cas{Etat::EnCalcul, 0, "auto-calcul"}, Cas{Etat::Applique, 0, "auto-applique"},
                          Cas{Etat::Echec, 0, "auto-echec"}})
    {
        outils::sauver(outils::surFond(dans(c.etat, c.progression)), c.nom);
        outils::sauver(outils::surFond(dans(c.etat, c.progression, true)), juce::String(c.nom) + "-survol");
    }

    // Ready: the accent pill, lighter when hovered.
    const auto repos = dans(Etat::Repos);
    EXPECT_TRUE(outils::rouge(repos.getPixelAt(20, 6)));
    EXPECT_GT(dans(Etat::Repos, 0, true).getPixelAt(20, 6).getPerceivedBrightness(),
              repos.getPixelAt(20, 6).getPerceivedBrightness());

    // Listening half way: progress on the left half only, under a white right.
    const auto ecoute = dans(Etat::EnEcoute, 0.5f);
    EXPECT_TRUE(outils::rouge(ecoute.getPixelAt(20, 6)));
    EXPECT_EQ(ecoute.getPixelAt(110, 6), sorvelin::CLAIR.surface);
    // Computing: full; applied: no progress at all.
    EXPECT_TRUE(outils::rouge(dans(Etat::EnCalcul).getPixelAt(110, 6)));
    EXPECT_EQ(dans(Etat::Applique).getPixelAt(110, 6), sorvelin::CLAIR.surface);
    EXPECT_EQ(dans(Etat::Applique, 0, true).getPixelAt(110, 6), sorvelin::CLAIR.contour);
    // Progress beyond its range, or not a number, stays inside the pill.
    EXPECT_TRUE(outils::memesPixels(dans(Etat::EnEcoute, 7.0f), dans(Etat::EnEcoute, 1.0f)));
    EXPECT_TRUE(outils::memesPixels(dans(Etat::EnEcoute, std::nanf("")), dans(Etat::EnEcoute, 0.0f)));
}

// After a failure the button is ready again and looks exactly as at rest.
TEST_F(BoutonAutoSeul, echecCommeRepos)
{
    for (bool survol : {false, true})
        EXPECT_TRUE(outils::memesPixels(dans(Etat::Echec, 0.3f, survol), dans(Etat::Repos, 0.3f, survol)));
}

// A label a little too wide is squeezed (every stroke still there); one far
// too wide is squeezed to 80 % and then cut.
TEST_F(BoutonAutoSeul, libelleCondenseAvantDEtreCoupe)
{
    const auto police = sorvelin::police(12.0f, true);
    const float place = (float) bouton.getWidth() - 20.0f;
    int serre = 1, coupe = 1;
    while (police.getStringWidthFloat(barres(serre + 1)) <= place / 0.85f)
        ++serre;
    coupe = serre;
    while (police.getStringWidthFloat(barres(coupe)) <= place / 0.75f)
        ++coupe;
    ASSERT_GT(police.getStringWidthFloat(barres(serre)), place);

    libelle = barres(serre);
    const auto image = dans(Etat::Repos);
    outils::sauver(outils::surFond(image), "auto-libelle-serre");
    EXPECT_EQ(traits(image), serre);

    libelle = barres(coupe);
    const auto coupee = dans(Etat::Repos);
    outils::sauver(outils::surFond(coupee), "auto-libelle-coupe");
    EXPECT_LT(traits(coupee), coupe);
    EXPECT_GT(traits(coupee), 0);
}

TEST(LigneAuto, rienSansTexteUnPointSelonLEtat)
{
    SorvelinEditor::LigneAuto ligne;
    ligne.setSize(668, 18);
    const juce::Rectangle<int> zonePoint(0, 0, 14, 18);

    for (int etat : {0, 1, 2})
    {
        ligne.montrer({}, etat);
        EXPECT_EQ(outils::compter(outils::rendre(ligne), outils::encre), 0) << etat;

        ligne.montrer(
            quendal::fr("Auto : il écoute ta piste 6 secondes et règle le correcteur pour elle (un 2e clic annule)."),
            etat);
        const auto image = outils::rendre(ligne);
        outils::sauver(outils::surFond(image), "ligne-auto-" + juce::String(etat));
        EXPECT_GT(outils::compter(image, outils::encre), 100) << etat;
        const int point = outils::compter(image, zonePoint, outils::encre);
        if (etat == 0)
        {
            EXPECT_EQ(point, 0);
        }
        else
        {
            EXPECT_GT(point, 10);
        }
        EXPECT_EQ(outils::rouge(image.getPixelAt(7, 9)), etat == 2);
    }
}

// Any text, however long and whatever its script, draws on one line inside
// the line's area, right of the dot's place.
TEST(LigneAuto, texteLongEtNonAscii)
{
    SorvelinEditor::LigneAuto ligne;
    ligne.setSize(300, 18);
    juce::String texte;
    for (int i = 0; i < 400; ++i)
        texte << quendal::fr("Écoute « déjà vu » — 日本語 ✓ ")
              << juce::String::charToString((juce::juce_wchar) 0x1F600);
    for (int etat : {0, 1, 2})
    {
        ligne.montrer(texte, etat);
        const auto image = outils::rendre(ligne);
        if (etat == 0)
        {
            EXPECT_EQ(outils::compter(image, {0, 0, 14, 18}, outils::encre), 0);
        }
        EXPECT_GT(outils::compter(image, outils::encre), 50);
    }
    ligne.setSize(3, 2);
    outils::rendre(ligne);
}
