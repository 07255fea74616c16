#include "lv2/Banc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
using namespace banc;

constexpr uint32_t bloc = 512;

// A state saved by the framework's LV2 wrapper of an earlier build: its
// values and its A/B memories, the second one active.
juce::File fichierAncien()
{
    return juce::File(SORVELIN_RACINE).getChildFile("tests/lv2/etat-ancien.ttl");
}
// resonances equilibre brillance retrait mode profondeur bas haut
const Valeurs valeursAnciennes{73, 41, -12, 0, 1, 150, 180, 12000};

Etat etatAncien()
{
    auto& monde = Monde::commun();
    return Etat(
        lilv_state_new_from_string(monde.monde, &monde.carte.map, fichierAncien().loadFileAsString().toRawUTF8()));
}

// The fixture's own state text, as the earlier build wrote it.
juce::String texteAncien()
{
    const auto turtle = fichierAncien().loadFileAsString();
    return turtle.fromFirstOccurrenceOf(":StateString> \"", false, false).upToFirstOccurrenceOf("\"", false, false);
}

// What the A/B memories are made of, compared as the texts they are saved as.
void memesMemoires(const EtatLu& lu, const EtatLu& reference)
{
    for (const char* cle : {"ab", "abA", "abB"})
    {
        EXPECT_TRUE(lu.attributs.containsKey(cle)) << cle;
        EXPECT_EQ(lu.attributs[cle], reference.attributs[cle]) << cle;
    }
}

// Waits until the parameters hold these values (a port's move becomes the
// parameter's on the message thread).
bool tient(Greffon& g, const Valeurs& v)
{
    return attendre(
        [&]
        {
            const auto lu = lireEtat(g.texteEtat());
            return lu && lu->valeurs == v;
        });
}

class LV2Etat : public testing::TestWithParam<Variante>
{
};
} // namespace

// A state saved through lilv (ports and the plug-in's property) and restored
// into a new instance: the same ports, the same property to the letter (the
// A/B memories with it), and the same sound as an instance set by its ports.
TEST_P(LV2Etat, sauveEtRestaure)
{
    // Every port but "retrait" (off in both) moves away from its default;
    // the mono has no "stereo".
    const Valeurs reglages{20, 70, 30, 0, 1, 80, 150, 9000, GetParam().canaux == 2 ? 2.0f : 0.0f};
    const auto entree = voix(GetParam().canaux, 44100.0, 1.5);
    const auto ancien = etatAncien();
    ASSERT_NE(ancien, nullptr);

    Greffon source(GetParam(), 44100.0);
    source.restaurer(ancien.get()); // the memories
    source.entree = entree;
    source.jouer(bloc);
    source.controles = reglages;
    source.jouerTout(bloc);
    ASSERT_TRUE(tient(source, reglages));
    const auto sauve = source.sauver();
    ASSERT_NE(sauve, nullptr);
    const auto texte = source.texteEtat();
    const auto lu = lireEtat(texte);
    ASSERT_TRUE(lu.has_value());
    memesMemoires(*lu, *lireEtat(texteAncien()));

    Greffon restaure(GetParam(), 44100.0);
    restaure.restaurer(sauve.get());
    EXPECT_EQ(restaure.controles, reglages);
    EXPECT_EQ(restaure.texteEtat(), texte);
    const auto resauve = restaure.sauver();
    ASSERT_NE(resauve, nullptr);
    EXPECT_TRUE(lilv_state_equals(sauve.get(), resauve.get()));

    Greffon parLesPorts(GetParam(), 44100.0);
    parLesPorts.controles = reglages;
    for (auto* g : {&restaure, &parLesPorts})
    {
        g->entree = entree;
        g->jouerTout(bloc);
    }
    EXPECT_EQ(ecartDb(restaure.sortie, parLesPorts.sortie), -std::numeric_limits<double>::infinity());
}

// Saved in the block after a port moved, before the message thread made the
// move the parameter's: the restored instance plays what was heard.
TEST_P(LV2Etat, sauveJusteApresUnMouvement)
{
    const auto entree = voix(GetParam().canaux, 44100.0, 1.5);
    Greffon source(GetParam(), 44100.0);
    source.entree = entree;
    for (int k = 0; k < 4; ++k)
        source.jouer(bloc);
    source.port("resonances") = 20;
    source.jouer(bloc);
    const auto sauve = source.sauver();
    ASSERT_NE(sauve, nullptr);

    Greffon restaure(GetParam(), 44100.0), parLesPorts(GetParam(), 44100.0);
    restaure.restaurer(sauve.get());
    parLesPorts.port("resonances") = 20;
    for (auto* g : {&restaure, &parLesPorts})
    {
        g->entree = entree;
        g->jouerTout(bloc);
    }
    EXPECT_EQ(ecartDb(restaure.sortie, parLesPorts.sortie), -std::numeric_limits<double>::infinity());
    auto reglages = defauts();
    reglages[(size_t) sorvelin::Parametre::resonances] = 20;
    EXPECT_TRUE(tient(restaure, reglages));
}

// A port the host moves after a restore, before the next block, is a move
// like any other: it wins over the restored value.
TEST_P(LV2Etat, mouvementApresRestauration)
{
    const auto ancien = etatAncien();
    ASSERT_NE(ancien, nullptr);
    auto reglages = valeursAnciennes;
    reglages[(size_t) sorvelin::Parametre::resonances] = 20;
    const auto entree = voix(GetParam().canaux, 44100.0, 1.5);

    Greffon restaure(GetParam(), 44100.0), parLesPorts(GetParam(), 44100.0);
    restaure.restaurer(ancien.get());
    restaure.port("resonances") = 20;
    parLesPorts.controles = reglages;
    for (auto* g : {&restaure, &parLesPorts})
    {
        g->entree = entree;
        g->jouerTout(bloc);
    }
    EXPECT_EQ(ecartDb(restaure.sortie, parLesPorts.sortie), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(tient(restaure, reglages));
}

// Whatever the host's order, a value held against a still port survives a
// save and a restore: lilv's hosts restore the state and then set the ports,
// Ardour sets the ports and then restores the state alone. And a save made
// right after a port's move, before the parameter took it, restores what was
// heard in either order.
TEST_P(LV2Etat, ordreDeLHoteSansEffet)
{
    const auto ancien = etatAncien();
    ASSERT_NE(ancien, nullptr);
    const auto entree = voix(GetParam().canaux, 44100.0, 1.0);

    // Held: the old state's 73 while the port stays at 20.
    Greffon tenu(GetParam(), 44100.0);
    tenu.entree = entree;
    tenu.port("resonances") = 20;
    tenu.jouer(bloc);
    tenu.restaurer(ancien.get());
    tenu.jouer(bloc);
    ASSERT_TRUE(tient(tenu, valeursAnciennes));
    const auto sauveTenu = tenu.sauver();

    // Moved: the port at 20, saved in the very next block.
    Greffon bouge(GetParam(), 44100.0);
    bouge.entree = entree;
    bouge.jouer(bloc);
    bouge.port("resonances") = 20;
    bouge.jouer(bloc);
    const auto sauveBouge = bouge.sauver();
    auto vingt = defauts();
    vingt[(size_t) sorvelin::Parametre::resonances] = 20;

    const std::pair<const LilvState*, Valeurs> cas[] = {{sauveTenu.get(), valeursAnciennes}, {sauveBouge.get(), vingt}};
    for (const auto& [etat, attendu] : cas)
        for (const bool portsAvant : {false, true})
        {
            SCOPED_TRACE(portsAvant ? "ports, puis état" : "état, puis ports");
            Greffon g(GetParam(), 44100.0);
            g.entree = entree;
            g.jouer(bloc);
            if (portsAvant)
            {
                g.port("resonances") = 20;
                lilv_state_restore(etat, g.instance, nullptr, nullptr, 0, nullptr);
            }
            else
                g.restaurer(etat);
            g.jouer(bloc);
            EXPECT_TRUE(tient(g, attendu));
        }
}

// A restore between a port's move and the parameter taking it, whose value
// is the parameter's own: the audio path plays the restored value from the
// next block, as an instance whose port moved back there.
TEST_P(LV2Etat, restaurationApresUnMouvementDeMemeValeur)
{
    const auto entree = voix(GetParam().canaux, 44100.0, 1.5);
    Greffon vierge(GetParam(), 44100.0);
    vierge.jouer(64);
    const auto defaut = vierge.sauver();

    Greffon g(GetParam(), 44100.0), temoin(GetParam(), 44100.0);
    g.entree = temoin.entree = entree;
    for (auto* h : {&g, &temoin})
    {
        h->jouer(bloc);
        h->port("resonances") = 20;
        h->jouer(bloc);
    }
    lilv_state_restore(defaut.get(), g.instance, nullptr, nullptr, 0, nullptr); // the port stays at 20
    temoin.port("resonances") = 60;
    g.jouerTout(bloc);
    temoin.jouerTout(bloc);
    EXPECT_TRUE(tient(g, defauts()));
    EXPECT_EQ(ecartDb(g.sortie, temoin.sortie), -std::numeric_limits<double>::infinity());
}

// A session saved with the earlier wrapper (no port values, the property
// alone) opens with its values although the ports hold the defaults, and
// keeps its memories in the next save.
TEST(LV2EtatAncien, restaureCommeLeRenduAvecSesValeurs)
{
#ifndef SORVELIN_RENDU
    GTEST_SKIP() << "sorvelin-rendu n'est pas construit";
#endif
    const auto ancien = etatAncien();
    ASSERT_NE(ancien, nullptr);
    EXPECT_EQ(lilv_state_get_num_properties(ancien.get()), 1u);
    const auto& stereo = variantes[0];
    Greffon g(stereo, 44100.0);
    g.restaurer(ancien.get());
    EXPECT_EQ(g.controles, defauts());

    const auto entree = voix(stereo.canaux, 44100.0);
    g.entree = entree;
    g.jouerTout(bloc);
    const auto reference = rendreParLOutil(entree, 44100.0, valeursAnciennes, (int) bloc);
    ASSERT_TRUE(reference.has_value());
    EXPECT_LT(ecartDb(g.sortie, *reference), -100.0);

    const auto lu = lireEtat(g.texteEtat());
    ASSERT_TRUE(lu.has_value());
    EXPECT_EQ(lu->valeurs, valeursAnciennes);
    memesMemoires(*lu, *lireEtat(texteAncien()));
    EXPECT_EQ(lu->attributs["ab"], "1");
}

namespace
{
// A property that is not a state of this plug-in: the Turtle object, given
// a valid state text to spoil.
struct Refus
{
    const char* nom;
    std::function<std::string(const juce::String& valide)> objet;
};

std::string litteral(const juce::String& texte)
{
    return "\"" + texte.toStdString() + "\"";
}

// A framework blob around other XML.
juce::String blobAutreXml()
{
    const juce::String xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <AUTRE resonances=\"5.0\"/>";
    juce::MemoryOutputStream flux;
    flux.writeInt(0x21324356);
    flux.writeInt((int) xml.getNumBytesAsUTF8());
    flux.write(xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    flux.writeByte(0);
    return flux.getMemoryBlock().toBase64Encoding();
}

const Refus refus[] = {
    {"texte", [](const juce::String&) { return litteral(juce::CharPointer_UTF8("ceci n'est pas un \xc3\xa9tat")); }},
    {"vide", [](const juce::String&) { return litteral(""); }},
    {"octetsQuelconques", [](const juce::String&) { return litteral("12.AbCdEfGhIjKlMnOp"); }},
    {"tailleNegative", [](const juce::String&) { return litteral("-1.AAAA"); }},
    {"tronque", [](const juce::String& valide) { return litteral(valide.substring(0, valide.length() / 2)); }},
    {"autreXml", [](const juce::String&) { return litteral(blobAutreXml()); }},
    {"entier", [](const juce::String&) { return std::string("42"); }},
};

void PrintTo(const Refus& r, std::ostream* flux)
{
    *flux << r.nom;
}

class LV2EtatRefuse : public testing::TestWithParam<std::tuple<Variante, Refus>>
{
};
} // namespace

// A spoiled state is refused: the property and the sound stay what they
// were.
TEST_P(LV2EtatRefuse, rienNeChange)
{
    const auto& [variante, cas] = GetParam();
    const auto entree = voix(variante.canaux, 44100.0, 1.5);
    Greffon g(variante, 44100.0), temoin(variante, 44100.0);
    for (auto* x : {&g, &temoin})
    {
        x->port("resonances") = 30;
        x->entree = entree;
        for (int k = 0; k < 10; ++k)
            x->jouer(bloc);
    }
    auto reglages = defauts();
    reglages[(size_t) sorvelin::Parametre::resonances] = 30;
    ASSERT_TRUE(tient(g, reglages));
    const auto avant = g.texteEtat();

    auto& monde = Monde::commun();
    const auto turtle = turtleEtat(variante.uri, cas.objet(avant));
    const Etat etat(lilv_state_new_from_string(monde.monde, &monde.carte.map, turtle.c_str()));
    ASSERT_NE(etat, nullptr) << turtle;
    ASSERT_EQ(lilv_state_get_num_properties(etat.get()), 1u);
    g.restaurer(etat.get());

    EXPECT_EQ(g.texteEtat(), avant);
    g.jouerTout(bloc);
    temoin.jouerTout(bloc);
    EXPECT_EQ(ecartDb(g.sortie, temoin.sortie), -std::numeric_limits<double>::infinity());
}

INSTANTIATE_TEST_SUITE_P(Variantes, LV2Etat, testing::ValuesIn(variantes),
                         [](const auto& cas) { return nomDeCas(cas.param); });
INSTANTIATE_TEST_SUITE_P(Variantes, LV2EtatRefuse,
                         testing::Combine(testing::ValuesIn(variantes), testing::ValuesIn(refus)),
                         [](const auto& cas)
                         { return nomDeCas(std::get<0>(cas.param)) + "_" + std::get<1>(cas.param).nom; });
