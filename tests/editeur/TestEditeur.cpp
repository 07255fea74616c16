/*
 * Checks the plugin's window by driving the real editor and processor without a running host:
 * clicks are sent as mouse events, audio is pushed through processBlock, and what shows is read
 * back through a probe or from rendered pixels. Pixel tables and scale values pin the layout,
 * which is also tested alone, without a window. The Auto tests chain two clocks that must be
 * advanced by hand: avancerAuto moves the controller, then timerCallback makes the editor show the
 * new state. A click refreshes the window by itself, so the checks that follow one call no tick.
 */
#include "aides/Attente.h"
#include "aides/Gestes.h"
#include "aides/SondeAuto.h"
#include "editeur/Fenetre.h"
#include "plugin/editeur/Disposition.h"
#include "plugin/editeur/Geometrie.h"
#include "plugin/editeur/Theme.h"
#include "quendal/Texte.h"

#include <gtest/gtest.h>

namespace
{
using quendal::fr;
using Etat = quendal::autoreglage::Auto::Etat;
using R = juce::Rectangle<int>;

// One window size with the rectangles expected at that size, in the window's own coordinates. The
// fields from titre to pied are the horizontal bands of the layout; those from onglets to copier
// are bounds of components placed inside them.
struct Attendu
{
    int largeur, hauteur;
    R titre, ligneAuto, affichage, boutons, bas, pied, onglets, boutonAuto, ligne, retrait, choixAB, copier;
    // Left edges of the knobs, in the order resonances, equilibre, brillance, profondeur. They
    // share the boutons band equally: at 700 wide, 668 / 4 = 167, which gives 16, 183, 350 and
    // 517.
    std::array<int, 4> xMolettes;
    int largeurMolette;
};

// Only the display takes up a change of height in these three sizes. The rest is fixed: 139 pixels
// of margins and bands plus 146 of knobs, so a height of 480 leaves 195, 400 leaves 115 and 900
// leaves 615. The A/B selector and the copy button, 186 wide together with their gap, sit centred
// (257 at 700 wide) unless the toggle is in the way: at 560 the centre would give 187, so they
// start at 254, 8 pixels after the toggle's end at 246.
const Attendu dispositions[] = {
    {700,
     480,
     {16, 16, 668, 40},
     {16, 56, 668, 20},
     {16, 80, 668, 195},
     {16, 275, 668, 146},
     {16, 421, 668, 28},
     {16, 449, 668, 15},
     {488, 21, 196, 30},
     {338, 21, 140, 30},
     {16, 58, 668, 18},
     {16, 421, 230, 28},
     {257, 422, 64, 26},
     {327, 422, 116, 26},
     {16, 183, 350, 517},
     167},
    {560,
     400,
     {16, 16, 528, 40},
     {16, 56, 528, 20},
     {16, 80, 528, 115},
     {16, 195, 528, 146},
     {16, 341, 528, 28},
     {16, 369, 528, 15},
     {348, 21, 196, 30},
     {198, 21, 140, 30},
     {16, 58, 528, 18},
     {16, 341, 230, 28},
     {254, 342, 64, 26},
     {324, 342, 116, 26},
     {16, 148, 280, 412},
     132},
    {1300,
     900,
     {16, 16, 1268, 40},
     {16, 56, 1268, 20},
     {16, 80, 1268, 615},
     {16, 695, 1268, 146},
     {16, 841, 1268, 28},
     {16, 869, 1268, 15},
     {1088, 21, 196, 30},
     {938, 21, 140, 30},
     {16, 58, 1268, 18},
     {16, 841, 230, 28},
     {557, 842, 64, 26},
     {627, 842, 116, 26},
     {16, 333, 650, 967},
     317},
};

// Feeds a sung voice, in blocks of 100 ms, until the Auto capture holds
// `secondes` (or stops listening).
void ecouter(SorvelinProcessor& p, double secondes)
{
    // Static, so the voice is synthesised once and shared by the tests that listen.
    static const auto voix = signaux::voixSynthetique(8 * 48000, 48000.0);
    const SondeAuto a{p.controleurAuto()};
    juce::AudioBuffer<float> b(2, 4800);
    juce::MidiBuffer midi;
    // `secondes` is a total position in the capture, not a duration to add: calling with 2.5 and
    // then 3.2 feeds only 0.7 s more. The arme() test ends the loop when the capture stops before
    // that position.
    while (a.position() < (int) (secondes * 48000.0) && a.arme())
    {
        // The modulo keeps the start at least one block before the end of the voice, so the 4800
        // samples copied below never run past it.
        const auto debut = (size_t) a.position() % (voix.size() - 4800);
        for (int c = 0; c < 2; ++c)
            b.copyFrom(c, 0, voix.data() + debut, 4800);
        p.processBlock(b, midi);
    }
}
} // namespace

TEST_F(Fenetre, dispositionAuxTroisTailles)
{
    for (const auto& a : dispositions)
    {
        SCOPED_TRACE(juce::String(a.largeur) + " x " + juce::String(a.hauteur));
        editeur->setSize(a.largeur, a.hauteur);
        const auto s = sonde();
        EXPECT_EQ(s.zoneTitre(), a.titre);
        EXPECT_EQ(s.zoneLigneAuto(), a.ligneAuto);
        EXPECT_EQ(s.zoneAffichage(), a.affichage);
        EXPECT_EQ(s.zoneBoutons(), a.boutons);
        EXPECT_EQ(s.zoneBas(), a.bas);
        EXPECT_EQ(s.zonePied(), a.pied);
        EXPECT_EQ(s.onglets().getBounds(), a.onglets);
        EXPECT_EQ(s.boutonAuto().getBounds(), a.boutonAuto);
        EXPECT_EQ(s.ligneAuto().getBounds(), a.ligne);
        EXPECT_EQ(s.retrait().getBounds(), a.retrait);
        EXPECT_EQ(s.choixAB().getBounds(), a.choixAB);
        EXPECT_EQ(s.copier().getBounds(), a.copier);
        // The stereo selector in the free strip, flush right: nothing moves
        // for it, and it meets nothing.
        const auto stereo = s.choixStereo().getBounds();
        // The strip is only 15 pixels high, so this bounds the selector's height as well as its
        // place.
        EXPECT_TRUE(a.pied.contains(stereo)) << stereo.toString();
        EXPECT_EQ(stereo.getRight(), a.pied.getRight());
        EXPECT_GT(stereo.getWidth(), 150);
        int i = 0;
        for (auto* b : {&s.resonances(), &s.equilibre(), &s.brillance(), &s.profondeur()})
        {
            // The height is the full 146 here because the three sizes leave at least 256 pixels
            // for knobs and display; smaller heights are covered by the Disposition test.
            EXPECT_EQ(b->getBounds(), R(a.xMolettes[(size_t) i], a.boutons.getY(), a.largeurMolette, 146)) << i;
            ++i;
        }
    }
}

// The display's scales at the default size.
TEST_F(Fenetre, echellesDeLAffichage)
{
    // The display spans x from 16 to 684, and its scale is inset by 8 on both sides: 25 Hz falls
    // at 24 and 20 kHz at 676. Frequencies outside that range are held at the ends, in both
    // directions of the conversion.
    const sorvelin::Geometrie geo(sonde().zoneAffichage());
    EXPECT_FLOAT_EQ(geo.x(25.0), 24.0f);
    EXPECT_FLOAT_EQ(geo.x(10.0), 24.0f);
    EXPECT_FLOAT_EQ(geo.x(20000.0), 676.0f);
    EXPECT_FLOAT_EQ(geo.x(40000.0), 676.0f);
    // The frequency axis is logarithmic: ln(1000 / 25) / ln(20000 / 25) = 0.5518 of the 652
    // pixels, so 1 kHz falls near x = 383.8.
    EXPECT_NEAR(geo.x(1000.0), 24.0f + 652.0f * 0.5518f, 0.05f);
    EXPECT_EQ((int) geo.y0, 169);
    EXPECT_FLOAT_EQ(geo.k, 5.525f);
    // Gains go down the screen at k pixels per dB: 12 x 5.525 = 66.3 below the zero line, which
    // therefore lies at about 169.7 and is cut to 169 in the check above.
    EXPECT_NEAR(geo.y(-12.0f), 236.0f, 1e-3f);
    EXPECT_NEAR(geo.frequence(geo.x(3000.0)), 3000.0f, 0.5f);
    EXPECT_FLOAT_EQ(geo.frequence(0.0f), 25.0f);
    EXPECT_FLOAT_EQ(geo.frequence(2000.0f), 20000.0f);
}

TEST_F(Fenetre, tailleParDefautEtLimites)
{
    EXPECT_EQ(editeur->getBounds(), R(0, 0, 700, 480));
    EXPECT_TRUE(editeur->isResizable());
    auto* limites = editeur->getConstrainer();
    ASSERT_NE(limites, nullptr);
    EXPECT_EQ(limites->getMinimumWidth(), 560);
    EXPECT_EQ(limites->getMinimumHeight(), 400);
    EXPECT_EQ(limites->getMaximumWidth(), 1300);
    EXPECT_EQ(limites->getMaximumHeight(), 900);
    bool coin = false;
    // The resize corner is a plain child of the editor with no accessor used here, so it is looked
    // for by type.
    for (auto* enfant : editeur->getChildren())
        coin = coin || dynamic_cast<juce::ResizableCornerComponent*>(enfant) != nullptr;
    EXPECT_TRUE(coin);

    // A host asking for a size out of the limits gets the nearest allowed.
    struct Cas
    {
        int w, h, attenduW, attenduH;
    };
    for (const auto& c : {Cas{2000, 100, 1300, 400}, Cas{100, 2000, 560, 900}, Cas{0, 0, 560, 400},
                          Cas{-50, 600, 560, 600}, Cas{1299, 401, 1299, 401}})
    {
        editeur->setSize(c.w, c.h);
        EXPECT_EQ(editeur->getWidth(), c.attenduW) << c.w;
        EXPECT_EQ(editeur->getHeight(), c.attenduH) << c.h;
        // The layout must follow the size after limiting, not the one asked for: 2000 x 100 is
        // laid out as 1300 x 400.
        EXPECT_EQ(sonde().zoneAffichage(), sorvelin::disposer(c.attenduW, c.attenduH).affichage);
    }
}

// The layout itself holds for any size, down to nothing.
TEST(Disposition, petitesTaillesSansRectangleNegatif)
{
    for (const auto taille : {juce::Point<int>{0, 0}, {10, 10}, {40, 80}, {200, 150}, {560, 300}, {3000, 3000}})
    {
        const auto d = sorvelin::disposer(taille.x, taille.y);
        for (const auto& r : {d.titre, d.ligneAuto, d.affichage, d.boutons, d.bas, d.pied, d.ligne})
        {
            EXPECT_GE(r.getWidth(), 0);
            EXPECT_GE(r.getHeight(), 0);
        }
        // The bands must stay in order from top to bottom without overlapping, even where some
        // have shrunk to nothing.
        EXPECT_LE(d.affichage.getY(), d.boutons.getY());
        EXPECT_LE(d.boutons.getBottom(), d.bas.getY());
        EXPECT_LE(d.bas.getBottom(), d.pied.getY());
    }
    // Under 256 pixels left for the knobs and the display, the knob row gives way.
    EXPECT_EQ(sorvelin::disposer(700, 139 + 240).boutons.getHeight(), 130);
    // 139 is the height of everything but the knobs and the display. With 240 left the knobs get
    // 130 and the display keeps 110, as at the 256 threshold (256 - 146). With 200 left the knobs
    // stop at 120 rather than drop to 90, and with 100 left they take it all.
    EXPECT_EQ(sorvelin::disposer(700, 139 + 200).boutons.getHeight(), 120);
    EXPECT_EQ(sorvelin::disposer(700, 139 + 100).boutons.getHeight(), 100);
}

// The Auto button and line through a whole run, the controller driven by
// hand: its timer and the audio it hears.
TEST_F(Fenetre, boutonAutoAuFilDUneEcoute)
{
    const auto& a = processeur->controleurAuto();
    const auto s = sonde();
    auto& bouton = s.boutonAuto();
    auto& ligne = s.ligneAuto();
    editeur->timerCallback();
    EXPECT_EQ(SondeEditeur::libelle(bouton), "AUTO");
    EXPECT_EQ(SondeEditeur::texte(ligne),
              fr("Auto : il écoute ta piste 6 secondes et règle le correcteur pour elle (un 2e clic annule)."));
    EXPECT_EQ(SondeEditeur::etat(ligne), 0);
    EXPECT_EQ(ligne.getTooltip(), SondeEditeur::texte(ligne));

    // Taken before the first click, to prove at the end that cancelling brings back the parameter
    // values from before the run.
    const auto avant = aides::valeurs(*processeur);
    bouton.mouseUp(outils::souris(bouton, {70, 15}));
    ASSERT_EQ(a.etape(), Etat::EnEcoute);
    // Listening is armed but nothing has been captured yet, so the label asks for playback instead
    // of counting down.
    EXPECT_EQ(SondeEditeur::libelle(bouton), fr("LANCE LA LECTURE…"));
    EXPECT_EQ(SondeEditeur::etat(bouton), Etat::EnEcoute);
    EXPECT_EQ(SondeEditeur::texte(ligne),
              fr("Auto : lance la lecture d'un passage où la piste joue (il écoute 6 secondes)."));
    EXPECT_EQ(SondeEditeur::etat(ligne), 1);

    // Stops half a second into each counted second, away from the changes of label. For n = 6, 0.5
    // s is heard and 5.5 s remain, shown rounded up as 6 s, with a progress of 0.5 / 6 = 0.083.
    for (int n = 6; n >= 1; --n)
    {
        ecouter(*processeur, 6.5 - n);
        editeur->timerCallback();
        EXPECT_EQ(SondeEditeur::libelle(bouton), fr("ÉCOUTE… ") + juce::String(n) + " s");
        EXPECT_NEAR(SondeEditeur::progression(bouton), (6.5f - (float) n) / 6.0f, 0.02f);
    }
    EXPECT_EQ(SondeEditeur::texte(ligne), fr("Auto : j'écoute ta piste… laisse la lecture tourner."));

    ecouter(*processeur, 6.0);
    editeur->timerCallback();
    EXPECT_EQ(SondeEditeur::libelle(bouton), fr("CALCUL…")); // full, the controller has not looked yet

    // The controller sees it full: computing, and the line says so.
    processeur->avancerAuto();
    ASSERT_EQ(a.etape(), Etat::EnCalcul);
    editeur->timerCallback();
    EXPECT_EQ(SondeEditeur::libelle(bouton), fr("CALCUL…"));
    EXPECT_EQ(SondeEditeur::texte(ligne), fr("Auto : je cherche le bon réglage pour cette piste…"));
    EXPECT_EQ(SondeEditeur::etat(ligne), 1);

    // The result does not come from a call made here, so the state is polled, with a limit, until
    // the settings are applied. The window still needs a tick afterwards to show it.
    ASSERT_TRUE(aides::attendre([&] { return a.etape() == Etat::Applique; }, 30000));
    editeur->timerCallback();
    EXPECT_EQ(SondeEditeur::libelle(bouton), fr("ANNULER L'AUTO"));
    EXPECT_EQ(SondeEditeur::etat(bouton), Etat::Applique);
    EXPECT_EQ(SondeEditeur::texte(ligne), a.vue().message);
    EXPECT_TRUE(SondeEditeur::texte(ligne).startsWith(fr("Voix : Résonances ")));
    EXPECT_EQ(SondeEditeur::etat(ligne), 2);

    // The same button now cancels: a click in the applied state restores the earlier settings and
    // puts the label back at once.
    bouton.mouseUp(outils::souris(bouton, {70, 15}));
    EXPECT_EQ(SondeEditeur::libelle(bouton), "AUTO");
    EXPECT_EQ(SondeEditeur::texte(ligne), fr("Réglages d'avant l'Auto remis."));
    EXPECT_EQ(SondeEditeur::etat(ligne), 1);
    EXPECT_EQ(aides::valeurs(*processeur), avant);
}

TEST(FenetreAuto, arretEtEchec)
{
    // A controller on a clock the test moves.
    double maintenant = 1000.0;
    // The clock lambda holds a reference to `maintenant`, which is declared first so that it
    // outlives the processor. The editor comes after the processor for the same reason.
    SorvelinProcessor::Environnement environnement;
    environnement.horloge = [&] { return maintenant; };
    auto processeur = aides::processeurPret(48000, 2, 512, std::move(environnement));
    SorvelinEditor editeur(*processeur);
    const SondeEditeur s{editeur};
    auto& bouton = s.boutonAuto();
    auto& ligne = s.ligneAuto();

    // A second click while listening stops it.
    bouton.mouseUp(outils::souris(bouton, {70, 15}));
    ecouter(*processeur, 1.0);
    bouton.mouseUp(outils::souris(bouton, {70, 15}));
    EXPECT_EQ(SondeEditeur::libelle(bouton), "AUTO");
    EXPECT_EQ(SondeEditeur::texte(ligne), fr("Auto arrêté."));
    EXPECT_EQ(SondeEditeur::etat(ligne), 1);

    // Nothing heard for 25 s: a failure, and the button is ready again.
    bouton.mouseUp(outils::souris(bouton, {70, 15}));
    // The clock counts in milliseconds, so this goes just past the 25 s limit. No audio is fed
    // after the click, and the failure is only noticed when avancerAuto looks at the clock.
    maintenant += 25001.0;
    processeur->avancerAuto();
    ASSERT_EQ(processeur->controleurAuto().etape(), Etat::Echec);
    editeur.timerCallback();
    EXPECT_EQ(SondeEditeur::libelle(bouton), "AUTO");
    EXPECT_EQ(SondeEditeur::etat(bouton), Etat::Echec);
    EXPECT_EQ(SondeEditeur::texte(ligne), fr("Auto : je n'ai rien entendu : lance la lecture d'un passage où ta "
                                             "piste joue, puis clique sur Auto."));
    EXPECT_EQ(SondeEditeur::etat(ligne), 1);
    EXPECT_EQ(ligne.getTooltip(), SondeEditeur::texte(ligne));
}

// The window may close during a run: the run goes on, and the next window
// shows where it is.
TEST_F(Fenetre, fermeePendantLEcoute)
{
    // The controller belongs to the processor, so this reference stays valid when the editor is
    // destroyed below.
    const auto& a = processeur->controleurAuto();
    sonde().boutonAuto().mouseUp(outils::souris(sonde().boutonAuto(), {70, 15}));
    ecouter(*processeur, 2.5);
    editeur.reset();
    EXPECT_EQ(a.etape(), Etat::EnEcoute);
    ecouter(*processeur, 3.2);

    editeur = std::make_unique<SorvelinEditor>(*processeur);
    // No tick is run: the new window must show the current state as soon as it is built. With 3.2
    // s heard, 2.8 s remain, rounded up to 3.
    EXPECT_EQ(SondeEditeur::libelle(sonde().boutonAuto()), fr("ÉCOUTE… 3 s"));
    EXPECT_EQ(SondeEditeur::etat(sonde().ligneAuto()), 1);
    // A click during listening stops the run, so the test does not end with a capture under way.
    processeur->cliquerAuto();
}

TEST_F(Fenetre, memoiresABEtCopie)
{
    const auto s = sonde();
    EXPECT_EQ(s.choixAB().emplacementMontre(), 0);
    EXPECT_EQ(SondeEditeur::texte(s.copier()), "copier vers B");
    EXPECT_EQ(s.choixAB().getTooltip(), fr("Deux réglages en mémoire : passe de A à B pour les comparer à l'oreille"));
    EXPECT_EQ(s.copier().getTooltip(), fr("Recopie le réglage actuel dans l'autre mémoire"));

    // Copy while A is active: into B.
    aides::regler(*processeur, "resonances", 25);
    s.copier().mouseUp(outils::souris(s.copier(), {50, 13}));
    // The inactive memory must hold exactly the snapshot of the current settings, the changed
    // resonances included.
    EXPECT_EQ(processeur->parametres.state.getProperty("abB").toString(), processeur->instantane());

    // Choosing B through the selector shows B at once.
    s.choixAB().mouseUp(outils::souris(s.choixAB(), {50, 13}));
    EXPECT_EQ(processeur->emplacementAB(), 1);
    EXPECT_EQ(s.choixAB().emplacementMontre(), 1);
    EXPECT_EQ(SondeEditeur::texte(s.copier()), "copier vers A");
}

// A state restored by the host, with memory B active, shows at the next tick.
TEST_F(Fenetre, etatRestaureSuiviEnUnTic)
{
    // A second processor serves only to produce a saved state in which B is the active memory.
    SorvelinProcessor autre;
    autre.choisirAB(1);
    juce::MemoryBlock etat;
    autre.getStateInformation(etat);

    processeur->setStateInformation(etat.getData(), (int) etat.getSize());
    ASSERT_EQ(processeur->emplacementAB(), 1);
    // Restoring changes the processor but not yet the window, which still offers to copy to B; the
    // tick below brings the two together.
    EXPECT_EQ(SondeEditeur::texte(sonde().copier()), "copier vers B");
    editeur->timerCallback();
    EXPECT_EQ(sonde().choixAB().emplacementMontre(), 1);
    EXPECT_EQ(SondeEditeur::texte(sonde().copier()), "copier vers A");
}

// Switching to "Instrument" changes the two help lines and the subtitle at
// once, without waiting for a tick.
TEST_F(Fenetre, ongletsChangentAidesEtSousTitre)
{
    editeur->setSize(1300, 900);
    const auto s = sonde();
    EXPECT_EQ(SondeEditeur::aide(s.resonances()), fr("ce qui siffle, boîte ou pique"));
    EXPECT_EQ(SondeEditeur::aide(s.equilibre()), fr("le timbre général de la voix"));
    EXPECT_EQ(SondeEditeur::aide(s.brillance()), fr("plus sombre ← → plus clair"));
    EXPECT_EQ(SondeEditeur::aide(s.profondeur()), fr("jusqu'à 15 dB de coupe"));
    // The part of the title row where the subtitle is drawn: from x = 178 to 12 pixels before the
    // Auto button, 926 at this width. The wide window makes sure there is room for the text.
    const auto titre = s.zoneTitre().withX(178).withRight(s.boutonAuto().getX() - 12);
    const auto voix = outils::rendre(*editeur).getClippedImage(titre);
    // Light pixels prove that a subtitle is really there; without this, two empty bands could pass
    // the later comparison with the voice image.
    EXPECT_GT(outils::compter(voix, [](juce::Colour c) { return c.getPerceivedBrightness() > 0.5f; }), 20);

    // x = 150 is in the right half of the 196-wide tabs, on "Instrument".
    s.onglets().mouseUp(outils::souris(s.onglets(), {150, 15}));
    EXPECT_FLOAT_EQ(aides::brut(*processeur, "mode"), 1.0f);
    EXPECT_EQ(SondeEditeur::aide(s.resonances()), fr("les fréquences qui sonnent trop"));
    EXPECT_EQ(SondeEditeur::aide(s.equilibre()), fr("le timbre général de l'instrument"));
    const auto instrument = outils::rendre(*editeur).getClippedImage(titre);
    EXPECT_FALSE(outils::memesPixels(voix, instrument));

    // And back, from the host this time.
    aides::regler(*processeur, "mode", 0);
    EXPECT_EQ(SondeEditeur::aide(s.resonances()), fr("ce qui siffle, boîte ou pique"));
    EXPECT_TRUE(outils::memesPixels(outils::rendre(*editeur).getClippedImage(titre), voix));
}

// The subtitle is left out, not cut, when the title row has no room for it.
TEST_F(Fenetre, sousTitreOmisPlutotQueCoupe)
{
    const auto police = sorvelin::police(12.0f, false);
    for (int largeur : {560, 700, 1300})
    {
        editeur->setSize(largeur, 480);
        const auto s = sonde();
        // Works out the room left for the subtitle: 8 pixels at 560 wide, 148 at 700 and 748 at
        // 1300. The font then decides whether the text fits, so the expected outcome is not fixed
        // by width.
        const int gauche = std::min({s.zoneTitre().getX() + 162, s.onglets().getX() - 12, s.boutonAuto().getX() - 12});
        const int place = s.boutonAuto().getX() - 12 - gauche;
        // The clip runs up to the button itself, 12 pixels beyond the subtitle's limit, so text
        // spilling into that gap is counted too.
        const auto image =
            outils::rendre(*editeur).getClippedImage(s.zoneTitre().withX(gauche).withRight(s.boutonAuto().getX()));
        const int clairs = outils::compter(image, [](juce::Colour c) { return c.getPerceivedBrightness() > 0.5f; });
        if ((float) place >= police.getStringWidthFloat(fr("la voix corrigée toute seule")))
        {
            EXPECT_GT(clairs, 20) << largeur;
        }
        else
        {
            EXPECT_EQ(clairs, 0) << largeur;
        }
    }
}

// The desktop going dark or light changes nothing visible.
TEST_F(Fenetre, modeSombreDuBureauSansEffet)
{
    editeur->appliquerTheme(false);
    const auto clair = outils::rendre(*editeur);
    editeur->appliquerTheme(true);
    // The light palette stays current even when dark is asked for. The toggle's text still takes
    // its colour from SOMBRE, whatever the desktop's mode.
    EXPECT_EQ(sorvelin::paletteActuelle, &sorvelin::CLAIR);
    EXPECT_TRUE(outils::memesPixels(outils::rendre(*editeur), clair));

    const auto& retrait = sonde().retrait();
    EXPECT_EQ(retrait.findColour(juce::ToggleButton::textColourId), sorvelin::SOMBRE.texteSecondaire);
    EXPECT_EQ(retrait.findColour(juce::ToggleButton::tickColourId), sorvelin::corail);
    EXPECT_FALSE(retrait.isColourSpecified(juce::ToggleButton::tickDisabledColourId));
    const auto& bulle = sonde().infobulle();
    EXPECT_EQ(bulle.findColour(juce::TooltipWindow::backgroundColourId), sorvelin::CLAIR.bulleFond);
    EXPECT_EQ(bulle.findColour(juce::TooltipWindow::textColourId), sorvelin::CLAIR.bulleTexte);
    EXPECT_EQ(bulle.findColour(juce::TooltipWindow::outlineColourId), sorvelin::CLAIR.bulleContour);
    EXPECT_EQ(retrait.getButtonText(), fr("Écouter ce qui est retiré"));
}

// The toggle writes "retrait" in one gesture.
TEST_F(Fenetre, ecouterCeQuiEstRetire)
{
    // Must exist before the click, since it records the host gestures that follow.
    aides::Gestes gestes(*processeur);
    auto& retrait = const_cast<juce::ToggleButton&>(sonde().retrait());
    retrait.triggerClick();
    // triggerClick only posts a message, so the parameter changes once the message loop has run.
    aides::pomper(50);
    EXPECT_FLOAT_EQ(aides::brut(*processeur, "retrait"), 1.0f);
    EXPECT_EQ(gestes.evenements, aides::Gestes::unParParametre({(int) sorvelin::Parametre::retrait}));
}
