#pragma once

#include "plugin/PluginEditor.h"
#include "quendal/parametres/Ecrivain.h"

#include <memory>
#include <utility>

// The spectrum display: a white panel with its frequency and dB grids, the
// track's spectrum as a silhouette, the correction curve, and the processed
// zone whose two edges the mouse drags ("bas" and "haut", one host gesture
// per drag or double-click).
//
// It keeps the last curves the window gave it and follows the two zone
// parameters itself. It is laid over its panel and one pixel around (the
// outline's anti-aliased half), and draws in the window's coordinates: every
// edge lands on the sub-pixel it always has in the window.
class SorvelinEditor::Affichage : public juce::Component
{
  public:
    // Follows "bas" and "haut" in `parametres`; a dragged edge is written
    // by `ecrivain`.
    Affichage(juce::AudioProcessorValueTreeState& parametres, quendal::parametres::Ecrivain& ecrivain);
    // Closed in the middle of a drag: the host's gesture still ends.
    ~Affichage() override;

    // The panel's rectangle, in the window's coordinates.
    void placer(juce::Rectangle<int> panneau);
    // New curves from the engine, taken by exchange: `courbes` gets back the
    // memory of the previous ones, for the next copy. `frequence` is the
    // sample rate they come from: the zone is shown up to half of it.
    void montrer(sorvelin::Moteur::Courbes& courbes, double frequence);
    // The pointer is on the window but not on the display: no edge is
    // highlighted any more. (Leaving the window keeps the highlight.)
    void survolerAilleurs();

    void paint(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;

  private:
    // The event's position in the window's coordinates.
    juce::Point<int> dansLaFenetre(const juce::MouseEvent& e) const;
    // The zone's edges where they are shown, Hz: never above half the
    // sample rate, whatever they hold.
    std::pair<float, float> bordsMontres() const;
    // "zone traitée 150 Hz – 4,0 kHz · glisse les bords", from the edges as
    // shown.
    juce::String texteZone() const;
    // Zone edge under a point of the window, -1 when none.
    int bordSous(juce::Point<int> p) const;
    // The identifier of an edge's parameter, null when none.
    static const char* idDuBord(int bord);
    void peindreCadre(juce::Graphics& g);
    void peindreCourbes(juce::Graphics& g);
    void redessiner();

    quendal::parametres::Ecrivain& ecrivain;
    juce::Rectangle<int> zone; // the panel, window coordinates
    std::unique_ptr<juce::ParameterAttachment> attacheBas;
    std::unique_ptr<juce::ParameterAttachment> attacheHaut;
    float bas = 20.0f;
    float haut = 20000.0f;
    int bordActif = -1;
    int bordSurvole = -1;
    // A drag's host gesture begins with its first move, so that a click or
    // a double-click on an edge leaves no empty gesture in the automation.
    bool geste = false;
    sorvelin::Moteur::Courbes courbes;
    double frequence = 0.0;

    friend struct SondeEditeur;

    JUCE_DECLARE_NON_COPYABLE(Affichage)
};
