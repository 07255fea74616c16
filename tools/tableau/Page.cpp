#include "tools/tableau/Page.h"

#include "plugin/table/TableParametres.h"
#include "quendal/Texte.h"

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
// The kind of control each parameter gets, from the parameter table.
juce::String genres()
{
    auto* racine = new juce::DynamicObject();
    for (const auto& d : tableParametres())
    {
        auto* o = new juce::DynamicObject();
        const char* genre = d.genre == Genre::interrupteur ? "interrupteur"
                            : d.genre == Genre::choix      ? "choix"
                                                           : "curseur";
        o->setProperty("genre", genre);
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
    // A switch or a choice reads as the plug-in reads it.
    return "'use strict';\nconst GENRES = " + genres() +
           ";\nconst SEUIL_ACTIF = " + juce::String(quendal::parametres::seuilActif) + ";\n" +
           quendal::fr(incorpore::tableauJs);
}

} // namespace sorvelin::tableau
