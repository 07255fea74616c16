/*
 * Gives the tests a view into an open editor without adding accessors to it. A probe holds a
 * reference to the editor: its member functions reach the layout zones, the widgets and the
 * display's state, and its static functions read the fields of a widget passed to them. A test
 * typically takes a widget from a probe, sends it events, then reads the resulting state back
 * through the probe. Apart from survoler, which sets a hover flag, the functions here change
 * nothing themselves.
 */
#pragma once

#include "plugin/PluginEditor.h"
#include "plugin/editeur/Affichage.h"
#include "plugin/editeur/Bouton.h"
#include "plugin/editeur/BoutonAuto.h"
#include "plugin/editeur/ChoixAB.h"
#include "plugin/editeur/ChoixStereo.h"
#include "plugin/editeur/LigneAuto.h"
#include "plugin/editeur/Onglets.h"
#include "plugin/editeur/Pilule.h"

// The insides of the window and of its widgets, for the tests: what they
// show, and the hover states a pointer would set.
struct SondeEditeur
{
    // Not owned: the probe must not be used once the editor is destroyed. Being the sole member,
    // it lets a probe be written as SondeEditeur{editor}.
    const SorvelinEditor& e;

    // The zones come back by reference and show later layouts too; copy one to compare it before
    // and after a resize.
    const juce::Rectangle<int>& zoneTitre() const { return e.zoneTitre; }
    const juce::Rectangle<int>& zoneLigneAuto() const { return e.zoneLigneAuto; }
    const juce::Rectangle<int>& zoneAffichage() const { return e.zoneAffichage; }
    const juce::Rectangle<int>& zoneBoutons() const { return e.zoneBoutons; }
    const juce::Rectangle<int>& zoneBas() const { return e.zoneBas; }
    const juce::Rectangle<int>& zonePied() const { return e.zonePied; }

    // The widgets are held through pointers, so a const editor still yields modifiable ones, which
    // tests need to send mouse events.
    SorvelinEditor::Bouton& resonances() const { return *e.boutonResonances; }
    SorvelinEditor::Bouton& equilibre() const { return *e.boutonEquilibre; }
    SorvelinEditor::Bouton& brillance() const { return *e.boutonBrillance; }
    SorvelinEditor::Bouton& profondeur() const { return *e.boutonProfondeur; }
    // A direct member of the editor, so the const of e carries over and the toggle can be read but
    // not clicked.
    const juce::ToggleButton& retrait() const { return e.ecouteRetrait; }
    SorvelinEditor::Onglets& onglets() const { return *e.onglets; }
    SorvelinEditor::ChoixAB& choixAB() const { return *e.choixAB; }
    SorvelinEditor::Pilule& copier() const { return *e.copier; }
    SorvelinEditor::BoutonAuto& boutonAuto() const { return *e.boutonAuto; }
    SorvelinEditor::LigneAuto& ligneAuto() const { return *e.ligneAuto; }
    SorvelinEditor::Affichage& affichage() const { return *e.affichage; }
    SorvelinEditor::ChoixStereo& choixStereo() const { return *e.choixStereo; }
    // The stereo selector's segments, in its own coordinates.
    static const std::vector<juce::Rectangle<float>>& segments(const SorvelinEditor::ChoixStereo& c)
    {
        return c.segments;
    }
    static int survol(const SorvelinEditor::ChoixStereo& c) { return c.survol; }
    const juce::TooltipWindow& infobulle() const { return e.infobulle; }

    // The display's zone edges and curves.
    float bas() const { return e.affichage->bas; }
    // Edges in Hz as the display holds them, to compare with the processor's parameters.
    float haut() const { return e.affichage->haut; }
    // The edge being dragged: 0 for the low one, 1 for the high one, -1 for none.
    int bordActif() const { return e.affichage->bordActif; }
    // Same codes for the edge under the pointer, which can be set without any press.
    int bordSurvole() const { return e.affichage->bordSurvole; }
    // Refers to the display's own record; copy it before altering it and handing it back to
    // montrer.
    const sorvelin::Moteur::Courbes& courbes() const { return e.affichage->courbes; }
    juce::String texteZone() const { return e.affichage->texteZone(); }

    // What each widget shows.
    static const juce::String& titre(const SorvelinEditor::Bouton& b) { return b.titre; }
    static const juce::String& aide(const SorvelinEditor::Bouton& b) { return b.aide; }
    static bool centre(const SorvelinEditor::Bouton& b) { return b.centre; }
    // Two overloads, so that a test can move the slider of a modifiable button and still read that
    // of a const one.
    static juce::Slider& curseur(SorvelinEditor::Bouton& b) { return b.curseur; }
    static const juce::Slider& curseur(const SorvelinEditor::Bouton& b) { return b.curseur; }
    static const juce::String& libelle(const SorvelinEditor::BoutonAuto& b) { return b.libelle; }
    static int etat(const SorvelinEditor::BoutonAuto& b) { return b.etat; }
    static float progression(const SorvelinEditor::BoutonAuto& b) { return b.progression; }
    static const juce::String& texte(const SorvelinEditor::LigneAuto& l) { return l.texte; }
    static int etat(const SorvelinEditor::LigneAuto& l) { return l.etat; }
    static const juce::String& texte(const SorvelinEditor::Pilule& p) { return p.texte; }
    static int survol(const sorvelin::DeuxMoities& d) { return d.survol; }
    // A plain yes or no here, where the two-part widgets above keep an int. survoler writes this
    // same flag without asking for a repaint, so a test must render again to see the effect.
    static bool survol(const sorvelin::BoutonPilule& b) { return b.survol; }
    // The pointer over a pill, or not, without moving it there.
    static void survoler(sorvelin::BoutonPilule& b, bool dessus) { b.survol = dessus; }
};
