#include "aides/Gestes.h"
#include "editeur/Fenetre.h"
#include "plugin/editeur/Geometrie.h"
#include "plugin/editeur/ImageFenetre.h"
#include "plugin/editeur/Theme.h"
#include "quendal/Texte.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using sorvelin::Geometrie;
using sorvelin::Parametre;
const int indexBas = (int) Parametre::bas, indexHaut = (int) Parametre::haut;

// Pixels of the correction curve (red) in an area of the window.
int rouges(const juce::Image& image, juce::Rectangle<int> zone)
{
    return outils::compter(image, zone, outils::rouge);
}

// Hands the display curves, as the window does with the engine's.
void montrer(SorvelinEditor& e, std::vector<float> spectre, std::vector<float> correction, float maximale,
             double hzParCase)
{
    sorvelin::Moteur::Courbes c{std::move(spectre), std::move(correction), maximale, hzParCase};
    SondeEditeur{e}.affichage().montrer(c, 48000.0);
}

struct Glisser : Fenetre
{
    Geometrie geo() const { return Geometrie(sonde().zoneAffichage()); }
    int y() const { return sonde().zoneAffichage().getCentreY(); }
    SorvelinEditor::Affichage& affichage() const { return sonde().affichage(); }

    // A mouse event on the display at a point of the window.
    juce::MouseEvent souris(juce::Point<int> p, int clics = 1) const
    {
        return outils::souris(affichage(), p - affichage().getPosition(), clics);
    }

    // Press at x, drag to `vers`, release.
    void glisser(float depuis, float vers)
    {
        auto& a = affichage();
        a.mouseDown(souris({(int) std::lround(depuis), y()}));
        a.mouseDrag(souris({(int) std::lround(vers), y()}));
        a.mouseUp(souris({(int) std::lround(vers), y()}));
    }
};
} // namespace

// Before the engine has run a frame only the panel and its grids show: no
// curve, no zone, no veil.
TEST_F(Fenetre, instanceNeuveCadreEtGrilleSeulement)
{
    SorvelinProcessor neuf;                   // never prepared: empty curves
    for (auto* p : {&neuf, processeur.get()}) // prepared, no frame yet: no bin spacing
    {
        SorvelinEditor e(*p);
        e.timerCallback();
        const auto image = outils::rendre(e);
        const auto zone = SondeEditeur{e}.zoneAffichage();
        EXPECT_EQ(rouges(image, zone), 0);
        EXPECT_EQ(image.getPixelAt(zone.getX() + 4, zone.getCentreY()), sorvelin::CLAIR.surface); // no veil
        EXPECT_EQ(image.getPixelAt(zone.getX() + 200, zone.getY() + 40), sorvelin::CLAIR.surface);
        const int x1k = (int) Geometrie(zone).x(1000.0);
        EXPECT_EQ(image.getPixelAt(x1k, zone.getY() + 40), sorvelin::CLAIR.trait); // the grid
    }
    outils::sauver(outils::rendre(*editeur), "fenetre-neuve-700x480");
}

// The whole window at the three sizes, after a few seconds of voice: looked
// at loosely, and kept as pictures.
TEST_F(Fenetre, imagesAuxTroisTailles)
{
    jouerVoix(3.0);
    aides::regler(*processeur, "bas", 80);
    aides::regler(*processeur, "haut", 12000);
    for (const auto taille : {juce::Point<int>{560, 400}, {700, 480}, {1300, 900}})
    {
        const auto nom = juce::String(taille.x) + "x" + juce::String(taille.y);
        SCOPED_TRACE(nom);
        editeur->setSize(taille.x, taille.y);
        editeur->timerCallback();
        const auto image = outils::rendre(*editeur);
        outils::sauver(image, "fenetre-" + nom);

        const auto s = sonde();
        const auto zone = s.zoneAffichage();
        const Geometrie geo(zone);
        EXPECT_GT(outils::luminosite(image, zone.reduced(12)), 0.75f);
        const auto pied = s.zonePied();
        EXPECT_LT(outils::luminosite(image, pied.withRight(s.choixStereo().getX())), 0.35f);
        EXPECT_LT(outils::luminosite(image, s.zoneTitre().withWidth(12)), 0.35f);
        // The curve inside the plot, not outside it; between the zone's
        // edges (red too) there is only the curve.
        const auto trace =
            juce::Rectangle<int>((int) geo.x(25.0) - 2, zone.getY(), (int) geo.largeurTrace + 4, zone.getHeight());
        const int entre = (int) geo.x(80.0) + 6, et = (int) geo.x(12000.0) - 6;
        EXPECT_GT(rouges(image, {entre, zone.getY(), et - entre, zone.getHeight()}), 2 * (et - entre));
        EXPECT_EQ(rouges(image, {0, zone.getY(), trace.getX(), zone.getHeight()}), 0);
        EXPECT_EQ(rouges(image, {trace.getRight(), zone.getY(), image.getWidth() - trace.getRight(), zone.getHeight()}),
                  0);
        // The spectrum's silhouette greys the panel above the floor.
        EXPECT_LT(outils::luminosite(image, {(int) geo.x(300.0), (int) geo.yb - 6, 20, 4}), 0.97f);
        // The veil below the zone's low edge.
        EXPECT_NE(image.getPixelAt((int) geo.x(40.0), zone.getY() + 15), sorvelin::CLAIR.surface);
    }
}

// Split into mid and side, a stereo track with a resonance in its side: the
// display draws two curves, the second lighter, at every size, and the
// deepest-cut text names the side's.
TEST_F(Fenetre, deuxCourbesAuxTroisTailles)
{
    aides::regler(*processeur, "stereo", 1);
    const int n = 3 * 48000;
    const auto voix = signaux::voixSynthetique(n, 48000.0);
    const auto bruit = signaux::bruitBlanc(n, 5, 0.1f);
    auto cotes = signaux::resonance(bruit, 2500.0, 24.0, 12.0, 48000.0);
    for (size_t i = 0; i < cotes.size(); ++i)
        cotes[i] -= bruit[i];
    juce::AudioBuffer<float> bloc(2, 512);
    juce::MidiBuffer midi;
    for (int debut = 0; debut + 512 <= n; debut += 512)
    {
        for (int i = 0; i < 512; ++i)
        {
            const auto k = (size_t) (debut + i);
            bloc.setSample(0, i, voix[k] + cotes[k]);
            bloc.setSample(1, i, voix[k] - cotes[k]);
        }
        processeur->processBlock(bloc, midi);
    }

    for (const auto taille : {juce::Point<int>{560, 400}, {700, 480}, {1300, 900}})
    {
        const auto nom = juce::String(taille.x) + "x" + juce::String(taille.y);
        SCOPED_TRACE(nom);
        editeur->setSize(taille.x, taille.y);
        editeur->timerCallback();
        const auto s = sonde();
        auto courbes = s.courbes();
        ASSERT_EQ(courbes.seconde.size(), courbes.correction.size());
        EXPECT_EQ(courbes.voieMaximale, 1) << "la coupe la plus profonde est celle des côtés";
        const auto deux = outils::rendre(*editeur);
        outils::sauver(deux, "fenetre-deux-courbes-" + nom);

        // The same record with one curve: the second curve's pixels, lighter
        // than the first's, and the name after the deepest cut go.
        courbes.seconde.clear();
        s.affichage().montrer(courbes, processeur->frequence());
        const auto une = outils::rendre(*editeur);
        const auto zone = s.zoneAffichage();
        const Geometrie geo(zone);
        int differents = 0, plusClairs = 0;
        for (int y = zone.getY() + 24; y < zone.getBottom() - 4; ++y)
            for (int x = (int) geo.x(1000.0); x < (int) geo.x(6000.0); ++x)
                if (deux.getPixelAt(x, y) != une.getPixelAt(x, y))
                {
                    ++differents;
                    plusClairs += outils::rouge(deux.getPixelAt(x, y)) ? 0 : 1;
                }
        EXPECT_GT(differents, 20);
        EXPECT_GT(plusClairs, differents / 2);
        const juce::Rectangle<int> texte(zone.getRight() - 120, zone.getY() + 10, 110, 12);
        EXPECT_FALSE(outils::memesPixels(deux.getClippedImage(texte), une.getClippedImage(texte)));
        EXPECT_EQ(s.zoneAffichage(), zone);
    }
}

TEST_F(Fenetre, imageDeLaFenetrePourLesOutils)
{
    jouerVoix(1.0);
    const auto image = sorvelin::imageFenetre(*processeur, 1300, 900);
    EXPECT_EQ(image.getBounds(), juce::Rectangle<int>(0, 0, 1300, 900));
    const Geometrie geo({16, 80, 1268, 615});
    EXPECT_GT(rouges(image, {(int) geo.x(30.0), 80, (int) geo.x(18000.0) - (int) geo.x(30.0), 615}), 1000);
    // Out of the window's limits: the nearest size it allows.
    EXPECT_EQ(sorvelin::imageFenetre(*processeur, 4000, 10).getBounds(), juce::Rectangle<int>(0, 0, 1300, 400));
    // The editor has the same look as an open window.
    editeur->timerCallback();
    EXPECT_TRUE(outils::memesPixels(sorvelin::imageFenetre(*processeur, 700, 480), outils::rendre(*editeur)));
}

// Whatever the engine's record holds, the display draws inside its scales.
TEST_F(Fenetre, courbesAberrantesBornees)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const auto zone = sonde().zoneAffichage();
    const Geometrie geo(zone);
    struct Cas
    {
        const char* nom;
        float spectre, correction, maximale;
        double hz;
    };
    for (const auto& c :
         {Cas{"nan", nan, nan, nan, 23.4375}, Cas{"+inf", inf, inf, inf, 23.4375},
          Cas{"-inf", -inf, -inf, -inf, 23.4375}, Cas{"énorme", 1e30f, -1e30f, -1e30f, 23.4375},
          Cas{"pas nan", -20.0f, -6.0f, -6.0f, std::nan("")},
          Cas{"pas infini", -20.0f, -6.0f, -6.0f, std::numeric_limits<double>::infinity()},
          Cas{"pas négatif", -20.0f, -6.0f, -6.0f, -23.4375}, Cas{"pas énorme", -20.0f, -6.0f, -6.0f, 1e30},
          Cas{"pas minuscule", -20.0f, -6.0f, -6.0f, 1e-30}})
    {
        SCOPED_TRACE(c.nom);
        std::vector<float> spectre(1025, -60.0f), correction(1025, 0.0f);
        for (size_t i = 100; i < 200; ++i)
        {
            spectre[i] = c.spectre;
            correction[i] = c.correction;
        }
        montrer(*editeur, spectre, correction, c.maximale, c.hz);
        const auto image = outils::rendre(*editeur);
        // Between the zone's edges (at the ends of the plot), nothing red
        // above +8 dB or below -18 dB.
        const int gauche = (int) geo.x(32.0), droite = (int) geo.x(18000.0);
        const int haut = (int) geo.y(8.0f) - 2, bas = (int) geo.y(-18.0f) + 3;
        EXPECT_EQ(rouges(image, {gauche, zone.getY(), droite - gauche, haut - zone.getY()}), 0);
        EXPECT_EQ(rouges(image, {gauche, bas, droite - gauche, zone.getBottom() - bas}), 0);
    }

    // A few bins of different lengths, and vectors of one or no value.
    montrer(*editeur, std::vector<float>(3, -10.0f), std::vector<float>(1025, -3.0f), -3.0f, 8000.0);
    outils::rendre(*editeur);
    montrer(*editeur, std::vector<float>(1, -10.0f), {}, 0.0f, 23.4);
    outils::rendre(*editeur);
}

// Dragging an edge stops at each of its limits; every drag is one gesture
// on its own parameter.
TEST_F(Glisser, bordsContreChaqueLimite)
{
    struct Cas
    {
        const char* nom;
        float bas, haut;
        int bord;      // 0 low, 1 high
        double versHz; // where the pointer is released
        float attendu;
    };
    const Cas cas[] = {
        {"bas tout à gauche : 25 Hz", 200, 20000, 0, 1.0, 25},
        {"bas vers la droite, haut à 3 kHz : 2 kHz", 200, 3000, 0, 15000, 2000},
        {"bas vers la droite, haut à 20 kHz : 5 kHz", 200, 20000, 0, 15000, 5000},
        {"bas librement", 200, 20000, 0, 400, 400},
        {"haut vers la gauche, bas à 1 kHz : 1,5 kHz", 1000, 20000, 1, 100, 1500},
        {"haut vers la gauche, bas à 20 Hz : 1 kHz", 20, 20000, 1, 100, 1000},
        {"haut tout à droite : 20 kHz", 20, 8000, 1, 1e6, 20000},
        {"haut librement", 20, 20000, 1, 6000, 6000},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        aides::regler(*processeur, "bas", c.bas);
        aides::regler(*processeur, "haut", c.haut);
        const float depuis = geo().x(c.bord == 0 ? c.bas : c.haut) + 3.0f;
        const float vers = c.versHz < 25 ? 0.0f : c.versHz > 20000 ? 2000.0f : geo().x(c.versHz);
        aides::Gestes gestes(*processeur);
        glisser(depuis, vers);
        const char* id = c.bord == 0 ? "bas" : "haut";
        EXPECT_NEAR(aides::brut(*processeur, id), c.attendu, c.attendu * 0.006f);
        EXPECT_FLOAT_EQ(aides::brut(*processeur, c.bord == 0 ? "haut" : "bas"), c.bord == 0 ? c.haut : c.bas);
        EXPECT_EQ(gestes.evenements, aides::Gestes::unParParametre({c.bord == 0 ? indexBas : indexHaut}));
        EXPECT_EQ(sonde().bordActif(), -1);
    }
}

// The nearer edge within 9 pixels is taken, the low one on a tie; further
// away, or off the display, nothing.
TEST_F(Glisser, quelBordEstPris)
{
    jouerVoix(1.0);
    editeur->timerCallback();
    aides::regler(*processeur, "bas", 1000);
    aides::regler(*processeur, "haut", 1100);
    const float xb = geo().x(1000.0), xh = geo().x(1100.0);
    ASSERT_LT(xh - xb, 18.0f);
    auto& a = affichage();
    struct Cas
    {
        juce::Point<int> p;
        int bord;
    };
    const int y = this->y();
    for (const auto& c :
         {Cas{{(int) xb - 2, y}, 0}, Cas{{(int) xh + 2, y}, 1}, Cas{{(int) xh + 9, y}, 1}, Cas{{(int) xh + 11, y}, -1},
          Cas{{(int) xb - 11, y}, -1}, Cas{{(int) xb, sonde().zoneAffichage().getY() - 1}, -1},
          Cas{{(int) xb, sonde().zoneAffichage().getBottom()}, -1}})
    {
        a.mouseMove(souris(c.p));
        EXPECT_EQ(sonde().bordSurvole(), c.bord) << c.p.toString();
        EXPECT_EQ(a.getMouseCursor() == juce::MouseCursor(juce::MouseCursor::LeftRightResizeCursor), c.bord >= 0);
    }

    // Both edges at the same place: the low edge.
    aides::regler(*processeur, "haut", 1000);
    a.mouseMove(souris({(int) xb + 3, y}));
    EXPECT_EQ(sonde().bordSurvole(), 0);
    const auto survole = outils::rendre(*editeur);
    outils::sauver(survole, "fenetre-bord-survole");

    // The pointer on the window's own surface: no edge any more.
    editeur->mouseMove(outils::souris(*editeur, {5, 5}));
    EXPECT_EQ(sonde().bordSurvole(), -1);
}

// A press without a drag, and a double-click, leave no empty gesture; the
// double-click puts the edge back at the end of its range in one gesture.
TEST_F(Glisser, doubleClicRemetLeBord)
{
    aides::regler(*processeur, "bas", 300);
    aides::regler(*processeur, "haut", 5000);
    auto& a = affichage();
    for (const auto& [hz, id, index, defaut] :
         {std::tuple{300.0, "bas", indexBas, 20.0f}, std::tuple{5000.0, "haut", indexHaut, 20000.0f}})
    {
        aides::Gestes gestes(*processeur);
        const juce::Point<int> p((int) geo().x(hz) + 4, y());
        a.mouseDown(souris(p));
        a.mouseUp(souris(p));
        a.mouseDown(souris(p, 2));
        a.mouseUp(souris(p, 2));
        a.mouseDoubleClick(souris(p, 2));
        EXPECT_FLOAT_EQ(aides::brut(*processeur, id), defaut);
        EXPECT_EQ(gestes.evenements, aides::Gestes::unParParametre({index}));
    }

    // Away from both edges a double-click does nothing.
    aides::Gestes gestes(*processeur);
    a.mouseDoubleClick(souris({(int) geo().x(1000.0), y()}, 2));
    EXPECT_TRUE(gestes.evenements.empty());
}

// The window closed in the middle of a drag still ends the host's gesture.
TEST_F(Glisser, fermeePendantUnGlisser)
{
    aides::regler(*processeur, "bas", 200);
    aides::Gestes gestes(*processeur);
    auto& a = affichage();
    a.mouseDown(souris({(int) geo().x(200.0), y()}));
    a.mouseDrag(souris({(int) geo().x(300.0), y()}));
    editeur.reset();
    EXPECT_EQ(gestes.evenements, aides::Gestes::unParParametre({indexBas}));
    EXPECT_NEAR(aides::brut(*processeur, "bas"), 300.0f, 2.0f);
}

// The edges follow "bas" and "haut" whoever changes them.
TEST_F(Glisser, lesBordsSuiventLesParametres)
{
    EXPECT_FLOAT_EQ(sonde().bas(), 20.0f);
    EXPECT_FLOAT_EQ(sonde().haut(), 20000.0f);
    aides::regler(*processeur, "bas", 150);
    aides::regler(*processeur, "haut", 7000);
    EXPECT_FLOAT_EQ(sonde().bas(), 150.0f);
    EXPECT_FLOAT_EQ(sonde().haut(), 7000.0f);
    SorvelinEditor autre(*processeur);
    EXPECT_FLOAT_EQ(SondeEditeur{autre}.bas(), 150.0f);
}

// At 8 kHz the zone is shown up to 4 kHz, where the spectrum ends: its text,
// the high edge's place and where the pointer takes it. The parameters keep
// their values; at 48 kHz the same zone is shown whole.
TEST(AffichageNyquist, zoneMontreeJusquALaMoitieDeLaFrequence)
{
    for (const double frequence : {8000.0, 48000.0})
    {
        SCOPED_TRACE(frequence);
        auto processeur = aides::processeurPret(frequence, 2);
        SorvelinEditor editeur(*processeur);
        const SondeEditeur sonde{editeur};
        const auto bruit = signaux::bruitBlanc((int) frequence, 6);
        juce::AudioBuffer<float> bloc(2, 256);
        juce::MidiBuffer midi;
        for (int debut = 0; debut + 256 <= (int) bruit.size(); debut += 256)
        {
            for (int c = 0; c < 2; ++c)
                bloc.copyFrom(c, 0, bruit.data() + debut, 256);
            processeur->processBlock(bloc, midi);
        }
        editeur.timerCallback();
        ASSERT_FALSE(sonde.courbes().spectre.empty());
        aides::regler(*processeur, "bas", 150);
        aides::regler(*processeur, "haut", 8000);

        const bool coupee = frequence < 16000.0;
        EXPECT_EQ(sonde.texteZone(), quendal::fr(coupee ? "zone traitée 150 Hz – 4,0 kHz · glisse les bords"
                                                        : "zone traitée 150 Hz – 8,0 kHz · glisse les bords"));
        EXPECT_FLOAT_EQ(aides::brut(*processeur, "haut"), 8000.0f);

        const Geometrie geo(sonde.zoneAffichage());
        auto& a = sonde.affichage();
        const int y = sonde.zoneAffichage().getCentreY();
        for (const auto& [hz, pris] : {std::pair{4000.0, coupee}, std::pair{8000.0, !coupee}})
        {
            const juce::Point<int> p((int) geo.x(hz), y);
            a.mouseMove(outils::souris(a, p - a.getPosition()));
            EXPECT_EQ(sonde.bordSurvole(), pris ? 1 : -1) << hz;
        }
        a.mouseMove(outils::souris(a, juce::Point<int>((int) geo.x(1000.0), y) - a.getPosition()));
        outils::sauver(outils::rendre(editeur), coupee ? "fenetre-zone-8khz" : "fenetre-zone-48khz");
    }
}
