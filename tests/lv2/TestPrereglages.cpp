#include "lv2/Banc.h"

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/presets/presets.h>

#include <cmath>
#include <limits>
#include <map>

namespace
{
using namespace banc;

// The presets a host finds for the plug-in, by the name it lists, each loaded
// as a state.
std::map<std::string, Etat> prereglagesDe(const Variante& v)
{
    auto& monde = Monde::commun();
    std::map<std::string, Etat> trouves;
    const auto* plugin = monde.greffon(v.uri);
    if (plugin == nullptr)
        return trouves;
    LilvNodes* lies = lilv_plugin_get_related(plugin, monde.uri(LV2_PRESETS__Preset));
    LILV_FOREACH(nodes, i, lies)
    {
        const auto* prereglage = lilv_nodes_get(lies, i);
        lilv_world_load_resource(monde.monde, prereglage);
        const Noeud nom(lilv_world_get(monde.monde, prereglage, monde.uri(LILV_NS_RDFS "label"), nullptr));
        Etat etat(lilv_state_new_from_world(monde.monde, &monde.carte.map, prereglage));
        if (nom.get() != nullptr && etat != nullptr)
            trouves.emplace(lilv_node_as_string(nom), std::move(etat));
        else
            ADD_FAILURE() << "préréglage sans nom ou illisible : " << lilv_node_as_uri(prereglage);
    }
    lilv_nodes_free(lies);
    return trouves;
}

// The port values a state carries, in the table's order; NaN where it has
// none.
Valeurs valeursDe(const LilvState* etat)
{
    Valeurs valeurs;
    valeurs.fill(std::numeric_limits<float>::quiet_NaN());
    lilv_state_emit_port_values(
        etat,
        [](const char* symbole, void* v, const void* valeur, uint32_t taille, uint32_t type)
        {
            auto& lues = *static_cast<Valeurs*>(v);
            const auto* d = sorvelin::trouverParametre(juce::String::fromUTF8(symbole));
            if (d != nullptr && type == Monde::commun().carte.numero(LV2_ATOM__Float) && taille == sizeof(float))
                lues[(size_t) d->quoi] = *static_cast<const float*>(valeur);
            else
                ADD_FAILURE() << "port inattendu : " << symbole;
        },
        &valeurs);
    return valeurs;
}

// What a preset's state should carry: its values, NaN for the parameters it
// does not give.
Valeurs portees(const sorvelin::Prereglage& p)
{
    Valeurs v;
    v.fill(std::numeric_limits<float>::quiet_NaN());
    return avecPrereglage(v, p);
}

bool memes(const Valeurs& a, const Valeurs& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i]))))
            return false;
    return true;
}

class LV2Prereglages : public testing::TestWithParam<Variante>
{
};
} // namespace

// Each plug-in offers the table's presets under their French names, each
// with the values the table gives and no other.
TEST_P(LV2Prereglages, ceuxDeLaTable)
{
    const auto trouves = prereglagesDe(GetParam());
    EXPECT_EQ(trouves.size(), (size_t) sorvelin::nombrePrereglages);
    for (const auto& p : sorvelin::tablePrereglages())
    {
        SCOPED_TRACE(p.id);
        const auto it = trouves.find(p.nom);
        ASSERT_NE(it, trouves.end()) << p.nom;
        EXPECT_STREQ(lilv_state_get_label(it->second.get()), p.nom);
        EXPECT_EQ(lilv_state_get_num_properties(it->second.get()), 0u);
        EXPECT_TRUE(memes(valeursDe(it->second.get()), portees(p)));
    }
}

// A preset applied as hosts apply one (its values written to the ports): the
// ports hold its values, the parameters come to hold them, and the sound is
// no longer the default's, except for the default preset itself.
TEST_P(LV2Prereglages, appliquesParLesPorts)
{
    const auto trouves = prereglagesDe(GetParam());
    const auto entree = voix(GetParam().canaux, 44100.0, 2.0);
    Greffon neuf(GetParam(), 44100.0);
    neuf.entree = entree;
    neuf.jouerTout(512);

    for (const auto& p : sorvelin::tablePrereglages())
    {
        SCOPED_TRACE(p.id);
        const auto it = trouves.find(p.nom);
        ASSERT_NE(it, trouves.end());
        Greffon g(GetParam(), 44100.0);
        g.restaurer(it->second.get());
        const auto attendues = avecPrereglage(defauts(), p);
        EXPECT_EQ(g.controles, attendues);
        g.entree = entree;
        g.jouerTout(512);

        // The voice presets move the zone's edges alone, where this voice has
        // little: a change well above rounding, far below the others'.
        const double ecart = ecartDb(g.sortie, neuf.sortie);
        if (&p == &sorvelin::tablePrereglages()[0])
            EXPECT_EQ(ecart, -std::numeric_limits<double>::infinity());
        else
            EXPECT_GT(ecart, -80.0);

        std::optional<EtatLu> lu;
        EXPECT_TRUE(attendre(
            [&]
            {
                lu = lireEtat(g.texteEtat());
                return lu && lu->valeurs == attendues;
            }));
    }
}

INSTANTIATE_TEST_SUITE_P(Variantes, LV2Prereglages, testing::ValuesIn(variantes),
                         [](const auto& cas) { return nomDeCas(cas.param); });
