/*
 * Runs a real processor against a listening controller and checks the link from both ends: what
 * the controller receives and what happens to the processor's parameters. Most tests share a
 * fixture that brings both sides up and returns once the first "bonjour" has arrived; those about
 * port choice, identity or a late controller build their own. Effects arrive asynchronously, so
 * the tests wait with a time limit and then read the recorded messages or raw parameter values.
 * Several send a final recognisable message and use its effect as proof that everything before it
 * was handled.
 */
#include "quendal/Texte.h"
#include "quendal/parametres/Brancher.h"
#include "quendal/reseau/Liaison.h"
#include "quendal/reseau/Membre.h"
#include "quendal/reseau/Message.h"

#include "aides/Processeur.h"
#include "aides/Reseau.h"

#include <gtest/gtest.h>

// The link of a real processor against a controller listening on loopback.

using quendal::reseau::objet;
using quendal::reseau::premierPort;

namespace
{
void renommer(SorvelinProcessor& p, const juce::String& nom)
{
    juce::AudioProcessor::TrackProperties proprietes;
    proprietes.name = nom;
    p.updateTrackProperties(proprietes);
}

// Fields are added in the order of the list, so a caller can put "valeur" before "brut" or after
// it and so show that precedence does not depend on position.
juce::var regler(const char* parametre, std::initializer_list<std::pair<const char*, juce::var>> valeurs)
{
    auto message = objet({{"type", "regler"}, {"parametre", parametre}});
    for (const auto& [nom, valeur] : valeurs)
        message.getDynamicObject()->setProperty(nom, valeur);
    return message;
}

// A controller on the first port and a processor connected to it.
struct Relie : testing::Test
{
    // The controller must be listening before the processor exists, so that the first sweep finds
    // it. Waiting for "bonjour" means the test body starts on an established link, with an id the
    // controller can already send to.
    void SetUp() override
    {
        ASSERT_TRUE(temoin.controleur.ecouter(premierPort()));
        processeur = std::make_unique<SorvelinProcessor>();
        ASSERT_TRUE(temoin.attendreMessages("bonjour", 1, 3000));
        id = processeur->lien().identite().id;
    }

    // A failed ASSERT_TRUE leaves only this helper: the failure is recorded, but the calling test
    // carries on.
    void envoyer(const juce::var& message) { ASSERT_TRUE(temoin.controleur.envoyer(id, message)); }

    // Declared before the processor and so destroyed after it: the controller is still there when
    // the processor closes its link.
    aides::Temoin temoin;
    std::unique_ptr<SorvelinProcessor> processeur;
    juce::String id;
};
} // namespace

TEST(Membre, TrouveLeControleurAuQuatriemePortDesLePremierBalayage)
{
    aides::Temoin quatrieme, sixieme;
    // Both listeners are up before the processor is built, so either could be chosen. The lower
    // port has to win, and the sixth must never see a connection.
    ASSERT_TRUE(quatrieme.controleur.ecouter(premierPort() + 3));
    ASSERT_TRUE(sixieme.controleur.ecouter(premierPort() + 5));
    auto p = std::make_unique<SorvelinProcessor>();
    const double debut = aides::maintenant();

    // A second sweep would only start after the two-second pause.
    ASSERT_TRUE(quatrieme.attendreMessages("bonjour", 1, 1900));
    EXPECT_LT(aides::maintenant() - debut, 1900.0);
    // Leaves time for a stray connection to the sixth port to show up before its count is checked.
    aides::pomper(100);
    EXPECT_EQ(sixieme.connexions(), 0);

    const auto evenements = quatrieme.evenements();
    // Stops the test here if events are missing, since the next lines index the first two. The
    // connection has to be recorded before the message it carries.
    ASSERT_GE(evenements.size(), 2u);
    EXPECT_EQ(evenements[0].genre, aides::Temoin::Evenement::Genre::connexion);
    const auto& bonjour = evenements[1].message;
    EXPECT_EQ(bonjour["type"].toString(), "bonjour");

    // The property set keeps insertion order, so comparing names by index checks the order of the
    // fields as well as their presence.
    const auto champs = bonjour.getDynamicObject()->getProperties();
    const char* noms[] = {"type", "id", "plugin", "role", "version", "piste", "logiciel", "parametres"};
    ASSERT_EQ(champs.size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(champs.getName(i).toString(), noms[i]);

    const auto id = bonjour["id"].toString();
    EXPECT_EQ(id, p->lien().identite().id);
    EXPECT_EQ(id.length(), 32);
    EXPECT_TRUE(id.containsOnly("0123456789abcdef"));
    EXPECT_EQ(bonjour["plugin"].toString(), "Sorvelin");
    EXPECT_EQ(bonjour["role"].toString(), "plugin");
    EXPECT_EQ(bonjour["version"].toString(), SORVELIN_VERSION);
    EXPECT_EQ(bonjour["piste"].toString(), "");
    EXPECT_EQ(bonjour["logiciel"].toString(), juce::PluginHostType().getHostDescription());
    // Compared as JSON text because two juce::var objects built separately are equal only if they
    // point to the same object.
    EXPECT_EQ(juce::JSON::toString(bonjour["parametres"], true),
              juce::JSON::toString(quendal::parametres::releve(p->parametres), true));
    EXPECT_EQ(bonjour["parametres"].size(), 9);
    EXPECT_TRUE(p->lien().estConnecte());
}

TEST(Membre, IdentiteDifferenteParInstance)
{
    SorvelinProcessor a, b;
    EXPECT_NE(a.lien().identite().id, b.lien().identite().id);
}

// Nothing is sent at rest, and a change is sent once: the first message is
// the change's, and the next one is the next change's.
TEST_F(Relie, UnChangementDonneUnSeulMessageParametres)
{
    const double debut = aides::maintenant();
    aides::regler(*processeur, "resonances", 30.0f);
    ASSERT_TRUE(temoin.attendreMessages("parametres", 1, 1500));
    EXPECT_LT(aides::maintenant() - debut, 1000.0);
    aides::regler(*processeur, "equilibre", 40.0f);
    ASSERT_TRUE(temoin.attendreMessages("parametres", 2, 1500));

    // Each message is a full snapshot, with "resonances" at index 0 and "equilibre" at index 1.
    // The first therefore shows 30 beside an "equilibre" still at 60, and the second shows it at
    // 40.
    const auto recus = temoin.messages("parametres");
    ASSERT_EQ(recus.size(), 2u);
    EXPECT_EQ(recus[0].getDynamicObject()->getProperties().size(), 2);
    EXPECT_DOUBLE_EQ((double) recus[0]["parametres"][0]["brut"], 30.0);
    EXPECT_DOUBLE_EQ((double) recus[0]["parametres"][1]["brut"], 60.0);
    EXPECT_DOUBLE_EQ((double) recus[1]["parametres"][1]["brut"], 40.0);
    EXPECT_EQ(temoin.connexions(), 1);
}

TEST_F(Relie, RenommerEnvoiePisteUneSeuleFois)
{
    renommer(*processeur, quendal::fr("Voix lead é"));
    ASSERT_TRUE(temoin.attendreMessages("piste", 1, 1000));
    // Neither the repeated name nor the empty one may send anything. If one did, it would be the
    // second "piste" and the check for "Basse" below would fail.
    renommer(*processeur, quendal::fr("Voix lead é"));
    renommer(*processeur, "");
    // The next real rename is the next message.
    renommer(*processeur, "Basse");
    ASSERT_TRUE(temoin.attendreMessages("piste", 2, 1000));

    const auto recus = temoin.messages("piste");
    ASSERT_EQ(recus.size(), 2u);
    EXPECT_EQ(juce::JSON::toString(recus[0], true),
              juce::JSON::toString(objet({{"type", "piste"}, {"piste", quendal::fr("Voix lead é")}}), true));
    EXPECT_EQ(recus[1]["piste"].toString(), "Basse");
}

TEST(Membre, RenommerDeconnecteNEnvoieRienMaisLeBonjourSuivantPorteLeNom)
{
    auto p = std::make_unique<SorvelinProcessor>();
    // Lets the processor run for a while with nobody listening, so the rename happens while it is
    // disconnected.
    aides::pomper(50);
    renommer(*p, "Guitare");
    aides::Temoin temoin;
    ASSERT_TRUE(temoin.controleur.ecouter(premierPort()));
    ASSERT_TRUE(temoin.attendreMessages("bonjour", 1, 3000));
    EXPECT_EQ(temoin.messages("bonjour")[0]["piste"].toString(), "Guitare");
    // The first "piste" is the next rename's: none was left over from before.
    renommer(*p, "Basse");
    ASSERT_TRUE(temoin.attendreMessages("piste", 1, 1000));
    const auto pistes = temoin.messages("piste");
    ASSERT_EQ(pistes.size(), 1u);
    EXPECT_EQ(pistes[0]["piste"].toString(), "Basse");
}

TEST_F(Relie, ReglerBorneEtPrefereBrut)
{
    // Each row gives a message and the raw value it must leave. A raw 250 is clamped to 100, and a
    // "valeur" of 1.5 ends at the top of the range, 300. "brut" wins whether it comes after
    // "valeur" or before it, and text in place of a number reads as 0.
    const struct
    {
        const char* parametre;
        juce::var message;
        float attendu;
    } cas[] = {
        {"resonances", regler("resonances", {{"brut", 250}}), 100.0f},
        {"profondeur", regler("profondeur", {{"valeur", 1.5}}), 300.0f},
        {"brillance", regler("brillance", {{"brut", -50}, {"valeur", 1.0}}), -50.0f},
        {"equilibre", regler("equilibre", {{"valeur", 1.0}, {"brut", 10}}), 10.0f},
        {"bas", regler("bas", {{"brut", 5}}), 20.0f},
        {"haut", regler("haut", {{"valeur", -3}}), 1000.0f},
        {"mode", regler("mode", {{"brut", 1}}), 1.0f},
        {"retrait", regler("retrait", {{"valeur", "pas un nombre"}}), 0.0f},
    };
    // Moved away from 0 first, so that the wait below can only end once the last message has been
    // applied.
    aides::regler(*processeur, "retrait", 1.0f);
    for (const auto& c : cas)
        envoyer(c.message);
    // "mode" and "retrait" are the last two rows. Once both have their values, the earlier
    // messages have been applied too and can be checked without waiting.
    ASSERT_TRUE(aides::attendre(
        [&] { return aides::brut(*processeur, "retrait") == 0.0f && aides::brut(*processeur, "mode") == 1.0f; }, 1500));
    for (const auto& c : cas)
        EXPECT_FLOAT_EQ(aides::brut(*processeur, c.parametre), c.attendu) << c.parametre;

    // The controller sees its own change come back as a snapshot.
    ASSERT_TRUE(temoin.attendreMessages("parametres", 1, 1500));
    EXPECT_DOUBLE_EQ((double) temoin.messages("parametres").back()["parametres"][0]["brut"], 100.0);
}

// Numbers beyond 2^63, as JavaScript and Python controllers write them, are
// clamped like any other value out of range, never wrapped.
TEST_F(Relie, GrandsEntiersBornesSansRetournement)
{
    // Numbers are kept as text because a 64-bit signed integer cannot hold them. Wrapped,
    // 18446744073709551615 would become -1 and pull "haut" down to its minimum of 1000; read
    // properly, it is clamped to 20000.
    const struct
    {
        const char* parametre;
        const char* champ;
        const char* nombre;
        float attendu;
    } cas[] = {
        {"brillance", "brut", "10000000000000000000", 100.0f}, {"profondeur", "valeur", "9223372036854775808", 300.0f},
        {"equilibre", "brut", "-10000000000000000000", 0.0f},  {"resonances", "valeur", "-18446744073709551616", 0.0f},
        {"haut", "brut", "18446744073709551615", 20000.0f},
    };
    // Starts "haut" away from its maximum, so that reaching 20000 proves the last message arrived.
    aides::regler(*processeur, "haut", 3000.0f);
    for (const auto& c : cas)
    {
        // Written by hand and sent as raw bytes, so the digits reach the processor exactly as
        // listed, for example {"type": "regler", "parametre": "haut", "brut":
        // 18446744073709551615}.
        const auto t = std::string("{\"type\": \"regler\", \"parametre\": \"") + c.parametre + "\", \"" + c.champ +
                       "\": " + c.nombre + "}";
        ASSERT_TRUE(temoin.controleur.envoyerBloc(id, juce::MemoryBlock(t.data(), t.size())));
    }
    // Messages are applied in order: the last one done, all are.
    ASSERT_TRUE(aides::attendre([&] { return aides::brut(*processeur, "haut") == 20000.0f; }, 2000));
    for (const auto& c : cas)
        EXPECT_FLOAT_EQ(aides::brut(*processeur, c.parametre), c.attendu) << c.parametre << " " << c.nombre;
}

TEST_F(Relie, IgnoreLesMessagesMalFormesSansPerdreLaLiaison)
{
    // Many of these try to set "resonances" to 0, so a frame wrongly accepted would show in its
    // value. They cover broken or very deeply nested JSON, wrong types, unknown names and invalid
    // UTF-8. The last is a valid message followed by a zero byte, which is sent because the block
    // takes its length from size().
    const std::string textes[] = {
        "pas du json",
        "{\"type\": \"regler\", \"parametre\": ",
        "[\"regler\"]",
        "{\"parametre\": \"resonances\", \"brut\": 0}",
        "{\"type\": \"bienvenue\", \"parametre\": \"resonances\", \"brut\": 0}",
        "{\"type\": \"inconnu\", \"parametre\": \"resonances\", \"brut\": 0}",
        "{\"type\": \"regler\", \"parametre\": \"inexistant\", \"brut\": 0}",
        "{\"type\": \"regler\", \"parametre\": 5, \"brut\": 0}",
        "{\"type\": \"regler\", \"brut\": 0}",
        "{\"type\": 7}",
        "{\"type\": \"regler\", \"parametre\": \"resonances\", \"brut\": \"\xff\xfe\"}",
        std::string(500000, '['),
        std::string(200000, '{') + "\"type\": \"regler\"",
        std::string("{\"type\": \"regler\", \"parametre\": \"resonances\", \"brut\": 0}") + '\0',
    };
    for (const auto& t : textes)
        ASSERT_TRUE(temoin.controleur.envoyerBloc(id, juce::MemoryBlock(t.data(), t.size())));
    // A valid message sent last: when "equilibre" reaches 10, every malformed frame before it has
    // been dealt with, and the checks below cannot pass merely by running too early.
    envoyer(regler("equilibre", {{"brut", 10}}));

    ASSERT_TRUE(aides::attendre([&] { return aides::brut(*processeur, "equilibre") == 10.0f; }, 2000));
    EXPECT_FLOAT_EQ(aides::brut(*processeur, "resonances"), 60.0f);
    EXPECT_EQ(temoin.connexions(), 1);
    EXPECT_EQ(temoin.deconnexions(), 0);
    EXPECT_TRUE(processeur->lien().estConnecte());
}

TEST_F(Relie, SeReconnecteQuandLeControleurRedemarre)
{
    temoin.controleur.arreter();
    // The processor must notice the loss before the controller listens again, so that the next
    // "bonjour" belongs to a new connection.
    ASSERT_TRUE(aides::attendre([&] { return !processeur->lien().estConnecte(); }, 1000));
    ASSERT_TRUE(temoin.controleur.ecouter(premierPort()));
    // Messages from before the restart still count, so the second "bonjour" is the reconnection's.
    // The limit leaves room for the two-second pause between sweeps. The id has to stay the same,
    // as the instance has not changed.
    ASSERT_TRUE(temoin.attendreMessages("bonjour", 2, 3500));
    const auto bonjours = temoin.messages("bonjour");
    EXPECT_EQ(bonjours[1]["id"].toString(), id);
    EXPECT_EQ(bonjours[1]["parametres"].size(), 9);

    envoyer(regler("brillance", {{"brut", 40}}));
    EXPECT_TRUE(aides::attendre([&] { return aides::brut(*processeur, "brillance") == 40.0f; }, 1500));
}

TEST_F(Relie, LaDestructionArreteLeFilEnMoinsDeTroisSecondes)
{
    const double debut = aides::maintenant();
    processeur.reset();
    EXPECT_LT(aides::maintenant() - debut, 3000.0);
    // The controller must also see the connection close, exactly once.
    EXPECT_TRUE(aides::attendre([&] { return temoin.deconnexions() == 1; }, 1000));
}
