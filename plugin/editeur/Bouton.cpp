/*
 * Draws a rotary knob around a slider that handles the mouse but paints nothing. The attachment
 * ties the slider to its parameter; each change of value asks for a repaint, and paint calls
 * preparerTraces before it fills the shapes. Those shapes are kept between paints and stroked
 * again only when something they depend on has changed.
 */
#include "plugin/editeur/Bouton.h"

#include "plugin/editeur/SansDessin.h"
#include "plugin/editeur/Theme.h"

#include <cmath>

namespace
{
using juce::MathConstants;

constexpr float debutCourse = 1.25f * MathConstants<float>::pi; // 225 degrees, lower left
constexpr float course = 1.5f * MathConstants<float>::pi;       // 270 degrees, open at the bottom
// Angles run clockwise from the top, and this is the middle of the track: 225 + 135 = 360 degrees,
// straight up.
constexpr float sommet = 2.0f * MathConstants<float>::pi;       // where a centred knob's arc starts
constexpr float epaisseur = 7.0f, epaisseurAiguille = 3.0f;
constexpr int marge = 6, bandeTextes = 52, hauteurTextes = 46, hauteurTitre = 18, hauteurValeur = 14;

const juce::PathStrokeType trait{epaisseur, juce::PathStrokeType::curved, juce::PathStrokeType::rounded};

// 0 at the range's start, 1 at its end, whatever the slider was given.
float fraction(double v, double debut, double fin)
{
    // An empty or reversed range gives 0 instead of a division by zero.
    if (!(fin > debut) || std::isnan(v))
        return 0.0f;
    return (float) juce::jlimit(0.0, 1.0, (v - debut) / (fin - debut));
}
} // namespace

SorvelinEditor::Bouton::Bouton(juce::AudioProcessorValueTreeState& etatParametres, const juce::String& identifiant,
                               juce::String t, juce::String a, bool c, juce::String u)
    : titre(std::move(t)), aide(std::move(a)), unite(std::move(u)), centre(c)
{
    auto* parametre = etatParametres.getParameter(identifiant);
    jassert(parametre != nullptr);

    curseur.setSliderStyle(juce::Slider::RotaryVerticalDrag);
    curseur.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    // The parameter's default is stored between 0 and 1, while the slider wants it in real units.
    if (parametre != nullptr)
        curseur.setDoubleClickReturnValue(true, parametre->convertFrom0to1(parametre->getDefaultValue()));
    curseur.setLookAndFeel(&sorvelin::sansDessin);
    curseur.onValueChange = [this] { repaint(); };
    addAndMakeVisible(curseur);

    if (parametre != nullptr)
        attache = std::make_unique<juce::SliderParameterAttachment>(*parametre, curseur, etatParametres.undoManager);

    // The knob itself ignores clicks and only its child slider takes them, so the texts do not
    // react.
    setInterceptsMouseClicks(false, true);
}

SorvelinEditor::Bouton::~Bouton()
{
    // The attachment refers to the slider, so it goes first; the slider then lets go of the shared
    // look-and-feel, which it does not own.
    attache.reset();
    curseur.setLookAndFeel(nullptr);
}

void SorvelinEditor::Bouton::resized()
{
    // A knob of 100 by 130 gets a slider of 88 by 72 at (6, 6), ending 52 pixels above the bottom.
    const int w = getWidth() - 2 * marge, h = getHeight() - (bandeTextes + marge);
    curseur.setBounds(marge, marge, std::max(w, 0), std::max(h, 0));
}

void SorvelinEditor::Bouton::montrerAide(juce::String nouvelle)
{
    aide = std::move(nouvelle);
    repaint();
}

juce::String SorvelinEditor::Bouton::texteValeur() const
{
    const double v = curseur.getValue();
    // The limit keeps lround within a 32-bit long. Going through an integer also means -0.4 is
    // written "0", not "-0".
    const long n = std::isfinite(v) ? std::lround(juce::jlimit(-1.0e9, 1.0e9, v)) : 0;
    juce::String texte(n);
    if (!centre)
        texte << unite;
    return texte;
}

void SorvelinEditor::Bouton::preparerTraces()
{
    const auto boite = curseur.getBounds();
    const double v = curseur.getValue();
    // Whatever else the shapes or the value text come to depend on must join this comparison, or
    // an old drawing would stay.
    if (tracesPrets && boite == boiteTraces && v == valeurTraces && unite == uniteTraces && centre == centreTraces)
        return;

    // Worked out before the saved box is overwritten. The track depends on the box alone, so a new
    // value leaves it as it is.
    const bool autreBoite = !tracesPrets || boite != boiteTraces;
    tracesPrets = true;
    boiteTraces = boite;
    valeurTraces = v;
    uniteTraces = unite;
    centreTraces = centre;
    texteTraces = texteValeur();

    boiteArc = boite.toFloat().reduced(3.0f);
    const auto c = boiteArc.getCentre();
    const float r = std::min(boiteArc.getWidth(), boiteArc.getHeight()) / 2.0f;

    if (autreBoite)
        piste.clear();
    arc.clear();
    aiguille.clear();
    avecArc = false;
    if (r <= 0.0f) // a knob too small for its track draws only its texts
        return;

    if (autreBoite)
    {
        juce::Path p;
        p.addCentredArc(c.x, c.y, r, r, 0.0f, debutCourse, debutCourse + course, true);
        trait.createStrokedPath(piste, p);
    }

    const float a = debutCourse + course * fraction(v, curseur.getMinimum(), curseur.getMaximum());
    const float a0 = centre ? sommet : debutCourse;
    // With a range of 0 to 100, a centred knob at 50 has both angles at 360 degrees. Without this
    // test the rounded ends would still leave a dot there.
    avecArc = std::abs(a - a0) > 0.01f;
    if (avecArc)
    {
        juce::Path p;
        // Below the middle the value's angle comes before the top: at 25 the arc runs from 292.5
        // to 360 degrees.
        p.addCentredArc(c.x, c.y, r, r, 0.0f, std::min(a, a0), std::max(a, a0), true);
        trait.createStrokedPath(arc, p);
    }

    // The angle is clockwise from the top and y grows downwards, hence sine for x and minus cosine
    // for y: 360 degrees gives (0, -1), upwards.
    const juce::Point<float> sens{std::sin(a), -std::cos(a)};
    aiguille.addLineSegment({c + sens * (0.45f * r), c + sens * (r - 2.0f)}, epaisseurAiguille);
}

void SorvelinEditor::Bouton::paint(juce::Graphics& g)
{
    using sorvelin::SOMBRE;
    const int w = getWidth(), h = getHeight();

    preparerTraces();
    g.setColour(SOMBRE.trait);
    g.fillPath(piste);
    if (avecArc)
    {
        g.setGradientFill(juce::ColourGradient(SOMBRE.courbeDebut, boiteArc.getBottomLeft(), SOMBRE.courbeFin,
                                               boiteArc.getTopRight(), false));
        g.fillPath(arc);
    }
    g.setColour(SOMBRE.texte);
    g.fillPath(aiguille);

    const int t = std::min(h, hauteurTextes);
    g.setFont(sorvelin::police(13.5f, true));
    g.drawText(titre, 0, h - t, w, std::min(h, hauteurTitre), juce::Justification::centred, true);

    // The value gets what the title leaves, up to 14 pixels, and the help line the rest: 18 + 14 +
    // 14 out of 46. At a height of 18 or less only the title is drawn.
    const int e = std::min(t - hauteurTitre, hauteurValeur);
    if (e <= 0)
        return;
    g.setColour(SOMBRE.texteDiscret);
    g.setFont(sorvelin::mono(11.5f));
    g.drawText(texteTraces, 0, h - t + hauteurTitre, w, e, juce::Justification::centred, true);
    g.setFont(sorvelin::police(10.5f, false));
    g.drawText(aide, 0, h - t + hauteurTitre + e, w, t - hauteurTitre - e, juce::Justification::centred, true);
}
