/*
 * Paints the Auto pill from the label, state and progress last accepted by montrer, and from the
 * hover flag kept by its base class. montrer drops updates too small to show, so it can be called
 * often without a repaint each time.
 */
#include "plugin/editeur/BoutonAuto.h"

#include "plugin/editeur/Theme.h"
#include "quendal/autoreglage/Auto.h"

#include <cmath>

namespace
{
using Etat = quendal::autoreglage::Auto::Etat;

const juce::Colour voileSurvol = juce::Colours::white.withAlpha((juce::uint8) 0x1F);
constexpr juce::uint8 opaciteProgression = 0x8C;
// The listening progress the button must move by before it is redrawn.
constexpr float pasProgression = 0.004f;
} // namespace

SorvelinEditor::BoutonAuto::BoutonAuto(std::function<void()> surClic) : sorvelin::BoutonPilule(std::move(surClic)) {}

void SorvelinEditor::BoutonAuto::montrer(juce::String l, int e, float f)
{
    // The progress is compared with the last one kept, not the last one received, so small steps
    // add up: from 0.100, a call with 0.102 is ignored and the next with 0.105 redraws.
    if (l != libelle || e != etat || std::abs(f - progression) >= pasProgression)
    {
        libelle = std::move(l);
        etat = e;
        progression = f;
        repaint();
    }
}

SorvelinEditor::BoutonAuto::~BoutonAuto() = default;

void SorvelinEditor::BoutonAuto::paint(juce::Graphics& g)
{
    using sorvelin::corail, sorvelin::corailFonce, sorvelin::orange, sorvelin::orangeFonce;
    const auto& p = *sorvelin::paletteActuelle;
    const auto r = sorvelin::contourPilule(getLocalBounds());
    const float rayon = r.getHeight() / 2.0f;
    const float gauche = r.getX(), droite = r.getRight();

    const bool pret = etat == Etat::Repos || etat == Etat::Echec;
    if (pret)
    {
        g.setGradientFill(juce::ColourGradient::horizontal(corailFonce, gauche, orangeFonce, droite));
        g.fillRoundedRectangle(r, rayon);
        if (survol)
        {
            g.setColour(voileSurvol);
            g.fillRoundedRectangle(r, rayon);
        }
        g.setColour(juce::Colours::white);
    }
    else
    {
        g.setColour(survol ? p.contour : p.surface);
        g.fillRoundedRectangle(r, rayon);

        if (etat == Etat::EnEcoute || etat == Etat::EnCalcul)
        {
            // Computing shows a full bar whatever the progress says; while listening, not-a-number
            // counts as 0 and the rest is held between 0 and 1.
            const float q = etat == Etat::EnCalcul
                                ? 1.0f
                                : (std::isnan(progression) ? 0.0f : juce::jlimit(0.0f, 1.0f, progression));
            juce::Graphics::ScopedSaveState garde(g);
            juce::Path pilule;
            pilule.addRoundedRectangle(r, rayon);
            // The bar is a plain rectangle, so the clip gives it the pill's round ends. It is
            // lifted at the end of this block, before the outline is drawn over the bar.
            g.reduceClipRegion(pilule);
            g.setGradientFill(juce::ColourGradient::horizontal(corailFonce.withAlpha(opaciteProgression), gauche,
                                                               orangeFonce.withAlpha(opaciteProgression), droite));
            g.fillRect(juce::Rectangle<float>(gauche, r.getY(), q * r.getWidth(), r.getHeight()));
        }

        const juce::Rectangle<float> bord(1.0f, 1.0f, std::max(r.getWidth() - 1.0f, 0.0f),
                                          std::max(r.getHeight() - 1.0f, 0.0f));
        g.setGradientFill(juce::ColourGradient::horizontal(corail, gauche, orange, droite));
        g.drawRoundedRectangle(bord, rayon, 1.5f);
        g.setColour(p.texte);
    }

    g.setFont(sorvelin::police(12.0f, true));
    // The label keeps 10 pixels free on each side and stays on one line, squeezed to 80 % of its
    // width at most before it is shortened.
    g.drawFittedText(libelle, 10, 0, std::max(getWidth() - 20, 0), getHeight(), juce::Justification::centred, 1, 0.8f);
}
