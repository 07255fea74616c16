/*
 * Draws a parameter's name followed by a pill with one segment per choice, and sets the parameter
 * when the mouse is released on another segment. `resized` turns the text widths into the
 * `segments` rectangles, which painting, hovering and clicking all share. A click does not touch
 * `choix`: it goes to the parameter, whose attachment calls back with the new value and repaints,
 * so host changes and clicks take the same path.
 */
#include "plugin/editeur/ChoixStereo.h"

#include "plugin/editeur/Theme.h"

namespace
{
constexpr float hauteurPolice = 9.5f;
// Around each segment's text, and between the name and the pill, pixels.
constexpr float margeTexte = 7.0f, ecartNom = 6.0f;
} // namespace

SorvelinEditor::ChoixStereo::ChoixStereo(juce::RangedAudioParameter& parametre)
    : nom(parametre.getName(64)),
      attache(
          parametre,
          [this](float v)
          {
              // The value is rounded to an index and held to the labels. The inner `max` keeps the
              // upper bound at 0 when there are none.
              choix = juce::jlimit(0, std::max(libelles.size() - 1, 0), (int) std::lround(v));
              repaint();
          },
          nullptr)
{
    // The labels must be filled before the initial update below: with an empty list, a value of 2
    // would be limited to 0 and the wrong segment lit. A parameter that is not a choice leaves the
    // list empty, hence no segment.
    if (auto* c = dynamic_cast<juce::AudioParameterChoice*>(&parametre))
        libelles = c->choices;
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    attache.sendInitialUpdate();
}

SorvelinEditor::ChoixStereo::~ChoixStereo() = default;

int SorvelinEditor::ChoixStereo::largeurVoulue() const
{
    // Segments are measured in the bold font they are drawn with. The sum must match the layout in
    // `resized`; the 2 extra pixels leave at least 1.5 between the last segment and the pill's
    // right side, as on the left.
    const auto f = sorvelin::police(hauteurPolice, true);
    float l = sorvelin::police(hauteurPolice, false).getStringWidthFloat(nom) + ecartNom;
    for (const auto& t : libelles)
        l += f.getStringWidthFloat(t) + 2.0f * margeTexte;
    return (int) std::ceil(l) + 2;
}

void SorvelinEditor::ChoixStereo::resized()
{
    const auto f = sorvelin::police(hauteurPolice, true);
    const float h = (float) getHeight();
    const float x0 = sorvelin::police(hauteurPolice, false).getStringWidthFloat(nom) + ecartNom;
    // The half pixel on each side keeps the one-pixel outline, which straddles this rectangle,
    // inside the component.
    pilule = {x0 + 0.5f, 0.5f, std::max((float) getWidth() - x0 - 1.0f, 0.0f), std::max(h - 1.0f, 0.0f)};
    segments.clear();
    float x = pilule.getX() + 1.5f;
    for (const auto& t : libelles)
    {
        // A text 30 pixels wide takes a step of 44 and a rectangle of 42, which leaves a gap of 2
        // before the next segment.
        const float l = f.getStringWidthFloat(t) + 2.0f * margeTexte;
        segments.push_back({x, 2.0f, l - 2.0f, std::max(h - 4.0f, 0.0f)});
        x += l;
    }
}

int SorvelinEditor::ChoixStereo::segmentSous(float x) const
{
    // Each segment is widened by 1 pixel on both sides to share the gap: between segments ending
    // at 52 and starting at 54, the split is at 53. Over the name the result is -1.
    for (size_t i = 0; i < segments.size(); ++i)
        if (x >= segments[i].getX() - 1.0f && x < segments[i].getRight() + 1.0f)
            return (int) i;
    return -1;
}

void SorvelinEditor::ChoixStereo::mouseMove(const juce::MouseEvent& e)
{
    const int s = segmentSous((float) e.x);
    if (s != survol)
    {
        survol = s;
        repaint();
    }
}

void SorvelinEditor::ChoixStereo::mouseExit(const juce::MouseEvent&)
{
    survol = -1;
    repaint();
}

void SorvelinEditor::ChoixStereo::mouseUp(const juce::MouseEvent& e)
{
    // Released outside after a press inside: nothing.
    if (!getLocalBounds().contains(e.getPosition()))
        return;
    const int s = segmentSous((float) e.x);
    // A release on the segment already chosen writes nothing, so the host sees no empty change.
    if (s >= 0 && s != choix)
        attache.setValueAsCompleteGesture((float) s);
}

void SorvelinEditor::ChoixStereo::paint(juce::Graphics& g)
{
    using sorvelin::SOMBRE;
    const auto& p = *sorvelin::paletteActuelle;

    // The name sits on the dark picture.
    g.setColour(SOMBRE.texteDiscret);
    g.setFont(sorvelin::police(hauteurPolice, false));
    g.drawText(nom, juce::Rectangle<float>(0.0f, 0.0f, pilule.getX() - 0.5f, (float) getHeight()),
               juce::Justification::centredLeft, false);

    g.setColour(p.surface);
    g.fillRoundedRectangle(pilule, pilule.getHeight() / 2.0f);
    g.setColour(p.contour);
    g.drawRoundedRectangle(pilule, pilule.getHeight() / 2.0f, 1.0f);

    g.setFont(sorvelin::police(hauteurPolice, true));
    for (size_t i = 0; i < segments.size(); ++i)
    {
        const auto& r = segments[i];
        // The chosen segment is tested first, so hovering over it does not change its look.
        if ((int) i == choix)
        {
            g.setGradientFill(
                juce::ColourGradient::horizontal(sorvelin::corailFonce, r.getX(), sorvelin::orangeFonce, r.getRight()));
            g.fillRoundedRectangle(r, r.getHeight() / 2.0f);
            g.setColour(juce::Colours::white);
        }
        else
        {
            if ((int) i == survol)
            {
                g.setColour(p.trait);
                g.fillRoundedRectangle(r, r.getHeight() / 2.0f);
            }
            g.setColour(p.texteSecondaire);
        }
        g.drawText(libelles[(int) i], r, juce::Justification::centred, false);
    }
}
