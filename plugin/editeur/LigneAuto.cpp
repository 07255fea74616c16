/*
 * Shows one line of status text with an optional dot whose colour depends on the state. montrer()
 * stores the text and state, and paint() draws from them.
 */
#include "plugin/editeur/LigneAuto.h"

#include "plugin/editeur/Theme.h"

namespace
{
constexpr int diametre = 6, margeMax = 14;
} // namespace

SorvelinEditor::LigneAuto::LigneAuto() = default;

SorvelinEditor::LigneAuto::~LigneAuto() = default;

void SorvelinEditor::LigneAuto::montrer(juce::String t, int e)
{
    if (t == texte && e == etat)
        return;
    texte = std::move(t);
    etat = e;
    // Uses the member, since t has been moved from.
    setTooltip(texte);
    repaint();
}

void SorvelinEditor::LigneAuto::paint(juce::Graphics& g)
{
    using sorvelin::SOMBRE;
    if (texte.isEmpty())
        return;

    // The dot is centred in a left column of up to 14 pixels, so it starts at x = 4. The text
    // starts after that column even without a dot, which keeps the states aligned.
    const int w = getWidth(), h = getHeight(), m = std::min(w, margeMax);
    const juce::Rectangle<float> point((float) (m - diametre) / 2.0f, (float) (h - diametre) / 2.0f, diametre,
                                       diametre);
    if (etat == 1)
    {
        g.setColour(SOMBRE.texteDiscret);
        g.fillEllipse(point);
    }
    else if (etat == 2)
    {
        g.setGradientFill(
            juce::ColourGradient::horizontal(sorvelin::corail, point.getX(), sorvelin::orange, point.getRight()));
        g.fillEllipse(point);
    }

    g.setColour(etat == 2 ? SOMBRE.texte : etat == 1 ? SOMBRE.texteSecondaire : SOMBRE.texteDiscret);
    g.setFont(sorvelin::police(11.5f, etat == 2));
    g.drawFittedText(texte, m, 0, w - m, h, juce::Justification::centredLeft, 1, 0.85f);
}
