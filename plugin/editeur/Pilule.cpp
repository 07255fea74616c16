/*
 * Draws a rounded text button whose look follows the hover state, and lets its caption be
 * replaced. Clicks are left to the base class, which receives the callback.
 */
#include "plugin/editeur/Pilule.h"

#include "plugin/editeur/Theme.h"

SorvelinEditor::Pilule::Pilule(juce::String t, std::function<void()> surClic)
    : sorvelin::BoutonPilule(std::move(surClic)), texte(std::move(t))
{
}

void SorvelinEditor::Pilule::montrer(juce::String t)
{
    texte = std::move(t);
    repaint();
}

SorvelinEditor::Pilule::~Pilule() = default;

void SorvelinEditor::Pilule::paint(juce::Graphics& g)
{
    const auto& p = *sorvelin::paletteActuelle;
    const auto r = sorvelin::contourPilule(getLocalBounds());

    // Hovering changes fill, outline and text together; the radius of half the height makes the
    // ends round.
    g.setColour(survol ? p.contour : p.surface);
    g.fillRoundedRectangle(r, r.getHeight() / 2.0f);
    g.setColour(survol ? sorvelin::corail : p.contour);
    g.drawRoundedRectangle(r, r.getHeight() / 2.0f, 1.0f);

    g.setColour(survol ? p.texte : p.texteSecondaire);
    g.setFont(sorvelin::police(12.5f, true));
    g.drawText(texte, getLocalBounds(), juce::Justification::centred, true);
}
