/*
 * Binds a two-half selector to a two-choice parameter: a click goes out to the parameter, and the
 * change comes back through the attachment to redraw the tabs.
 */
#include "plugin/editeur/Onglets.h"

#include "plugin/table/TableParametres.h"

namespace
{
// The text of the parameter's choice `index` ("Voix", "Instrument").
juce::String libelle(juce::RangedAudioParameter& parametre, int index)
{
    return parametre.getText(parametre.convertTo0to1((float) index), 0);
}
} // namespace

SorvelinEditor::Onglets::Onglets(juce::RangedAudioParameter& parametre, std::function<void()> rappel)
    : sorvelin::DeuxMoities(libelle(parametre, 0), libelle(parametre, 1), 12.5f),
      attache(
          parametre,
          [this](float v)
          {
              instrument = sorvelin::actif(v);
              repaint();
              if (surChangement)
                  surChangement();
          },
          nullptr),
      surChangement(std::move(rappel))
{
    // Sent from the body because the callback reads surChangement, which is declared, and so
    // built, after attache.
    attache.sendInitialUpdate();
}

SorvelinEditor::Onglets::~Onglets() = default;

void SorvelinEditor::Onglets::choisir(int moitie)
{
    // instrument is left alone here; the attachment's callback sets it.
    attache.setValueAsCompleteGesture((float) moitie);
}
