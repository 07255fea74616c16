#include "aides/Attente.h"
#include "aides/Processeur.h"
#include "quendal/Texte.h"
#include "quendal/reseau/Controleur.h"
#include "quendal/reseau/Membre.h"
#include "tools/tableau/Commandes.h"
#include "tools/tableau/Registre.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace sorvelin::tableau;
using quendal::fr;

namespace
{
quendal::reseau::Bonjour bonjour(const juce::String& id, const juce::String& piste)
{
    quendal::reseau::Bonjour b;
    b.id = id;
    b.piste = piste;
    b.parametres =
        juce::JSON::parse(R"([{"id": "bas", "nom": "Zone", "valeur": 0.3, "brut": 120, "texte": "120 Hz"}])");
    return b;
}

juce::StringArray ids(const Registre& r)
{
    juce::StringArray sortie;
    const auto l = r.instances()["instances"];
    for (int i = 0; i < l.size(); ++i)
        sortie.add(l[i]["id"].toString());
    return sortie;
}
} // namespace

// A host's probe greets and leaves at once, unnamed and unchanged: no card,
// not even a greyed one. Anything that shows it is a real instance keeps its
// card; one that merely stays shows once the probe's time has passed.
TEST(TableauFantomes, uneSondeDHoteNeLaissePasDeCarte)
{
    constexpr double f = Registre::fantomeMs;
    const struct
    {
        const char* quoi;
        const char* piste;
        bool change, renommee;
        double depart; // ms after the greeting; < 0: stays connected
        bool carte;    // shown once the registry has looked at `f`
    } cas[] = {
        {"sonde qui part aussitôt", "", false, false, 200.0, false},
        {"sonde qui part juste avant le délai", "", false, false, f - 1.0, false},
        {"instance qui reste (autonome sans audio)", "", false, false, -1.0, true},
        {"sans nom, partie après le délai", "", false, false, f + 1.0, true},
        {"nommée dès son bonjour", "Lead Vox", false, false, 200.0, true},
        {"nommée ensuite", "", false, true, 200.0, true},
        {"réglée entre-temps", "", true, false, 200.0, true},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(fr(c.quoi));
        Registre r;
        r.bonjour(1, bonjour("abc", fr(c.piste)), 1000.0);
        // Unnamed and unchanged: not shown yet.
        EXPECT_EQ(ids(r).size(), juce::String(c.piste).isNotEmpty() ? 1 : 0);
        if (c.change)
            r.parametres("abc", juce::JSON::parse(R"([{"id": "bas", "valeur": 0.4, "brut": 150, "texte": "150 Hz"}])"));
        if (c.renommee)
            r.piste("abc", "Basse DI");
        if (c.depart >= 0.0)
        {
            if (c.depart >= f)
                r.oublier(1000.0 + c.depart);
            r.deconnexion(1, 1000.0 + c.depart);
        }
        r.oublier(1000.0 + f + 2.0);
        EXPECT_EQ(ids(r), c.carte ? juce::StringArray{"abc"} : juce::StringArray{});
        EXPECT_EQ(r.connectees().size(), c.depart < 0.0 ? 1u : 0u);
    }

    // A known instance that comes back unnamed and leaves at once keeps its
    // place: it was no probe.
    Registre r;
    r.bonjour(1, bonjour("abc", ""), 0.0);
    r.oublier(f + 1.0);
    r.deconnexion(1, f + 2.0);
    r.bonjour(2, bonjour("abc", ""), f + 10.0);
    r.deconnexion(2, f + 20.0);
    EXPECT_EQ(ids(r), juce::StringArray{"abc"});
}

// The same with real instances over the link: one made and destroyed at
// once, as a host reading the plug-in's description does, leaves nothing;
// the one that stays shows, nameless.
TEST(TableauFantomes, instancesReelles)
{
    Registre registre;
    std::atomic<int> departs{0};
    quendal::reseau::Controleur controleur(
        [&](const quendal::reseau::Controleur::Evenement& e)
        {
            registre.entendre(e, aides::maintenant());
            if (e.genre == quendal::reseau::Controleur::Evenement::Genre::deconnexion)
                ++departs;
        });
    ASSERT_NE(controleur.ecouterPremierLibre(quendal::reseau::premierPort(), quendal::reseau::nombrePorts), 0);

    auto reste = aides::processeurPret(48000.0, 2);
    auto sonde = aides::processeurPret(48000.0, 2);
    ASSERT_TRUE(aides::attendre([&] { return registre.connectees().size() == 2; }, 10000));
    sonde.reset();
    ASSERT_TRUE(aides::attendre([&] { return departs.load() == 1; }, 5000));
    EXPECT_EQ(registre.connectees().size(), 1u);
    EXPECT_EQ(registre.instances()["instances"].size(), 0); // the one that stays is not shown yet

    ASSERT_TRUE(aides::attendre(
        [&]
        {
            registre.oublier(aides::maintenant());
            return registre.instances()["instances"].size() == 1;
        },
        10000));
    const auto carte = registre.instances()["instances"][0];
    EXPECT_TRUE((bool) carte["connectee"]);
    EXPECT_EQ(carte["piste"].toString(), "");
    reste.reset();
    controleur.arreter();
}

// "liste": every connected instance with its track name and family, in words.
TEST(TableauCommandes, listeDonnePisteEtFamille)
{
    Registre r;
    EXPECT_EQ(Commandes::liste(r).lignes, juce::StringArray{fr("Aucune instance connectée.")});
    r.bonjour(1, bonjour("a1b2c3", "Lead Vox"), 0.0);
    r.bonjour(2, bonjour("d4e5f6", "Kick In"), 0.0);
    r.bonjour(3, bonjour("778899", ""), 0.0);
    r.bonjour(4, bonjour("partie", "Basse DI"), 0.0);
    r.deconnexion(4, 10000.0);
    const auto lignes = Commandes::liste(r).lignes;
    ASSERT_EQ(lignes.size(), 4) << lignes.joinIntoString("\n");
    EXPECT_EQ(lignes[0], fr("3 instances connectées :"));
    EXPECT_EQ(lignes[1], fr("  a1b2c3  « Lead Vox »  Voix"));
    EXPECT_EQ(lignes[2], fr("  d4e5f6  « Kick In »  Grosse caisse"));
    EXPECT_EQ(lignes[3], fr("  778899  (piste sans nom)  Famille inconnue"));
}

// "regler … brut": the value in the parameter's units as the plug-in reads
// typed text; out of range or unreadable, a line that says why and nothing
// sent.
TEST(TableauCommandes, reglerLitLesUnitesEtRefuseHorsPlage)
{
    Registre r;
    r.bonjour(1, bonjour("a1b2c3", "Lead Vox"), 0.0);
    const struct
    {
        const char* commande;
        const char* envoi;   // the message sent, or null
        const char* reponse; // the start of the line printed
    } cas[] = {
        {"a1b2 haut brut 12,5 kHz", R"({"type": "regler", "parametre": "haut", "brut": 12500.0})", "Envoyé à a1b2c3"},
        {"a1b2 haut brut 12.5 kHz", R"({"type": "regler", "parametre": "haut", "brut": 12500.0})", nullptr},
        {"a1b2 haut brut 12,5kHz", R"({"type": "regler", "parametre": "haut", "brut": 12500.0})", nullptr},
        {"a1b2 bas brut 250 Hz", R"({"type": "regler", "parametre": "bas", "brut": 250.0})", nullptr},
        {"a1b2 bas brut 800", R"({"type": "regler", "parametre": "bas", "brut": 800.0})", nullptr},
        {"a1b2 profondeur brut 150 %", R"({"type": "regler", "parametre": "profondeur", "brut": 150.0})", nullptr},
        {"a1b2 mode brut Instrument", R"({"type": "regler", "parametre": "mode", "brut": 1.0})", nullptr},
        {"a1b2 retrait brut oui", R"({"type": "regler", "parametre": "retrait", "brut": 1.0})", nullptr},
        {"a1b2 retrait brut Off", R"({"type": "regler", "parametre": "retrait", "brut": 0.0})", nullptr},
        {"a1b2 stereo brut gauche / droite", R"({"type": "regler", "parametre": "stereo", "brut": 2.0})", nullptr},
        {"a1b2 haut valeur 0,5", R"({"type": "regler", "parametre": "haut", "valeur": 0.5})", nullptr},
        // Bare numbers are hertz: 12,5 Hz is below the end's range.
        {"a1b2 haut brut 12,5", nullptr, "Hors plage : haut va de 1,0 kHz à 20 kHz ; rien n'est envoyé."},
        {"a1b2 bas brut 6 kHz", nullptr, "Hors plage : bas va de 20 Hz à 5,0 kHz ; rien n'est envoyé."},
        {"a1b2 profondeur brut 400", nullptr, "Hors plage : profondeur va de 25 à 300 % ; rien n'est envoyé."},
        {"a1b2 haut valeur 1,5", nullptr, "Hors plage : haut va de 0 à 1 en valeur normalisée"},
        {"a1b2 haut brut 12,5 MHz", nullptr, "Valeur illisible pour haut : 12,5 MHz"},
        {"a1b2 haut brut kHz", nullptr, "Valeur illisible pour haut : kHz"},
        {"a1b2 volume brut 3", nullptr, "Paramètre inconnu : volume"},
        {"zz haut brut 2 kHz", nullptr, "Aucune instance (ou plusieurs) pour l'identifiant zz"},
        {"a1b2 haut brut", nullptr, "Usage : regler"},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(fr(c.commande));
        std::vector<std::pair<juce::String, juce::String>> envois;
        auto mots = juce::StringArray::fromTokens(fr(c.commande), " ", "");
        const auto rep = Commandes::regler(r, mots,
                                           [&](const juce::String& id, const juce::var& m)
                                           {
                                               envois.emplace_back(id, juce::JSON::toString(m, true));
                                               return true;
                                           });
        ASSERT_EQ(rep.lignes.size(), 1);
        if (c.reponse != nullptr)
            EXPECT_TRUE(rep.lignes[0].startsWith(fr(c.reponse))) << rep.lignes[0];
        EXPECT_EQ(rep.envoye, c.envoi != nullptr);
        if (c.envoi == nullptr)
            EXPECT_TRUE(envois.empty());
        else
        {
            ASSERT_EQ(envois.size(), 1u);
            EXPECT_EQ(envois[0].first, "a1b2c3");
            EXPECT_EQ(envois[0].second, c.envoi);
        }
    }
}
