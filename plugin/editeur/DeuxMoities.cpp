/*
 * Draws a two-way selector and turns pointer movement and releases into a choice. The chosen half
 * is not stored here: paint() and mouseUp() ask the derived class through selection(), and a
 * release on the other half goes to choisir(). mouseUp() does not repaint, so the derived class
 * has to do it once its selection changes.
 */
#include "plugin/editeur/DeuxMoities.h"

#include "plugin/editeur/Theme.h"

namespace sorvelin
{

namespace
{
// The half under x in a selector w pixels wide: the right one from w / 2 on.
int moitie(int x, int w)
{
    // For an odd width the extra pixel goes to the right: with w = 65 the limit is 32, leaving 32
    // pixels on the left and 33 on the right.
    return x >= w / 2 ? 1 : 0;
}
} // namespace

DeuxMoities::DeuxMoities(juce::String g, juce::String d, float h)
    : gauche(std::move(g)), droite(std::move(d)), hauteurPolice(h)
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void DeuxMoities::mouseMove(const juce::MouseEvent& e)
{
    const int s = moitie(e.x, getWidth());
    // Moves within the same half change nothing on screen, so they cost no repaint.
    if (s != survol)
    {
        survol = s;
        repaint();
    }
}

void DeuxMoities::mouseExit(const juce::MouseEvent&)
{
    survol = -1;
    repaint();
}

void DeuxMoities::mouseUp(const juce::MouseEvent& e)
{
    // Released outside after a press inside: nothing.
    if (!getLocalBounds().contains(e.getPosition()))
        return;
    // The release position decides, so a press on one half dragged to the other picks the other.
    const int s = moitie(e.x, getWidth());
    if (s != selection())
        choisir(s);
}

void DeuxMoities::paint(juce::Graphics& g)
{
    const auto& p = *paletteActuelle;
    if (corps.isEmpty() || getLocalBounds() != tailleFormes)
    {
        tailleFormes = getLocalBounds();
        const auto r = contourPilule(tailleFormes);
        const float w = r.getWidth(), h = r.getHeight();
        corps.clear();
        corps.addRoundedRectangle(r, h / 2.0f);

        // The insets leave 2.5 pixels to the outline. In a 196 x 30 selector, w = 195 and a =
        // 92.5, so the halves run from 3 to 95.5 and from 100.5 to 193.
        const float a = std::max(w / 2.0f - 5.0f, 0.0f), b = std::max(h - 5.0f, 0.0f);
        cadres[0] = {3.0f, 3.0f, a, b};
        cadres[1] = {w / 2.0f + 3.0f, 3.0f, a, b};
        for (int i = 0; i < 2; ++i)
        {
            moities[i].clear();
            moities[i].addRoundedRectangle(cadres[i], b / 2.0f);
        }
    }

    g.setColour(p.surface);
    g.fillPath(corps);
    g.setColour(p.contour);
    g.strokePath(corps, juce::PathStrokeType(1.0f));

    g.setFont(police(hauteurPolice, true));
    const int choisie = selection();
    for (int i = 0; i < 2; ++i)
    {
        const auto& cadre = cadres[i];
        if (i == choisie)
        {
            g.setGradientFill(
                juce::ColourGradient::horizontal(corailFonce, cadre.getX(), orangeFonce, cadre.getRight()));
            g.fillPath(moities[i]);
            g.setColour(juce::Colours::white);
        }
        else
        {
            if (i == survol)
            {
                g.setColour(p.trait);
                g.fillPath(moities[i]);
            }
            g.setColour(p.texteSecondaire);
        }
        g.drawText(i == 0 ? gauche : droite, cadre, juce::Justification::centred, true);
    }
}

} // namespace sorvelin
