/*
 * Builds the window's controls around the processor, lays them out and keeps them current. The
 * constructor creates them all before it sets a size, since resized() uses them without a null
 * test. Afterwards a timer pulls the A/B memory, the Auto state and the curves from the processor,
 * and the maj methods pass them to the controls. Clicks on A/B and Auto go the other way, through
 * callbacks that call the processor and then refresh at once. resized() also stores the zones from
 * which paint() decides what to draw.
 */
#include "plugin/PluginEditor.h"

#include "plugin/Parametres.h"
#include "plugin/PluginProcessor.h"
#include "plugin/editeur/Affichage.h"
#include "plugin/editeur/Bouton.h"
#include "plugin/editeur/BoutonAuto.h"
#include "plugin/editeur/ChoixAB.h"
#include "plugin/editeur/ChoixStereo.h"
#include "plugin/editeur/Decorclair.h"
#include "plugin/editeur/Disposition.h"
#include "plugin/editeur/LigneAuto.h"
#include "plugin/editeur/Logo.h"
#include "plugin/editeur/Onglets.h"
#include "plugin/editeur/Pilule.h"
#include "plugin/editeur/Theme.h"
#include "quendal/Texte.h"
#include "quendal/decor/Fond.h"

#include <cmath>

namespace
{
using quendal::fr;
using Etat = quendal::autoreglage::Auto::Etat;
using sorvelin::Parametre;

constexpr int largeurDefaut = 700, hauteurDefaut = 480;
constexpr int largeurMin = 560, hauteurMin = 400;
constexpr int largeurMax = 1300, hauteurMax = 900;
constexpr int periodeMs = 66;
// Ticks between two polls of the desktop's appearance: about a second.
constexpr int ticksParSondage = 14;
constexpr int delaiBulleMs = 500;
constexpr float hauteurLogo = 15.0f, ecartSousTitre = 162.0f, margeSousTitre = 12.0f;

const char* const aideResonancesVoix = "ce qui siffle, boîte ou pique";
const char* const aideResonancesInstrument = "les fréquences qui sonnent trop";
const char* const aideEquilibreVoix = "le timbre général de la voix";
const char* const aideEquilibreInstrument = "le timbre général de l'instrument";

// How long Auto listens, as the texts say it: "6 secondes".
juce::String dureeEcoute()
{
    return juce::String((int) std::lround(quendal::autoreglage::secondesCapture)) + " secondes";
}

// A parameter's display name, as the table writes it.
juce::String nomDe(Parametre quoi)
{
    return fr(sorvelin::description(quoi).nom);
}
} // namespace

// appliquerTheme() touches ecouteRetrait, apparence and infobulle. All three are declared before
// suivi, so they are built before it and destroyed after it, and its callback finds them alive.
SorvelinEditor::SorvelinEditor(SorvelinProcessor& p)
    : juce::AudioProcessorEditor(p), processeur(p), ecouteRetrait(nomDe(Parametre::retrait)),
      infobulle(this, delaiBulleMs), suivi([this](bool sombre) { appliquerTheme(sombre); })
{
    auto& etat = processeur.parametres;
    // getParameter() gives null for an unknown id, so this dereference, like those for the mode
    // and the stereo below, relies on the layout holding that id.
    auto& parametreRetrait = *etat.getParameter(sorvelin::id(Parametre::retrait));
    attacheRetrait =
        std::make_unique<juce::ButtonParameterAttachment>(parametreRetrait, ecouteRetrait, etat.undoManager);

    sorvelin::paletteActuelle = &sorvelin::CLAIR;
    arrierePlan = std::make_unique<quendal::decor::Fond>(decorclair::donnees, decorclair::taille);

    // Below everything else, as the window's own surface was.
    affichage = std::make_unique<Affichage>(etat, processeur.ecrivain());
    addAndMakeVisible(*affichage, 0);

    // The returned pointer is the knob's only owner: the window's child list holds a plain
    // pointer, so the result must be kept in a member.
    auto bouton = [&](Parametre quoi, const char* aide, bool centre)
    {
        auto b = std::make_unique<Bouton>(etat, sorvelin::id(quoi), nomDe(quoi), fr(aide), centre);
        addAndMakeVisible(*b);
        return b;
    };
    // The voice texts only fill the knobs until majMode() runs below and picks those of the
    // current mode.
    boutonResonances = bouton(Parametre::resonances, aideResonancesVoix, false);
    boutonEquilibre = bouton(Parametre::equilibre, aideEquilibreVoix, false);
    boutonBrillance = bouton(Parametre::brillance, "plus sombre ← → plus clair", true);
    boutonProfondeur = bouton(Parametre::profondeur, "jusqu'à 15 dB de coupe", false);

    choixAB = std::make_unique<ChoixAB>(
        [this](int s)
        {
            // The processor changes first, because majAB() reads the active memory back from it;
            // the direct call saves waiting for the next tick.
            processeur.choisirAB(s);
            majAB();
        });
    choixAB->setTooltip(fr("Deux réglages en mémoire : passe de A à B pour les comparer à l'oreille"));
    addAndMakeVisible(*choixAB);

    copier = std::make_unique<Pilule>(fr("copier vers B"), [this] { processeur.copierAB(); });
    copier->setTooltip(fr("Recopie le réglage actuel dans l'autre mémoire"));
    addAndMakeVisible(*copier);
    majAB();

    addAndMakeVisible(ecouteRetrait);

    // Comes after the knobs, whose help texts majMode() rewrites. Should the tabs call back while
    // still being constructed, onglets is null and majMode() falls back to the voice texts; the
    // call after the assignment then shows the real mode.
    onglets = std::make_unique<Onglets>(*etat.getParameter(sorvelin::id(Parametre::mode)), [this] { majMode(); });
    addAndMakeVisible(*onglets);
    majMode();

    boutonAuto = std::make_unique<BoutonAuto>(
        [this]
        {
            processeur.cliquerAuto();
            majAuto();
        });
    boutonAuto->setTooltip(fr("Auto : lance la lecture et clique. Il écoute ta piste ") + dureeEcoute() +
                           fr(", puis règle les boutons d'après le son. Clique encore pour revenir aux réglages "
                              "d'avant."));
    addAndMakeVisible(*boutonAuto);

    ligneAuto = std::make_unique<LigneAuto>();
    addAndMakeVisible(*ligneAuto);
    majAuto();

    choixStereo = std::make_unique<ChoixStereo>(*etat.getParameter(sorvelin::id(Parametre::stereo)));
    choixStereo->setTooltip(fr("Stéréo : une courbe pour les deux canaux, une pour le milieu et une pour les côtés, "
                               "ou une par canal. Sans effet sur une piste mono."));
    addAndMakeVisible(*choixStereo);

    setResizable(true, true);
    setResizeLimits(largeurMin, hauteurMin, largeurMax, hauteurMax);
    setSize(largeurDefaut, hauteurDefaut);

    infobulle.setLookAndFeel(&apparence);
    appliquerTheme(suivi.estSombre());
    startTimer(periodeMs);
}

// Members are destroyed before the Timer base, so the ticks, which use the controls, are stopped
// first. The tooltip window points at apparence without owning it, so that link is cut before
// either goes.
SorvelinEditor::~SorvelinEditor()
{
    stopTimer();
    infobulle.setLookAndFeel(nullptr);
}

void SorvelinEditor::resized()
{
    // A host may ask for any size: the window takes the nearest it allows.
    const int l = juce::jlimit(largeurMin, largeurMax, getWidth());
    const int h = juce::jlimit(hauteurMin, hauteurMax, getHeight());
    if (l != getWidth() || h != getHeight())
    {
        // setSize() calls resized() again, and that inner call does the layout, hence the return.
        // A request for 500 x 1000 becomes 560 x 900, which the second pass leaves unchanged, so
        // the recursion ends there.
        setSize(l, h);
        return;
    }

    const auto d = sorvelin::disposer(getWidth(), getHeight());
    zoneTitre = d.titre;
    zoneLigneAuto = d.ligneAuto;
    zoneAffichage = d.affichage;
    zoneBoutons = d.boutons;
    zoneBas = d.bas;
    zonePied = d.pied;

    onglets->setBounds(d.onglets);
    boutonAuto->setBounds(d.boutonAuto);
    ligneAuto->setBounds(d.ligne);
    boutonResonances->setBounds(d.molettes[0]);
    boutonEquilibre->setBounds(d.molettes[1]);
    boutonBrillance->setBounds(d.molettes[2]);
    boutonProfondeur->setBounds(d.molettes[3]);
    ecouteRetrait.setBounds(d.retrait);
    choixAB->setBounds(d.choixAB);
    copier->setBounds(d.copier);
    affichage->placer(d.affichage);
    // In the free strip under the bottom row, flush right: nothing else moves.
    const int largeurStereo = std::min(choixStereo->largeurVoulue(), d.pied.getWidth());
    // Trimming the left by the unused width keeps the right edge fixed: in a strip 600 wide, a
    // selector wanting 220 loses 380 on the left.
    choixStereo->setBounds(d.pied.withTrimmedLeft(d.pied.getWidth() - largeurStereo));

    // A radius of half the height makes the ends half circles: 24 high gives 12.
    auto pilule = [](juce::Rectangle<int> r) {
        return quendal::decor::Panneau{r.toFloat(), (float) r.getHeight() / 2.0f};
    };
    // These are the rectangles the controls received above; a control moved without its panel
    // would leave the panel's picture behind.
    arrierePlan->placer({{zoneAffichage.toFloat(), sorvelin::rayonAffichage},
                         pilule(d.onglets),
                         pilule(d.boutonAuto),
                         pilule(d.choixAB),
                         pilule(d.copier)});
}

void SorvelinEditor::timerCallback()
{
    // The counter is compared before it is incremented, so the poll falls on every 15th tick: 15 x
    // 66 ms = 990 ms.
    if (compteur++ >= ticksParSondage)
    {
        compteur = 0;
        suivi.darkModeSettingChanged();
    }
    // Catches a change of memory that did not come from a click here, such as a state restored by
    // the host.
    if (processeur.emplacementAB() != choixAB->emplacementMontre())
        majAB();
    majAuto();
    rafraichir();
}

void SorvelinEditor::appliquerTheme(bool)
{
    // One look whatever the desktop says: the panels are light, the rest
    // sits on the dark picture.
    sorvelin::paletteActuelle = &sorvelin::CLAIR;
    const auto& p = *sorvelin::paletteActuelle;

    ecouteRetrait.setColour(juce::ToggleButton::textColourId, sorvelin::SOMBRE.texteSecondaire);
    ecouteRetrait.setColour(juce::ToggleButton::tickColourId, sorvelin::corail);
    // Without a colour of its own, the toggle takes the disabled tick's colour from its look and
    // feel.
    ecouteRetrait.removeColour(juce::ToggleButton::tickDisabledColourId);

    apparence.setColour(juce::TooltipWindow::backgroundColourId, p.bulleFond);
    apparence.setColour(juce::TooltipWindow::textColourId, p.bulleTexte);
    apparence.setColour(juce::TooltipWindow::outlineColourId, p.bulleContour);
    // Setting a colour on a look and feel notifies no component, so the tooltip window has to be
    // told.
    infobulle.sendLookAndFeelChange();

    repaint();
}

void SorvelinEditor::majAB()
{
    const int s = processeur.emplacementAB();
    choixAB->montrer(s);
    // The button names the memory that is not active: with B active (1) it offers A, with A active
    // (0) it offers B.
    copier->montrer(fr(s == 1 ? "copier vers A" : "copier vers B"));
}

void SorvelinEditor::majMode()
{
    const bool i = onglets != nullptr && onglets->estInstrument();
    boutonResonances->montrerAide(fr(i ? aideResonancesInstrument : aideResonancesVoix));
    boutonEquilibre->montrerAide(fr(i ? aideEquilibreInstrument : aideEquilibreVoix));
    // paint() chooses the subtitle from the mode, so the title row must be redrawn with it.
    repaint(zoneTitre);
}

void SorvelinEditor::majAuto()
{
    majAuto(processeur.controleurAuto().vue());
}

void SorvelinEditor::majAuto(const quendal::autoreglage::Auto::Vue& vue)
{
    const int e = vue.etat;
    const juce::String& message = vue.message;
    const float f = vue.progression;

    juce::String libelle = "AUTO";
    if (e == Etat::Applique)
        libelle = fr("ANNULER L'AUTO");
    else if (e == Etat::EnCalcul)
        libelle = fr("CALCUL…");
    else if (e == Etat::EnEcoute)
    {
        // Rounded up, so the count stays at 1 or more until the progress reaches 1: for a 6 second
        // capture, 0.25 leaves 4.5 s and shows 5. A full progress gives 0 and shows the
        // calculation text even though the state still says listening. A progress of exactly 0
        // means nothing has been heard yet, so the text asks for playback.
        const auto n = (int) std::ceil((1.0 - (double) f) * quendal::autoreglage::secondesCapture);
        if (n < 1)
            libelle = fr("CALCUL…");
        else if (f > 0.0f)
            libelle = fr("ÉCOUTE… ") + juce::String(n) + " s";
        else
            libelle = fr("LANCE LA LECTURE…");
    }

    boutonAuto->montrer(libelle, e, f);

    // The controller's own message survives only outside listening and calculating, which have
    // fixed texts.
    juce::String texte = message;
    if (e == Etat::EnCalcul)
        texte = fr("Auto : je cherche le bon réglage pour cette piste…");
    else if (e == Etat::EnEcoute)
        texte = f > 0.0f
                    ? fr("Auto : j'écoute ta piste… laisse la lecture tourner.")
                    : fr("Auto : lance la lecture d'un passage où la piste joue (il écoute ") + dureeEcoute() + ").";

    // The line has three looks: 2 for an applied result, 1 for other texts, 0 for the idle hint.
    // An empty message brings back the hint and 0, even in the applied state.
    int etatLigne = e == Etat::Applique ? 2 : 1;
    if (texte.isEmpty())
    {
        texte = fr("Auto : il écoute ta piste ") + dureeEcoute() +
                fr(" et règle le correcteur pour elle (un 2e clic annule).");
        etatLigne = 0;
    }

    ligneAuto->montrer(texte, etatLigne);
}

void SorvelinEditor::rafraichir()
{
    // Only the copy is made under the engine's lock, into vectors that
    // already have their size; the audio thread publishes under the same lock.
    processeur.copierCourbes(courbesRecues);
    affichage->montrer(courbesRecues, processeur.frequence());
}

void SorvelinEditor::mouseMove(const juce::MouseEvent&)
{
    affichage->survolerAilleurs();
}

void SorvelinEditor::paint(juce::Graphics& g)
{
    using sorvelin::rayonAffichage;
    using sorvelin::SOMBRE;

    {
        // The display's panel is opaque: the picture under it, all but its
        // rounded corners, would be painted for nothing at every refresh.
        juce::Graphics::ScopedSaveState garde(g);
        // The two exclusions form a cross that leaves only the corner squares. For a 600 x 300
        // panel with radius 10, they remove 580 x 300 and 600 x 280, so four 10 x 10 squares are
        // still painted. The saved state ends with this block, which gives the texts below their
        // full clip region back.
        const int coin = (int) rayonAffichage;
        g.excludeClipRegion(zoneAffichage.reduced(coin, 0));
        g.excludeClipRegion(zoneAffichage.reduced(0, coin));
        arrierePlan->dessiner(g, getWidth(), getHeight());
    }

    const auto titre = zoneTitre.toFloat();
    if (g.clipRegionIntersects(zoneTitre))
    {
        sorvelin::dessinerLogo(g, {titre.getX(), titre.getCentreY()}, hauteurLogo, SOMBRE.logo);

        const bool instrument = onglets != nullptr && onglets->estInstrument();
        const auto sousTitre =
            quendal::fr(instrument ? "l'instrument corrigé tout seul" : "la voix corrigée toute seule");
        // It starts right of the logo, or earlier when the buttons leave
        // less room, and stops short of the buttons.
        float gauche = titre.getX() + ecartSousTitre, droite = titre.getRight();
        for (const juce::Component* c :
             {(const juce::Component*) onglets.get(), (const juce::Component*) boutonAuto.get()})
            if (c != nullptr)
            {
                // The leftmost of the two controls sets the limit. With a title row from 20 to 680
                // and the tabs at 400, the text may run from 182 to 388.
                gauche = std::min(gauche, (float) c->getX() - margeSousTitre);
                droite = std::min(droite, (float) c->getX() - margeSousTitre);
            }
        const auto police = sorvelin::police(12.0f, false);
        // Left out rather than cut when the row is too narrow.
        if (droite - gauche >= police.getStringWidthFloat(sousTitre))
        {
            g.setColour(SOMBRE.texteDiscret);
            g.setFont(police);
            g.drawText(sousTitre, juce::Rectangle<float>(gauche, titre.getY(), droite - gauche, titre.getHeight()),
                       juce::Justification::centredLeft, false);
        }
    }

    if (g.clipRegionIntersects(zoneBas))
    {
        const double ms = processeur.retardMs();
        // lround() has no defined result for a NaN or a value too large for long, so the first
        // becomes 0 and the rest is held to a range that fits 32 bits. A latency of 1024 samples
        // at 48000 Hz is 21.33 ms and shows as 21.
        const long m = std::isfinite(ms) ? std::lround(juce::jlimit(-1.0e9, 1.0e9, ms)) : 0;
        g.setColour(SOMBRE.texteDiscret);
        g.setFont(sorvelin::police(11.0f, false));
        g.drawText("retard " + juce::String(m) + " ms", zoneBas, juce::Justification::centredRight, true);
    }
}
