#include "plugin/editeur/Logo.h"

#include "RessourcesBinaires.h"
#include "plugin/editeur/Theme.h"

namespace sorvelin
{

namespace
{
// Nine bars 7 units wide with round ends, in a 100 x 100 box, y downwards:
// each bar from its top to y = 86.5, the tops forming a symmetric V.
const char* const icone = "M4.5 13.5A3.5 3.5 0 0 1 11.5 13.5L11.5 86.5A3.5 3.5 0 0 1 4.5 86.5Z"
                          "M15 31.5A3.5 3.5 0 0 1 22 31.5L22 86.5A3.5 3.5 0 0 1 15 86.5Z"
                          "M25.5 49.5A3.5 3.5 0 0 1 32.5 49.5L32.5 86.5A3.5 3.5 0 0 1 25.5 86.5Z"
                          "M36 65.5A3.5 3.5 0 0 1 43 65.5L43 86.5A3.5 3.5 0 0 1 36 86.5Z"
                          "M46.5 79.5A3.5 3.5 0 0 1 53.5 79.5L53.5 86.5A3.5 3.5 0 0 1 46.5 86.5Z"
                          "M57 65.5A3.5 3.5 0 0 1 64 65.5L64 86.5A3.5 3.5 0 0 1 57 86.5Z"
                          "M67.5 49.5A3.5 3.5 0 0 1 74.5 49.5L74.5 86.5A3.5 3.5 0 0 1 67.5 86.5Z"
                          "M78 31.5A3.5 3.5 0 0 1 85 31.5L85 86.5A3.5 3.5 0 0 1 78 86.5Z"
                          "M88.5 13.5A3.5 3.5 0 0 1 95.5 13.5L95.5 86.5A3.5 3.5 0 0 1 88.5 86.5Z";

// The icon point placed at p, and the unit height the icon is scaled from.
constexpr float iconeX = 4.5f, iconeY = 50.0f, iconeUnites = 80.0f;
// Wordmark: capital height in font units, and where it starts right of the
// icon (in icon units, then in capital heights, then in font units).
constexpr float hauteurCapitales = 750.0f;
constexpr float ecartIcone = 91.0f, ecartHauteurs = 0.35f, approcheNom = 2.0f;

struct Traces
{
    juce::Path icone;
    juce::Path nom;
};

const Traces& lesTraces()
{
    static const Traces t{
        juce::Drawable::parseSVGPath(icone),
        juce::Drawable::parseSVGPath(juce::String::fromUTF8(ressources::nom_svgpath, ressources::nom_svgpathSize))};
    return t;
}
} // namespace

void dessinerLogo(juce::Graphics& g, juce::Point<float> p, float hauteur, juce::Colour couleur)
{
    const auto& t = lesTraces();

    const float k = 1.5f * hauteur / iconeUnites;
    const auto placeIcone = juce::AffineTransform::scale(k).translated(p.x - iconeX * k, p.y - iconeY * k);
    const auto cadre = t.icone.getBoundsTransformed(placeIcone);
    g.setGradientFill(juce::ColourGradient(corail, cadre.getBottomLeft(), orange, cadre.getTopRight(), false));
    g.fillPath(t.icone, placeIcone);

    const float v = hauteur / hauteurCapitales;
    g.setColour(couleur);
    g.fillPath(t.nom, juce::AffineTransform::scale(v).translated(
                          p.x + ecartIcone * k + ecartHauteurs * hauteur - approcheNom * v, p.y + hauteur / 2.0f));
}

} // namespace sorvelin
