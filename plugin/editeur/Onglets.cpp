#include "plugin/editeur/Onglets.h"

#include "quendal/Texte.h"

SorvelinEditor::Onglets::Onglets(juce::RangedAudioParameter& parametre, std::function<void()> rappel)
    : sorvelin::DeuxMoities(quendal::fr("Voix"), quendal::fr("Instrument"), 12.5f), attache(
                                                                                        parametre,
                                                                                        [this](float v)
                                                                                        {
                                                                                            instrument = v > 0.5f;
                                                                                            repaint();
                                                                                            if (surChangement)
                                                                                                surChangement();
                                                                                        },
                                                                                        nullptr),
      surChangement(std::move(rappel))
{
    attache.sendInitialUpdate();
}

SorvelinEditor::Onglets::~Onglets() = default;

void SorvelinEditor::Onglets::choisir(int moitie)
{
    attache.setValueAsCompleteGesture((float) moitie);
}
