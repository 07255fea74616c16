#include "plugin/PluginEditor.h"

#include "plugin/Parametres.h"
#include "plugin/PluginProcessor.h"
#include "plugin/editeur/Bouton.h"
#include "plugin/editeur/BoutonAuto.h"
#include "plugin/editeur/ChoixAB.h"
#include "plugin/editeur/Decorclair.h"
#include "plugin/editeur/Disposition.h"
#include "plugin/editeur/LigneAuto.h"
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
// The listening progress the Auto button must move by before it is redrawn.
constexpr float pasProgression = 0.004f;

const char* const aideResonancesVoix = "ce qui siffle, boîte ou pique";
const char* const aideResonancesInstrument = "les fréquences qui sonnent trop";
const char* const aideEquilibreVoix = "le timbre général de la voix";
const char* const aideEquilibreInstrument = "le timbre général de l'instrument";
} // namespace

SorvelinEditor::SorvelinEditor(SorvelinProcessor& p)
    : juce::AudioProcessorEditor(p), processeur(p), ecouteRetrait(fr("Écouter ce qui est retiré")),
      infobulle(this, delaiBulleMs), suivi([this](bool sombre) { appliquerTheme(sombre); })
{
    auto& etat = processeur.parametres;
    auto& parametreRetrait = *etat.getParameter(sorvelin::id(Parametre::retrait));
    attacheRetrait =
        std::make_unique<juce::ButtonParameterAttachment>(parametreRetrait, ecouteRetrait, etat.undoManager);

    sorvelin::paletteActuelle = &sorvelin::CLAIR;
    arrierePlan = std::make_unique<quendal::decor::Fond>(decorclair::donnees, decorclair::taille);

    auto bouton = [&](Parametre quoi, const char* titre, const char* aide, bool centre)
    {
        auto b = std::make_unique<Bouton>(etat, sorvelin::id(quoi), fr(titre), fr(aide), centre);
        addAndMakeVisible(*b);
        return b;
    };
    boutonResonances = bouton(Parametre::resonances, "Résonances", aideResonancesVoix, false);
    boutonEquilibre = bouton(Parametre::equilibre, "Équilibre", aideEquilibreVoix, false);
    boutonBrillance = bouton(Parametre::brillance, "Brillance", "plus sombre ← → plus clair", true);
    boutonProfondeur = bouton(Parametre::profondeur, "Profondeur", "jusqu'à 15 dB de coupe", false);

    auto suivre = [&](Parametre quoi, float& valeur)
    {
        auto a = std::make_unique<juce::ParameterAttachment>(
            *etat.getParameter(sorvelin::id(quoi)),
            [this, &valeur](float v)
            {
                valeur = v;
                repaint(zoneAffichage);
            },
            nullptr);
        a->sendInitialUpdate();
        return a;
    };
    attacheBas = suivre(Parametre::bas, bas);
    attacheHaut = suivre(Parametre::haut, haut);

    choixAB = std::make_unique<ChoixAB>();
    choixAB->setTooltip(fr("Deux réglages en mémoire : passe de A à B pour les comparer à l'oreille"));
    choixAB->surChoix = [this](int s)
    {
        processeur.choisirAB(s);
        majAB();
    };
    addAndMakeVisible(*choixAB);

    copier = std::make_unique<Pilule>(fr("copier vers B"));
    copier->setTooltip(fr("Recopie le réglage actuel dans l'autre mémoire"));
    copier->surClic = [this] { processeur.copierAB(); };
    addAndMakeVisible(*copier);
    majAB();

    addAndMakeVisible(ecouteRetrait);

    onglets = std::make_unique<Onglets>(*etat.getParameter(sorvelin::id(Parametre::mode)), [this] { majMode(); });
    addAndMakeVisible(*onglets);
    majMode();

    boutonAuto = std::make_unique<BoutonAuto>();
    boutonAuto->setTooltip(fr("Auto : lance la lecture et clique. Il écoute ta piste 6 secondes, puis règle les "
                              "boutons d'après le son. Clique encore pour revenir aux réglages d'avant."));
    boutonAuto->surClic = [this]
    {
        processeur.autoReglage.cliquer(processeur.parametres);
        majAuto();
    };
    addAndMakeVisible(*boutonAuto);

    ligneAuto = std::make_unique<LigneAuto>();
    addAndMakeVisible(*ligneAuto);
    majAuto();

    setResizable(true, true);
    setResizeLimits(largeurMin, hauteurMin, largeurMax, hauteurMax);
    setSize(largeurDefaut, hauteurDefaut);

    infobulle.setLookAndFeel(&apparence);
    appliquerTheme(suivi.sombre);
    startTimer(periodeMs);
}

SorvelinEditor::~SorvelinEditor()
{
    stopTimer();
    infobulle.setLookAndFeel(nullptr);
    // Closed in the middle of a drag: the host's gesture still ends.
    if (geste)
        if (auto* a = attacheDuBord(bordActif))
            a->endGesture();
}

void SorvelinEditor::resized()
{
    // A host may ask for any size: the window takes the nearest it allows.
    const int l = juce::jlimit(largeurMin, largeurMax, getWidth());
    const int h = juce::jlimit(hauteurMin, hauteurMax, getHeight());
    if (l != getWidth() || h != getHeight())
    {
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

    auto pilule = [](juce::Rectangle<int> r) {
        return quendal::decor::Panneau{r.toFloat(), (float) r.getHeight() / 2.0f};
    };
    arrierePlan->placer({{zoneAffichage.toFloat(), sorvelin::rayonAffichage},
                         pilule(d.onglets),
                         pilule(d.boutonAuto),
                         pilule(d.choixAB),
                         pilule(d.copier)});
}

void SorvelinEditor::timerCallback()
{
    if (compteur++ >= ticksParSondage)
    {
        compteur = 0;
        suivi.darkModeSettingChanged();
    }
    if (processeur.emplacementAB() != choixAB->emplacement)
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
    ecouteRetrait.removeColour(juce::ToggleButton::tickDisabledColourId);

    apparence.setColour(juce::TooltipWindow::backgroundColourId, p.bulleFond);
    apparence.setColour(juce::TooltipWindow::textColourId, p.bulleTexte);
    apparence.setColour(juce::TooltipWindow::outlineColourId, p.bulleContour);
    infobulle.sendLookAndFeelChange();

    repaint();
}

void SorvelinEditor::majAB()
{
    const int s = processeur.emplacementAB();
    choixAB->emplacement = s;
    copier->texte = fr(s == 1 ? "copier vers A" : "copier vers B");
    copier->repaint();
    choixAB->repaint();
}

void SorvelinEditor::majMode()
{
    const bool i = onglets != nullptr && onglets->instrument;
    boutonResonances->aide = fr(i ? aideResonancesInstrument : aideResonancesVoix);
    boutonEquilibre->aide = fr(i ? aideEquilibreInstrument : aideEquilibreVoix);
    boutonResonances->repaint();
    boutonEquilibre->repaint();
    repaint(zoneTitre);
}

void SorvelinEditor::majAuto()
{
    auto& a = processeur.autoReglage;
    const int e = a.etat.load();
    juce::String message;
    int longueur = 0;
    {
        const std::lock_guard<std::mutex> garde(a.verrou);
        message = a.message;
        longueur = a.capture.getNumSamples();
    }
    const int position = a.position.load();
    const float f = longueur >= 1 ? (float) position / (float) longueur : 0.0f;

    juce::String libelle = "AUTO";
    if (e == Etat::Applique)
        libelle = fr("ANNULER L'AUTO");
    else if (e == Etat::EnCalcul)
        libelle = fr("CALCUL…");
    else if (e == Etat::EnEcoute)
    {
        const auto n = (int) std::ceil((1.0 - (double) f) * quendal::autoreglage::secondesCapture);
        if (n < 1)
            libelle = fr("CALCUL…");
        else if (position > 0)
            libelle = fr("ÉCOUTE… ") + juce::String(n) + " s";
        else
            libelle = fr("LANCE LA LECTURE…");
    }

    auto& b = *boutonAuto;
    if (libelle != b.libelle || e != b.etat || std::abs(f - b.progression) >= pasProgression)
    {
        b.libelle = libelle;
        b.etat = e;
        b.progression = f;
        b.repaint();
    }

    juce::String texte = message;
    if (e == Etat::EnCalcul)
        texte = fr("Auto : je cherche le bon réglage pour cette piste…");
    else if (e == Etat::EnEcoute)
        texte = f > 0.0f ? fr("Auto : j'écoute ta piste… laisse la lecture tourner.")
                         : fr("Auto : lance la lecture d'un passage où la piste joue (il écoute 6 secondes).");

    int etatLigne = e == Etat::Applique ? 2 : 1;
    if (texte.isEmpty())
    {
        texte = fr("Auto : il écoute ta piste 6 secondes et règle le correcteur pour elle (un 2e clic annule).");
        etatLigne = 0;
    }

    auto& l = *ligneAuto;
    if (texte != l.texte || etatLigne != l.etat)
    {
        l.texte = texte;
        l.etat = etatLigne;
        l.setTooltip(texte);
        l.repaint();
    }
}

void SorvelinEditor::rafraichir()
{
    // Only the copy is made under the engine's lock, into vectors that
    // already have their size; the audio thread publishes under the same lock.
    {
        const juce::SpinLock::ScopedLockType garde(processeur.moteur.verrou);
        const auto& source = processeur.moteur.courbes;
        courbesRecues.spectre.assign(source.spectre.begin(), source.spectre.end());
        courbesRecues.correction.assign(source.correction.begin(), source.correction.end());
        courbesRecues.correctionMaximale = source.correctionMaximale;
        courbesRecues.hzParCase = source.hzParCase;
    }
    std::swap(courbes, courbesRecues);

    repaint(zoneAffichage.getIntersection(getLocalBounds()));
}
