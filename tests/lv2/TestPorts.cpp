/*
 * Reads through lilv what the plug-in's LV2 description tells hosts about its ports, and compares
 * it with the parameter table and with fixed lists. The helpers turn lilv's node collections into
 * sets of URI strings, so properties and units are compared whole: a missing entry fails as surely
 * as an extra one, and order does not count. The first three tests need only the description; the
 * last one makes instances and plays a block on each. The tests run for each variant and assert
 * first that the plug-in was found, as later calls need it.
 */
#include "lv2/Banc.h"

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/port-props/port-props.h>
#include <lv2/units/units.h>

#include <map>
#include <set>
#include <string>

namespace
{
using namespace banc;
using sorvelin::Genre;

// Takes over the collection and frees it, so a caller passes lilv's result straight in and must
// not use it afterwards. The nodes must be URIs: lilv_node_as_uri gives null for other kinds, and
// no string can be built from that.
std::set<std::string> uris(LilvNodes* noeuds)
{
    std::set<std::string> s;
    // The macro pastes its first argument into lilv's function names (lilv_nodes_begin,
    // lilv_nodes_next), so "nodes" is no variable here.
    LILV_FOREACH(nodes, i, noeuds)
    s.insert(lilv_node_as_uri(lilv_nodes_get(noeuds, i)));
    // Only now, since the pointers read above belong to the nodes; the set holds copies.
    lilv_nodes_free(noeuds);
    return s;
}

std::set<std::string> proprietes(const LilvPlugin* p, const LilvPort* port)
{
    return uris(lilv_port_get_properties(p, port));
}

std::set<std::string> unites(const LilvPlugin* p, const LilvPort* port)
{
    return uris(lilv_port_get_value(p, port, Monde::commun().uri(LV2_UNITS__unit)));
}

// What each kind of parameter shows hosts: its port's properties and unit.
struct Allure
{
    std::set<std::string> proprietes;
    std::set<std::string> unites;
};

// Expected sets in full, not a minimum. Each kind has connectionOptional, so a host may leave a
// parameter's port unconnected; a frequency, for example, adds the logarithmic property and Hz,
// while switches and choices have no unit.
Allure allure(Genre g)
{
    switch (g)
    {
    case Genre::lineaire:
        return {{LV2_CORE__connectionOptional, LV2_CORE__integer}, {LV2_UNITS__pc}};
    case Genre::frequence:
        return {{LV2_CORE__connectionOptional, LV2_PORT_PROPS__logarithmic}, {LV2_UNITS__hz}};
    case Genre::interrupteur:
        return {{LV2_CORE__connectionOptional, LV2_CORE__toggled}, {}};
    case Genre::choix:
        return {{LV2_CORE__connectionOptional, LV2_CORE__integer, LV2_CORE__enumeration}, {}};
    }
    // Reached only by a value outside the cases. The empty sets then fail against a port that has
    // any property.
    return {};
}

class LV2Ports : public testing::TestWithParam<Variante>
{
  protected:
    // Looked up anew for each test, since GoogleTest builds a fixture object per test with its
    // parameter already set.
    const LilvPlugin* plugin = Monde::commun().greffon(GetParam().uri);
    Monde& monde = Monde::commun();

    bool est(const LilvPort* port, const char* classe) const { return lilv_port_is_a(plugin, port, monde.uri(classe)); }
};
} // namespace

// The ports' order is what hosts key saved values and automation by: in
// stereo, the audio, latency and host switches where the framework wrapper of
// earlier builds had them (Ardour's sessions keep those by index), the
// parameters in their host order; in mono the same controls after its audio.
TEST_P(LV2Ports, ordreFige)
{
    ASSERT_NE(plugin, nullptr);
    const std::vector<std::string> stereo{
        "entree_g", "entree_d",  "sortie_g", "sortie_d", "resonances", "equilibre", "latence", "freeWheeling",
        "enabled",  "brillance", "retrait",  "mode",     "profondeur", "bas",       "haut",    "stereo"};
    // Two audio ports fewer and no "stereo": 13 ports against 16. As "stereo" comes last in the
    // other list, each control here sits two places lower, "resonances" at 2 instead of 4.
    const std::vector<std::string> mono{"entree",       "sortie",  "resonances", "equilibre", "latence",
                                        "freeWheeling", "enabled", "brillance",  "retrait",   "mode",
                                        "profondeur",   "bas",     "haut"};
    const auto& attendus = GetParam().canaux == 2 ? stereo : mono;
    // The count is asserted before the loop, which would not notice a port added at the end.
    ASSERT_EQ(lilv_plugin_get_num_ports(plugin), attendus.size());
    for (uint32_t i = 0; i < attendus.size(); ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index(plugin, i);
        ASSERT_NE(port, nullptr) << i;
        EXPECT_EQ(lilv_node_as_string(lilv_port_get_symbol(plugin, port)), attendus[i]) << i;
    }

    // The audio first, inputs then outputs, and nothing else is audio.
    const int canaux = GetParam().canaux;
    for (uint32_t i = 0; i < lilv_plugin_get_num_ports(plugin); ++i)
    {
        SCOPED_TRACE(i);
        const auto* port = lilv_plugin_get_port_by_index(plugin, i);
        // Inputs and outputs are as many as the channels: indices 0 to 3 are audio in stereo, 0
        // and 1 in mono, the first half being inputs.
        const bool audio = i < 2u * (uint32_t) canaux;
        EXPECT_EQ(est(port, LV2_CORE__AudioPort), audio);
        EXPECT_EQ(est(port, LV2_CORE__ControlPort), !audio);
        if (audio)
        {
            EXPECT_TRUE(est(port, i < (uint32_t) canaux ? LV2_CORE__InputPort : LV2_CORE__OutputPort));
            // Without connectionOptional, the host has to connect the audio ports.
            EXPECT_TRUE(proprietes(plugin, port).empty());
        }
        EXPECT_FALSE(est(port, LV2_ATOM__AtomPort));
    }
}

// The parameters are input control ports named, bounded and shown as
// the table describes them.
TEST_P(LV2Ports, parametresCommeLaTable)
{
    ASSERT_NE(plugin, nullptr);
    for (const auto& d : sorvelin::tableParametres())
    {
        SCOPED_TRACE(d.id);
        const auto* port = lilv_plugin_get_port_by_symbol(plugin, monde.chaine(d.id));
        // "stereo" means nothing to the mono, which has no port for it.
        if (GetParam().canaux == 1 && d.quoi == sorvelin::Parametre::stereo)
        {
            EXPECT_EQ(port, nullptr);
            continue;
        }
        ASSERT_NE(port, nullptr);
        const Noeud nom(lilv_port_get_name(plugin, port));
        EXPECT_STREQ(lilv_node_as_string(nom), d.nom);
        EXPECT_TRUE(est(port, LV2_CORE__InputPort));
        EXPECT_TRUE(est(port, LV2_CORE__ControlPort));

        LilvNode *defaut = nullptr, *minimum = nullptr, *maximum = nullptr;
        lilv_port_get_range(plugin, port, &defaut, &minimum, &maximum);
        // The caller owns the three nodes, so they are handed over before the assertion below,
        // which can leave the test.
        const Noeud d0(defaut), d1(minimum), d2(maximum);
        ASSERT_TRUE(defaut != nullptr && minimum != nullptr && maximum != nullptr);
        EXPECT_EQ(lilv_node_as_float(defaut), d.defaut);
        EXPECT_EQ(lilv_node_as_float(minimum), d.debut);
        EXPECT_EQ(lilv_node_as_float(maximum), d.fin);

        const auto attendue = allure(d.genre);
        EXPECT_EQ(proprietes(plugin, port), attendue.proprietes);
        EXPECT_EQ(unites(plugin, port), attendue.unites);

        // Keyed by value, so the order in which lilv lists the points does not matter.
        std::map<float, std::string> points;
        // lilv returns null for a port without scale points, and the map then stays empty.
        if (LilvScalePoints* liste = lilv_port_get_scale_points(plugin, port))
        {
            LILV_FOREACH(scale_points, i, liste)
            {
                const auto* point = lilv_scale_points_get(liste, i);
                points[lilv_node_as_float(lilv_scale_point_get_value(point))] =
                    lilv_node_as_string(lilv_scale_point_get_label(point));
            }
            lilv_scale_points_free(liste);
        }
        // A choice's index is its port value: the label at index 1 must belong to the point at
        // 1.0.
        std::map<float, std::string> choix;
        for (int c = 0; c < sorvelin::nombreChoix(d); ++c)
            choix[(float) c] = d.choix[(size_t) c];
        if (d.genre == Genre::choix || d.genre == Genre::interrupteur)
            EXPECT_EQ(points, choix);
        else
            EXPECT_TRUE(points.empty());
    }
}

// The other controls: the latency, reported to hosts, and the host's own
// bypass and free-wheeling switches, none of them for a generic window; and
// nothing the host must provide.
TEST_P(LV2Ports, latenceInterrupteursDeLHoteEtRienDExige)
{
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(lilv_plugin_verify(plugin));
    const Noeud nom(lilv_plugin_get_name(plugin));
    EXPECT_STREQ(lilv_node_as_string(nom), GetParam().nomGreffon);

    const auto* latence = lilv_plugin_get_port_by_symbol(plugin, monde.chaine("latence"));
    ASSERT_NE(latence, nullptr);
    EXPECT_TRUE(est(latence, LV2_CORE__OutputPort));
    EXPECT_EQ(proprietes(plugin, latence),
              (std::set<std::string>{LV2_CORE__reportsLatency, LV2_CORE__integer, LV2_CORE__connectionOptional,
                                     LV2_PORT_PROPS__notOnGUI}));
    EXPECT_EQ(uris(lilv_port_get_value(plugin, latence, monde.uri(LV2_CORE__designation))),
              std::set<std::string>{LV2_CORE__latency});
    ASSERT_TRUE(lilv_plugin_has_latency(plugin));
    // Found by symbol or by its latency role, it must be the same port.
    EXPECT_EQ(lilv_plugin_get_port_by_index(plugin, lilv_plugin_get_latency_port_index(plugin)), latence);

    struct Interrupteur
    {
        const char* designation;
        float defaut;
    };
    // Looked up by designation, as a host finds them, whatever their symbols. The defaults leave
    // the plug-in enabled and free-wheeling off.
    for (const auto [designation, defaut] :
         {Interrupteur{LV2_CORE__enabled, 1.0f}, Interrupteur{LV2_CORE__freeWheeling, 0.0f}})
    {
        SCOPED_TRACE(designation);
        const auto* port =
            lilv_plugin_get_port_by_designation(plugin, monde.uri(LV2_CORE__InputPort), monde.uri(designation));
        ASSERT_NE(port, nullptr);
        EXPECT_TRUE(est(port, LV2_CORE__ControlPort));
        EXPECT_EQ(proprietes(plugin, port),
                  (std::set<std::string>{LV2_CORE__toggled, LV2_CORE__connectionOptional, LV2_PORT_PROPS__notOnGUI}));
        LilvNode *d = nullptr, *minimum = nullptr, *maximum = nullptr;
        lilv_port_get_range(plugin, port, &d, &minimum, &maximum);
        const Noeud d0(d), d1(minimum), d2(maximum);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(lilv_node_as_float(d), defaut);
    }
    EXPECT_TRUE(uris(lilv_plugin_get_required_features(plugin)).empty());
}

// The latency port reads the delay once the plug-in has run, at the rates
// where it changes, the highest within the port's declared maximum.
TEST_P(LV2Ports, latenceSelonLaFrequence)
{
    ASSERT_NE(plugin, nullptr);
    LilvNode *defaut = nullptr, *minimum = nullptr, *maximum = nullptr;
    lilv_port_get_range(plugin, lilv_plugin_get_port_by_symbol(plugin, monde.chaine("latence")), &defaut, &minimum,
                        &maximum);
    const Noeud d0(defaut), d1(minimum), d2(maximum);
    ASSERT_NE(maximum, nullptr);

    struct Cas
    {
        double frequence;
        float latence;
    };
    // The delay doubles with the rate and so lasts the same time: 2048 samples at 48000 Hz and
    // 8192 at 192000 Hz are both about 42.7 ms.
    for (const auto [frequence, latence] :
         {Cas{44100, 2048}, Cas{48000, 2048}, Cas{88200, 4096}, Cas{96000, 4096}, Cas{192000, 8192}})
    {
        SCOPED_TRACE(frequence);
        // A new instance for each case, since LV2 fixes the sample rate at instantiation.
        Greffon g(GetParam(), frequence);
        g.entree = voix(GetParam().canaux, frequence, 0.05);
        // A plug-in writes its output control ports when it runs, so the latency is read after a
        // block.
        g.jouer(512);
        EXPECT_EQ(g.latence, latence);
        EXPECT_LE(g.latence, lilv_node_as_float(maximum));
    }
}

// GoogleTest needs a distinct name for each variant, made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Variantes, LV2Ports, testing::ValuesIn(variantes),
                         [](const auto& cas) { return nomDeCas(cas.param); });
