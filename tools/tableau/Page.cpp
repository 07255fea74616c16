#include "tools/tableau/Page.h"

#include "plugin/table/TableParametres.h"
#include "quendal/Texte.h"
#include "quendal/reseau/Message.h"
#include "tools/tableau/Familles.h"

namespace sorvelin::tableau
{

// The page's files, embedded by the build (cmake/Incorporer.cmake) from
// tools/tableau/page/, each null-terminated.
namespace incorpore
{
extern const char tableauHtml[];
extern const char tableauJs[];
extern const char tableauCss[];
} // namespace incorpore

namespace
{
// The control each parameter gets, from the parameter table: its kind, its
// range and unit for a slider, its texts for a choice (as many as it has).
juce::String genres()
{
    auto* racine = new juce::DynamicObject();
    for (const auto& d : tableParametres())
    {
        auto* o = new juce::DynamicObject();
        const char* genre = d.genre == Genre::interrupteur ? "interrupteur"
                            : d.genre == Genre::choix      ? "choix"
                            : d.genre == Genre::frequence  ? "frequence"
                                                           : "curseur";
        o->setProperty("genre", genre);
        o->setProperty("debut", d.debut);
        o->setProperty("fin", d.fin);
        // The amounts are percentages, as the plug-in's knobs show them (all
        // but the centred one, "brillance", which shows its bare number); the
        // host's label says so for "profondeur" only. A frequency's text
        // carries its unit.
        const bool pourcent = d.genre == Genre::lineaire && juce::String(d.unite).isEmpty() && d.debut >= 0.0f;
        const juce::String unite = pourcent ? "%" : d.unite;
        o->setProperty("unite", unite);
        juce::Array<juce::var> choix;
        if (d.genre == Genre::choix)
            for (int c = 0; c < sorvelin::nombreChoix(d); ++c)
                choix.add(quendal::fr(d.choix[(size_t) c]));
        o->setProperty("choix", choix);
        o->setProperty("memoire", d.quoi != Parametre::retrait);
        racine->setProperty(d.id, juce::var(o));
    }
    return juce::JSON::toString(juce::var(racine), true);
}

// Each family's label and the words of "appliquer …", by enumerator name.
juce::String familles()
{
    auto* racine = new juce::DynamicObject();
    for (const auto& f : formulations())
        racine->setProperty(
            quendal::mixauto::nomFamille(f.famille),
            quendal::reseau::objet({{"libelle", quendal::fr(f.libelle)}, {"aToutes", quendal::fr(f.aToutes)}}));
    return juce::JSON::toString(juce::var(racine), true);
}
} // namespace

juce::String page()
{
    return quendal::fr(incorpore::tableauHtml);
}

juce::String style()
{
    return quendal::fr(incorpore::tableauCss);
}

juce::String script()
{
    // A switch reads as the plug-in reads it.
    return "'use strict';\nconst GENRES = " + genres() + ";\nconst FAMILLES = " + familles() +
           ";\nconst SEUIL_ACTIF = " + juce::String(quendal::parametres::seuilActif) + ";\n" +
           quendal::fr(incorpore::tableauJs);
}

} // namespace sorvelin::tableau
