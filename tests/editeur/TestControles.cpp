#include "aides/Gestes.h"
#include "aides/Processeur.h"
#include "editeur/Outils.h"
#include "editeur/Sonde.h"
#include "plugin/editeur/Theme.h"
#include "quendal/Texte.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Bouton = SorvelinEditor::Bouton;
using juce::MathConstants;
using sorvelin::Parametre;

int indexDe(Parametre p)
{
    return (int) p;
}

// A knob alone, at the size it has in the default window.
struct Molette
{
    explicit Molette(Parametre quoi, bool centre = false)
        : bouton(processeur.parametres, sorvelin::id(quoi), "Titre", "aide", centre)
    {
        bouton.setSize(167, 146);
    }

    // A point of the knob's track circle, at an angle measured clockwise from
    // 12 o'clock.
    juce::Point<int> surLaPiste(float angle) const
    {
        const auto boite = SondeEditeur::curseur(bouton).getBounds().toFloat().reduced(3.0f);
        const float r = std::min(boite.getWidth(), boite.getHeight()) / 2.0f;
        const auto c = boite.getCentre();
        return {(int) std::floor(c.x + r * std::sin(angle)), (int) std::floor(c.y - r * std::cos(angle))};
    }

    SorvelinProcessor processeur;
    Bouton bouton;
};

bool piste(juce::Colour c)
{
    return c == sorvelin::SOMBRE.trait;
}

// On the knob's track: where the value arc passes (true) or not (false).
bool sousLArc(const juce::Image& image, juce::Point<int> p)
{
    return outils::rouge(image.getPixelAt(p.x, p.y));
}

constexpr float neufHeures = 1.5f * MathConstants<float>::pi, troisHeures = 0.5f * MathConstants<float>::pi;
constexpr float dixHeuresEtDemie = 1.75f * MathConstants<float>::pi, uneHeureEtDemie = 0.25f * MathConstants<float>::pi;
} // namespace

// The value arcs at the values the knobs are read at, and the value texts.
TEST(Bouton, arcsEtTextesAuxValeursRemarquables)
{
    struct Cas
    {
        Parametre quoi;
        bool centre;
        float valeur;
        const char* texte;
        bool gauche, droite; // arc at 9 o'clock, at 3 o'clock
        const char* fichier;
    };
    const Cas cas[] = {
        {Parametre::brillance, true, -100, "-100", true, false, "bouton-brillance-moins-100"},
        {Parametre::brillance, true, 0, "0", false, false, "bouton-brillance-0"},
        {Parametre::brillance, true, 100, "100", false, true, "bouton-brillance-100"},
        {Parametre::brillance, true, -40, "-40", false, false, "bouton-brillance-moins-40"},
        {Parametre::resonances, false, 0, "0 %", false, false, "bouton-resonances-0"},
        {Parametre::resonances, false, 60, "60 %", true, false, "bouton-resonances-60"},
        {Parametre::profondeur, false, 100, "100 %", true, false, "bouton-profondeur-100"},
        {Parametre::profondeur, false, 300, "300 %", true, true, "bouton-profondeur-300"},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.fichier);
        Molette m(c.quoi, c.centre);
        aides::regler(m.processeur, sorvelin::id(c.quoi), c.valeur);
        EXPECT_EQ(m.bouton.texteValeur(), c.texte);

        const auto image = outils::rendre(m.bouton);
        outils::sauver(outils::surFond(image), c.fichier);
        EXPECT_EQ(sousLArc(image, m.surLaPiste(neufHeures)), c.gauche);
        EXPECT_EQ(sousLArc(image, m.surLaPiste(troisHeures)), c.droite);
        if (!c.gauche)
        {
            EXPECT_TRUE(piste(image.getPixelAt(m.surLaPiste(neufHeures).x, m.surLaPiste(neufHeures).y)));
        }
    }

    // Centred: -100 covers the left half up to the top, nothing right of it.
    Molette m(Parametre::brillance, true);
    aides::regler(m.processeur, "brillance", -100);
    auto image = outils::rendre(m.bouton);
    EXPECT_TRUE(sousLArc(image, m.surLaPiste(dixHeuresEtDemie)));
    EXPECT_FALSE(sousLArc(image, m.surLaPiste(uneHeureEtDemie)));
    // -40 draws a short arc left of the top, not down to 9 o'clock.
    aides::regler(m.processeur, "brillance", -40);
    image = outils::rendre(m.bouton);
    EXPECT_TRUE(sousLArc(image, m.surLaPiste(1.9f * MathConstants<float>::pi)));
    EXPECT_FALSE(sousLArc(image, m.surLaPiste(uneHeureEtDemie)));
}

// A value the host pushes past the range draws the arc at the range's end.
TEST(Bouton, valeurHorsPlageArcBorne)
{
    Molette m(Parametre::profondeur);
    auto& parametre = aides::parametre(m.processeur, "profondeur");
    parametre.setValueNotifyingHost(1.0f);
    const auto auMax = outils::rendre(m.bouton);
    parametre.setValueNotifyingHost(1.7f);
    EXPECT_TRUE(outils::memesPixels(outils::rendre(m.bouton), auMax));
    EXPECT_EQ(m.bouton.texteValeur(), "300 %");

    parametre.setValueNotifyingHost(0.0f);
    const auto auMin = outils::rendre(m.bouton);
    parametre.setValueNotifyingHost(-3.0f);
    EXPECT_TRUE(outils::memesPixels(outils::rendre(m.bouton), auMin));
    EXPECT_EQ(m.bouton.texteValeur(), "25 %");
}

// Sizes down to nothing draw what fits, never outside the knob.
TEST(Bouton, petitesTailles)
{
    Molette m(Parametre::resonances);
    for (const auto taille : {juce::Point<int>{0, 0}, {1, 1}, {12, 58}, {13, 59}, {40, 20}, {300, 60}, {20, 400}})
    {
        m.bouton.setSize(taille.x, taille.y);
        EXPECT_GE(SondeEditeur::curseur(m.bouton).getWidth(), 0);
        EXPECT_GE(SondeEditeur::curseur(m.bouton).getHeight(), 0);
        if (taille.x > 0 && taille.y > 0)
            outils::rendre(m.bouton);
    }
    m.bouton.setSize(13, 59);
    EXPECT_EQ(SondeEditeur::curseur(m.bouton).getBounds(), juce::Rectangle<int>(6, 6, 1, 1));
}

// Every knob of the window, on its parameter with its title, goes back to
// the parameter's default on a double-click, in one host gesture.
TEST(Bouton, doubleClicAuDefaut)
{
    auto p = aides::processeurPret(48000, 2);
    SorvelinEditor editeur(*p);
    SondeEditeur sonde{editeur};
    struct Cas
    {
        Bouton& bouton;
        Parametre quoi;
        const char* titre;
        bool centre;
        float autre, defaut;
    };
    for (const auto& c : {Cas{sonde.resonances(), Parametre::resonances, "Résonances", false, 15, 60},
                          Cas{sonde.equilibre(), Parametre::equilibre, "Équilibre", false, 90, 60},
                          Cas{sonde.brillance(), Parametre::brillance, "Brillance", true, -70, 0},
                          Cas{sonde.profondeur(), Parametre::profondeur, "Profondeur", false, 250, 100}})
    {
        const char* id = sorvelin::id(c.quoi);
        SCOPED_TRACE(id);
        EXPECT_EQ(SondeEditeur::titre(c.bouton), quendal::fr(c.titre));
        EXPECT_EQ(SondeEditeur::centre(c.bouton), c.centre);
        aides::regler(*p, id, c.autre);
        ASSERT_FLOAT_EQ((float) SondeEditeur::curseur(c.bouton).getValue(), c.autre);
        aides::Gestes gestes(*p);
        SondeEditeur::curseur(c.bouton).mouseDoubleClick(outils::souris(
            SondeEditeur::curseur(c.bouton), SondeEditeur::curseur(c.bouton).getLocalBounds().getCentre(), 2));
        EXPECT_FLOAT_EQ(aides::brut(*p, id), c.defaut);
        EXPECT_EQ(gestes.evenements, aides::Gestes::unParParametre({indexDe(c.quoi)}));
        EXPECT_EQ(SondeEditeur::curseur(c.bouton).getValue(), c.defaut);
    }
}
