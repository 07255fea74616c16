#pragma once

#include "engine/Moteur.h"
#include "quendal/autoreglage/Auto.h"
#include "quendal/theme/Suivi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class SorvelinProcessor;
namespace quendal::decor
{
class Fond;
}

// The plug-in window: background picture with shadowed panels, logo and
// subtitle, the Auto button and its status line, the mode tabs, the spectrum
// display with the correction curve and the draggable processed zone, the
// four knobs, the removed-part toggle, the A/B memories and the latency, and
// under them the stereo selector.
//
// It only reads the processor: the engine's display curves, the A/B memory
// and the Auto controller, every 66 ms. It writes parameters through
// attachments and the processor's A/B and Auto actions.
class SorvelinEditor : public juce::AudioProcessorEditor, public juce::Timer
{
  public:
    // The self-drawing controls, each in its own file under plugin/editeur/.
    class Bouton;      // a knob
    class Onglets;     // "Voix" / "Instrument"
    class ChoixAB;     // memory A or B
    class Pilule;      // a pill-shaped button
    class BoutonAuto;  // the Auto button, with its listening progress
    class LigneAuto;   // the Auto status line
    class Affichage;   // the spectrum display and the zone's edges
    class ChoixStereo; // "Liée" / "Milieu / côtés" / "Gauche / droite"

    explicit SorvelinEditor(SorvelinProcessor& processeur);
    ~SorvelinEditor() override;

    // The pointer on the window's own surface is on no zone edge.
    void mouseMove(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // The light palette again, on the toggle and the tooltips, then a repaint;
    // the window looks the same whatever the desktop's appearance.
    void appliquerTheme(bool sombre);
    // Shows the active A/B memory.
    void majAB();
    // Shows the Auto controller's state on the button and the status line.
    void majAuto();
    // Shows this state instead (a picture of the window after a run made
    // elsewhere, as the offline renderer draws it).
    void majAuto(const quendal::autoreglage::Auto::Vue& vue);
    // The texts that depend on the mode.
    void majMode();
    // Copies the engine's display curves and repaints the display.
    void rafraichir();

  private:
    SorvelinProcessor& processeur;
    std::unique_ptr<Bouton> boutonResonances;
    std::unique_ptr<Bouton> boutonEquilibre;
    std::unique_ptr<Bouton> boutonBrillance;
    std::unique_ptr<Bouton> boutonProfondeur;
    juce::ToggleButton ecouteRetrait;
    std::unique_ptr<juce::ButtonParameterAttachment> attacheRetrait;
    std::unique_ptr<Onglets> onglets;
    std::unique_ptr<ChoixAB> choixAB;
    std::unique_ptr<Pilule> copier;
    std::unique_ptr<BoutonAuto> boutonAuto;
    std::unique_ptr<LigneAuto> ligneAuto;
    std::unique_ptr<Affichage> affichage;
    std::unique_ptr<ChoixStereo> choixStereo;
    juce::LookAndFeel_V4 apparence;
    juce::TooltipWindow infobulle;
    quendal::theme::Suivi suivi;
    int compteur = 0;
    // Where the next copy of the curves is made, then exchanged with the
    // display's, so that the copy under the engine's lock reuses its memory.
    sorvelin::Moteur::Courbes courbesRecues;
    juce::Rectangle<int> zoneTitre;
    juce::Rectangle<int> zoneLigneAuto;
    juce::Rectangle<int> zoneAffichage;
    juce::Rectangle<int> zoneBoutons;
    juce::Rectangle<int> zoneBas;
    juce::Rectangle<int> zonePied;
    std::unique_ptr<quendal::decor::Fond> arrierePlan;

    // Tests read the editor's state through this one probe.
    friend struct SondeEditeur;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SorvelinEditor)
};
