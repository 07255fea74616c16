/*
 * Drives the editor's selectors and its pill button by calling their mouse handlers directly, then
 * renders them and compares single pixels with the light palette. The two selectors bound to a
 * parameter are checked in both directions: a release must reach the host as one gesture, and a
 * value set on the processor must show in the component. The A/B selector holds no parameter, so
 * it only reports a request and waits to be told what to show. Clicks are simulated by a release
 * alone, with no press before it.
 */
#include "aides/Gestes.h"
#include "aides/Processeur.h"
#include "editeur/Outils.h"
#include "editeur/Sonde.h"
#include "plugin/editeur/Theme.h"

#include <gtest/gtest.h>

namespace
{
using sorvelin::CLAIR;

const int indexMode = (int) sorvelin::Parametre::mode;

// The two halves' middles, and points just outside, for a selector of w x h.
struct Points
{
    // Must equal the size given to the component, since every point is derived from it.
    int w, h;
    // For 196 x 30 this gives (49, 15), and droite() gives (147, 15), both well away from the
    // boundary at x = 98.
    juce::Point<int> gauche() const { return {w / 4, h / 2}; }
    juce::Point<int> droite() const { return {3 * w / 4, h / 2}; }
    std::vector<juce::Point<int>> dehors() const
    {
        // Right and bottom edges are exclusive: x = w or y = h is already the first pixel outside,
        // just as -1 is on the other sides.
        return {{w, h / 2}, {-1, h / 2}, {w / 4, h}, {3 * w / 4, -1}, {w + 40, h + 40}};
    }
};

// Tests for a red hue rather than an exact colour, whereas unselected and hovered parts are
// compared exactly with palette entries.
bool selectionne(juce::Colour c)
{
    return outils::rouge(c);
}

struct OngletsSeuls : ::testing::Test
{
    OngletsSeuls() : onglets(aides::parametre(processeur, "mode"), [this] { ++changements; })
    {
        onglets.setSize(196, 30);
        // Starts the count from zero after setup, so the tests see only calls caused by their own
        // actions.
        changements = 0;
    }

    // Declared before the selector bound to its parameter, so it is built first and destroyed
    // last.
    SorvelinProcessor processeur;
    int changements = 0;
    SorvelinEditor::Onglets onglets;
    Points points{196, 30};
};
} // namespace

TEST_F(OngletsSeuls, suitLeParametreEtSeDessine)
{
    EXPECT_FALSE(onglets.estInstrument());
    auto image = outils::rendre(onglets);
    outils::sauver(outils::surFond(image), "onglets-voix");
    // x = 10 and x = 186 lie ten pixels from either end of the 196-pixel width, one sample for
    // each half.
    EXPECT_TRUE(selectionne(image.getPixelAt(10, 15)));
    EXPECT_EQ(image.getPixelAt(186, 15), CLAIR.surface);

    // The change comes from the processor, not the mouse, yet the callback must still run exactly
    // once.
    aides::regler(processeur, "mode", 1);
    EXPECT_TRUE(onglets.estInstrument());
    EXPECT_EQ(changements, 1);
    image = outils::rendre(onglets);
    outils::sauver(outils::surFond(image), "onglets-instrument");
    EXPECT_EQ(image.getPixelAt(10, 15), CLAIR.surface);
    EXPECT_TRUE(selectionne(image.getPixelAt(186, 15)));

    // Hovering the other half greys it; leaving clears it.
    onglets.mouseMove(outils::souris(onglets, points.gauche()));
    // The hover index is 0 for the left half, 1 for the right and -1 for none.
    EXPECT_EQ(SondeEditeur::survol(onglets), 0);
    image = outils::rendre(onglets);
    outils::sauver(outils::surFond(image), "onglets-instrument-survol-voix");
    EXPECT_EQ(image.getPixelAt(10, 15), CLAIR.trait);
    onglets.mouseMove(outils::souris(onglets, {98, 15})); // w / 2 belongs to the right half
    EXPECT_EQ(SondeEditeur::survol(onglets), 1);
    onglets.mouseExit(outils::souris(onglets, {200, 15}));
    EXPECT_EQ(SondeEditeur::survol(onglets), -1);
    EXPECT_EQ(outils::rendre(onglets).getPixelAt(10, 15), CLAIR.surface);
}

TEST_F(OngletsSeuls, unRelachementSurLAutreMoitieEstUnGeste)
{
    aides::Gestes gestes(processeur);

    // On the selected half, or outside after pressing inside: nothing.
    onglets.mouseUp(outils::souris(onglets, points.gauche()));
    for (const auto p : points.dehors())
        onglets.mouseUp(outils::souris(onglets, p));
    EXPECT_TRUE(gestes.evenements.empty());
    EXPECT_EQ(changements, 0);

    onglets.mouseUp(outils::souris(onglets, points.droite()));
    EXPECT_EQ(gestes.evenements, aides::Gestes::unParParametre({indexMode}));
    EXPECT_FLOAT_EQ(aides::brut(processeur, "mode"), 1.0f);
    EXPECT_TRUE(onglets.estInstrument());
    EXPECT_EQ(changements, 1);

    // Emptied before each new action, because the recorder accumulates and the comparison is with
    // the whole list.
    gestes.evenements.clear();
    onglets.mouseUp(outils::souris(onglets, points.droite()));
    EXPECT_TRUE(gestes.evenements.empty());
    onglets.mouseUp(outils::souris(onglets, points.gauche()));
    EXPECT_EQ(gestes.evenements, aides::Gestes::unParParametre({indexMode}));
    EXPECT_FALSE(onglets.estInstrument());
}

TEST(ChoixAB, demandeLAutreMemoireSansChangerDeLuiMeme)
{
    std::vector<int> demandes;
    SorvelinEditor::ChoixAB choix([&](int s) { demandes.push_back(s); });
    choix.setSize(64, 26);
    const Points points{64, 26};

    // Slot 0 is shown at first, so a release on the left half asks for nothing.
    choix.mouseUp(outils::souris(choix, points.gauche()));
    for (const auto p : points.dehors())
        choix.mouseUp(outils::souris(choix, p));
    EXPECT_TRUE(demandes.empty());

    choix.mouseUp(outils::souris(choix, points.droite()));
    EXPECT_EQ(demandes, std::vector<int>{1});
    EXPECT_EQ(choix.emplacementMontre(), 0); // the editor says what is shown

    // Showing slot 1 swaps the roles: the right half is now silent and the left asks for 0. The
    // final list {1, 0} also proves that montrer() itself sends no request.
    choix.montrer(1);
    choix.mouseUp(outils::souris(choix, points.droite()));
    choix.mouseUp(outils::souris(choix, points.gauche()));
    EXPECT_EQ(demandes, (std::vector<int>{1, 0}));

    // Without a callback a click is harmless.
    SorvelinEditor::ChoixAB muet({});
    muet.setSize(64, 26);
    muet.mouseUp(outils::souris(muet, points.droite()));

    for (int s : {0, 1})
    {
        choix.montrer(s);
        choix.mouseMove(outils::souris(choix, s == 0 ? points.droite() : points.gauche()));
        const auto image = outils::rendre(choix);
        outils::sauver(outils::surFond(image), "choixAB-" + juce::String(s == 0 ? "A" : "B") + "-survol");
        // 8 and 56 mirror each other in the 64-pixel width. With s = 0 the selected sample is at 8
        // and the hovered one at 56.
        EXPECT_TRUE(selectionne(image.getPixelAt(s == 0 ? 8 : 56, 13)));
        EXPECT_EQ(image.getPixelAt(s == 0 ? 56 : 8, 13), CLAIR.trait);
    }
}

TEST(Pilule, survolEtClic)
{
    int clics = 0;
    SorvelinEditor::Pilule pilule("copier vers B", [&] { ++clics; });
    pilule.setSize(116, 26);

    auto image = outils::rendre(pilule);
    outils::sauver(outils::surFond(image), "pilule");
    EXPECT_EQ(image.getPixelAt(12, 13), CLAIR.surface);
    // x = 58 is the middle of the 116-pixel width and y = 0 the top row, so this samples the
    // outline, not the fill.
    EXPECT_EQ(image.getPixelAt(58, 0), CLAIR.contour);

    pilule.mouseEnter(outils::souris(pilule, {10, 10}));
    image = outils::rendre(pilule);
    outils::sauver(outils::surFond(image), "pilule-survol");
    EXPECT_EQ(image.getPixelAt(12, 13), CLAIR.contour);
    EXPECT_EQ(image.getPixelAt(58, 0), sorvelin::corail);

    // Both releases miss by position, one at x = w and one above the top, although the pill is
    // still in its hovered state.
    pilule.mouseUp(outils::souris(pilule, {116, 13}));
    pilule.mouseUp(outils::souris(pilule, {50, -2}));
    EXPECT_EQ(clics, 0);
    pilule.mouseUp(outils::souris(pilule, {50, 13}));
    EXPECT_EQ(clics, 1);
    pilule.mouseExit(outils::souris(pilule, {300, 13}));
    EXPECT_FALSE(SondeEditeur::survol(pilule));
}

// The stereo selector: three segments read from the parameter's choices; a
// release on another one sets it in one host gesture, the host's changes
// show at once.
TEST(ChoixStereo, troisSegmentsUnGesteChacun)
{
    SorvelinProcessor processeur;
    SorvelinEditor::ChoixStereo choix(aides::parametre(processeur, "stereo"));
    // The width comes from the component itself, and the height of 15 puts the sampled row y = 7
    // in the middle.
    choix.setSize(choix.largeurVoulue(), 15);
    const auto& segments = SondeEditeur::segments(choix);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_LE(segments.back().getRight(), (float) choix.getWidth());
    const auto milieu = [&](int i) { return segments[(size_t) i].getCentre().toInt(); };
    // Inside a segment, short of its text.
    const auto fond = [&](int i) { return (int) segments[(size_t) i].getX() + 5; };

    auto image = outils::rendre(choix);
    outils::sauver(outils::surFond(image), "stereo-liee");
    EXPECT_TRUE(selectionne(image.getPixelAt(fond(0), 7)));
    EXPECT_EQ(image.getPixelAt(fond(1), 7), CLAIR.surface);

    const int indexStereo = (int) sorvelin::Parametre::stereo;
    aides::Gestes gestes(processeur);
    // Segment 0 is already selected, so releasing on it must not open a gesture.
    choix.mouseUp(outils::souris(choix, milieu(0)));
    choix.mouseUp(outils::souris(choix, {choix.getWidth() + 30, 7}));
    EXPECT_TRUE(gestes.evenements.empty());
    // The order matters: starting from 0, each of 2, 1 and 0 differs from the value before it.
    // Beginning with 0 would record no event and fail the comparison.
    for (const int i : {2, 1, 0})
    {
        gestes.evenements.clear();
        choix.mouseUp(outils::souris(choix, milieu(i)));
        EXPECT_EQ(gestes.evenements, aides::Gestes::unParParametre({indexStereo})) << i;
        EXPECT_EQ(aides::brut(processeur, "stereo"), (float) i);
        EXPECT_EQ(choix.choixMontre(), i);
    }

    aides::regler(processeur, "stereo", 1);
    EXPECT_EQ(choix.choixMontre(), 1);
    choix.mouseMove(outils::souris(choix, milieu(2)));
    EXPECT_EQ(SondeEditeur::survol(choix), 2);
    image = outils::rendre(choix);
    outils::sauver(outils::surFond(image), "stereo-milieu-survol-gauche-droite");
    // Hovering segment 2 must leave the selection on 1; the two states are drawn independently.
    EXPECT_TRUE(selectionne(image.getPixelAt(fond(1), 7)));
    EXPECT_EQ(image.getPixelAt(fond(2), 7), CLAIR.trait);
    choix.mouseExit(outils::souris(choix, {-5, 7}));
    EXPECT_EQ(SondeEditeur::survol(choix), -1);
}
