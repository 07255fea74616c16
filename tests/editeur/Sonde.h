#pragma once

#include "plugin/PluginEditor.h"
#include "plugin/editeur/Bouton.h"
#include "plugin/editeur/BoutonAuto.h"
#include "plugin/editeur/ChoixAB.h"
#include "plugin/editeur/LigneAuto.h"
#include "plugin/editeur/Onglets.h"
#include "plugin/editeur/Pilule.h"

// The editor's insides, read-only, for the tests.
struct SondeEditeur
{
    const SorvelinEditor& e;

    const juce::Rectangle<int>& zoneTitre() const { return e.zoneTitre; }
    const juce::Rectangle<int>& zoneLigneAuto() const { return e.zoneLigneAuto; }
    const juce::Rectangle<int>& zoneAffichage() const { return e.zoneAffichage; }
    const juce::Rectangle<int>& zoneBoutons() const { return e.zoneBoutons; }
    const juce::Rectangle<int>& zoneBas() const { return e.zoneBas; }
    const juce::Rectangle<int>& zonePied() const { return e.zonePied; }

    SorvelinEditor::Bouton& resonances() const { return *e.boutonResonances; }
    SorvelinEditor::Bouton& equilibre() const { return *e.boutonEquilibre; }
    SorvelinEditor::Bouton& brillance() const { return *e.boutonBrillance; }
    SorvelinEditor::Bouton& profondeur() const { return *e.boutonProfondeur; }
    const juce::ToggleButton& retrait() const { return e.ecouteRetrait; }
    SorvelinEditor::Onglets& onglets() const { return *e.onglets; }
    SorvelinEditor::ChoixAB& choixAB() const { return *e.choixAB; }
    SorvelinEditor::Pilule& copier() const { return *e.copier; }
    SorvelinEditor::BoutonAuto& boutonAuto() const { return *e.boutonAuto; }
    SorvelinEditor::LigneAuto& ligneAuto() const { return *e.ligneAuto; }
    const juce::TooltipWindow& infobulle() const { return e.infobulle; }

    float bas() const { return e.bas; }
    float haut() const { return e.haut; }
    int bordActif() const { return e.bordActif; }
    int bordSurvole() const { return e.bordSurvole; }
    const sorvelin::Moteur::Courbes& courbes() const { return e.courbes; }
};
