/*
 * Drives the dashboard from outside: HTTP requests go to a running server, which reads instances
 * from a registry and hands settings to a send function. The fixture's server records its sends
 * under a lock; tests where a setting has to arrive build a second server whose send function goes
 * through a controller to plug-in processors. The controller's events fill the same registry, so
 * state travels from plug-in to registry to HTTP to page, and settings travel back. These paths
 * are asynchronous, so their results are polled with a timeout. The last test uses no server and
 * runs the page's script over a replaced fetch.
 */
#include "aides/Attente.h"
#include "aides/Http.h"
#include "aides/Navigateur.h"
#include "aides/Processeur.h"
#include "plugin/table/TableParametres.h"
#include "quendal/Texte.h"
#include "quendal/reseau/Controleur.h"
#include "quendal/reseau/Membre.h"
#include "tools/tableau/Jeton.h"
#include "tools/tableau/Page.h"
#include "tools/tableau/Registre.h"
#include "tools/tableau/Serveur.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace sorvelin::tableau;
using quendal::reseau::objet;

namespace
{
// A dashboard server on a free port, over a registry the test fills, that
// records what it would send to the instances.
class Tableau : public testing::Test
{
  protected:
    // Members are built in this order and destroyed in reverse. The server holds on to the
    // registry, and its send function uses the lock and the list, so these have to be declared
    // before it and outlive it.
    Registre registre;
    // Guards `envois`. A test blocks waiting for its reply while the server works, so the send
    // function runs on another thread than the one that reads the list.
    std::mutex verrou;
    std::vector<std::pair<juce::String, juce::var>> envois;
    // The framework builds a new fixture for each test, so a secret from one test is of no use in
    // the next. It has to precede `serveur`, which takes it in its initialiser.
    const juce::String jeton = nouveauJeton();
    Serveur serveur{registre,
                    [this](const juce::String& id, const juce::var& m)
                    {
                        const std::lock_guard<std::mutex> garde(verrou);
                        envois.emplace_back(id, m);
                        // Reports delivery as successful whatever the message, so a refusal seen
                        // through this server comes from its own checks and not from a failed
                        // send.
                        return true;
                    },
                    jeton};
    // Stays 0 until the server listens, which is how SetUp tells success from failure.
    int port = 0;

    void SetUp() override
    {
        // A random port may already be taken, so up to 20 are tried. The loop ends at the first
        // success because `port` is then no longer 0.
        for (int essai = 0; essai < 20 && port == 0; ++essai)
        {
            // nextInt(20000) gives 0 to 19999, so the port lies between 40000 and 59999.
            const int p = 40000 + juce::Random::getSystemRandom().nextInt(20000);
            // An empty string from `demarrer` means that the server listens; a text means that
            // this port did not work and another is drawn.
            if (serveur.demarrer(p).isEmpty())
                port = p;
        }
        // A fatal failure in SetUp makes the framework skip the test body, so no test sends
        // requests to port 0.
        ASSERT_NE(port, 0);
    }

    juce::String avecJeton() const { return "X-Jeton: " + jeton; }

    size_t nombreEnvois()
    {
        // Locks by itself, so it must not be called while `verrou` is already held: the mutex is
        // not recursive.
        const std::lock_guard<std::mutex> garde(verrou);
        return envois.size();
    }

    // Builds the greeting as the raw message an instance would send, so the test passes it through
    // the real reader rather than filling the structure by hand.
    static juce::var instance(const juce::String& id, const juce::String& piste)
    {
        // A single parameter is announced. The server still accepts a setting for "mode" on this
        // instance, so acceptance does not depend on this list.
        juce::Array<juce::var> parametres;
        parametres.add(objet({{"id", "bas"},
                              {"nom", "Zone traitée : début"},
                              {"valeur", 0.3},
                              {"brut", 120.0},
                              {"texte", "120 Hz"},
                              {"pas", 0x7fffffff}}));
        return objet({{"type", "bonjour"}, {"id", id}, {"piste", piste}, {"parametres", parametres}});
    }
};
} // namespace

TEST(TableauJeton, trenteDeuxChiffresHexadecimauxNeufsAChaqueFois)
{
    // Thirty-two hexadecimal digits carry 128 bits, so two draws being equal by chance can be
    // ruled out in practice and the inequality below does not make the test flaky.
    const auto a = nouveauJeton(), b = nouveauJeton();
    EXPECT_EQ(a.length(), 32);
    EXPECT_TRUE(a.containsOnly("0123456789abcdef"));
    EXPECT_NE(a, b);
    EXPECT_TRUE(memeJeton(a, a));
    EXPECT_FALSE(memeJeton(a, b));
    EXPECT_FALSE(memeJeton("", ""));
}

// Every refusal, and what gets through, against the running server: nothing
// refused reaches an instance.
TEST_F(Tableau, refusAvantToutTravail)
{
    // Fills the registry without a network link. std::get throws if the reader took the message
    // for another kind. The name "Lead Vox" puts the instance in the "Voix" family, which the last
    // row of the table targets.
    registre.bonjour(1, std::get<quendal::reseau::Bonjour>(*quendal::reseau::lire(instance("abc123", "Lead Vox"))),
                     0.0);
    const auto p = juce::String(port);
    // "abc" is a prefix of "abc123". It is the registry's only instance, so the prefix designates
    // it without ambiguity.
    const juce::String corps = R"({"id": "abc", "parametre": "bas", "brut": 300})";
    juce::String profond;
    // 5000 opening brackets that are not closed. At 5000 bytes the body is well under the 64 KiB
    // limit, so the 400 expected for it comes from reading the JSON and not from the size check.
    for (int i = 0; i < 5000; ++i)
        profond << "[";
    // One request and its outcome: `attendu` is the HTTP status, and `envoie` tells whether
    // exactly one message must have gone out, against none.
    struct Cas
    {
        const char* methode;
        juce::String chemin;
        juce::StringArray entetes;
        juce::String corps;
        int attendu;
        bool envoie;
    };
    const Cas cas[] = {
        {"GET", "/api/instances", {"Host: evil.example:" + p, avecJeton()}, {}, 403, false},
        {"GET", "/api/instances", {"Host: 127.0.0.1:" + juce::String(port + 1), avecJeton()}, {}, 403, false},
        {"GET", "/", {"Host: evil.example"}, {}, 403, false},
        {"POST", "/api/regler", {"Host: rebind.example:" + p, avecJeton()}, corps, 403, false},
        {"GET", "/api/instances", {}, {}, 403, false},
        {"GET", "/api/instances", {"X-Jeton: " + nouveauJeton()}, {}, 403, false},
        {"GET", "/api/instances?jeton=" + nouveauJeton(), {}, {}, 403, false},
        {"POST", "/api/regler", {avecJeton(), "Origin: http://evil.example"}, corps, 403, false},
        {"POST", "/api/regler", {avecJeton(), "Origin: null"}, corps, 403, false},
        {"PUT", "/api/regler", {avecJeton()}, {}, 405, false},
        {"GET", "/api/regler", {avecJeton()}, {}, 405, false},
        {"DELETE", "/", {}, {}, 405, false},
        {"POST", "/", {}, {}, 405, false},
        {"POST", "/api/regler", {avecJeton()}, "{pas du json", 400, false},
        {"POST", "/api/regler", {avecJeton()}, "[1, 2]", 400, false},
        {"POST", "/api/regler", {avecJeton()}, profond, 400, false},
        {"POST", "/api/regler", {avecJeton()}, R"({"id": "zzz", "parametre": "bas", "brut": 300})", 404, false},
        {"POST", "/api/regler", {avecJeton()}, R"({"id": "abc", "parametre": "volume", "brut": 1})", 400, false},
        {"POST", "/api/regler", {avecJeton()}, R"({"id": "abc", "parametre": "bas", "brut": "fort"})", 400, false},
        {"POST",
         "/api/regler",
         {avecJeton()},
         R"({"id": "abc", "famille": "Voix", "parametre": "bas", "brut": 1})",
         400,
         false},
        {"POST", "/api/regler", {avecJeton()}, R"({"parametre": "bas", "valeur": 0.5})", 400, false},
        // What gets through.
        {"GET", "/", {}, {}, 200, false},
        {"GET", "/api/instances", {avecJeton(), "Host: localhost:" + p}, {}, 200, false},
        {"GET", "/api/instances?jeton=" + jeton, {}, {}, 403, false},
        {"POST", "/api/regler", {avecJeton(), "Transfer-Encoding: chunked"}, {}, 411, false},
        {"POST", "/api/regler", {avecJeton(), "Origin: http://127.0.0.1:" + p}, corps, 200, true},
        {"POST", "/api/regler", {avecJeton()}, R"({"famille": "Voix", "parametre": "mode", "valeur": 1})", 200, true},
    };
    for (const auto& c : cas)
    {
        // The texts are cut at 60 characters so that the row with 5000 brackets does not flood the
        // failure output.
        SCOPED_TRACE(juce::String(c.methode) + " " + c.chemin.substring(0, 60) + " " + c.entetes.joinIntoString(" | ") +
                     " " + c.corps.substring(0, 60));
        // `envois` grows through the whole loop, so a row is judged on the difference before and
        // after it, not on the total.
        const auto avant = nombreEnvois();
        const auto r = aides::requete(port, c.methode, c.chemin, c.entetes, c.corps);
        EXPECT_EQ(r.statut, c.attendu) << r.corps;
        // Counted once the reply has arrived, so this also requires that an accepted setting has
        // been handed on before the server answers.
        EXPECT_EQ(nombreEnvois() - avant, c.envoie ? 1u : 0u);
        // Checked on refusals as much as on successes: an error reply must carry the same
        // protective headers as the page.
        EXPECT_TRUE(r.entetes.contains("Content-Security-Policy: default-src 'none'"));
        EXPECT_TRUE(r.entetes.contains("X-Content-Type-Options: nosniff"));
        EXPECT_FALSE(r.entetes.containsIgnoreCase("Access-Control-Allow-Origin"));
    }
    // A body announced over 64 KiB is refused on its headers, unread.
    const auto gros = aides::envoyerBrut(port, "POST /api/regler HTTP/1.1\r\nHost: 127.0.0.1:" + p + "\r\n" +
                                                   avecJeton() + "\r\nContent-Length: 71680\r\n\r\n{");
    // 71680 is 70 × 1024, over the limit of 65536. A single byte of the body is sent, so a reply
    // proves that the server did not wait for the other 71679.
    EXPECT_EQ(gros.statut, 413);
    const auto sansLongueur = aides::envoyerBrut(port, "POST /api/regler HTTP/1.1\r\nHost: 127.0.0.1:" + p + "\r\n" +
                                                           avecJeton() + "\r\n\r\n{}");
    // Two bytes of body do follow here, but without a Content-Length the server cannot know it.
    // The chunked row of the table gets the same status.
    EXPECT_EQ(sansLongueur.statut, 411);

    // The address handed to the desktop's browser works once and leads to the
    // page with the secret.
    const auto ouverture = serveur.adresseDOuverture().fromFirstOccurrenceOf(p, false, false);
    // `ouverture` is what follows the port, that is the path and query of the address. The secret
    // must not be in it; it first appears in the redirect's Location.
    EXPECT_FALSE(ouverture.contains(jeton));
    const auto une = aides::requete(port, "GET", ouverture);
    EXPECT_EQ(une.statut, 302);
    // The secret sits behind "#". A browser keeps the fragment to itself and does not put it in
    // the request for the page.
    EXPECT_TRUE(une.entetes.contains("Location: /#jeton=" + jeton)) << une.entetes;
    // The first request used the address up, so the same path is now unknown to the server.
    EXPECT_EQ(aides::requete(port, "GET", ouverture).statut, 404);

    // Held to the end of the test, so `nombreEnvois` must not be called below this point.
    const std::lock_guard<std::mutex> garde(verrou);
    // Two rows of the table have `envoie` set, and their messages must be here in the table's
    // order. The fatal check protects the indexing that follows.
    ASSERT_EQ(envois.size(), 2u);
    EXPECT_EQ(envois[0].first, "abc123");
    // The message carries no id: the prefix "abc" was resolved to "abc123", which travels beside
    // the message as the recipient.
    EXPECT_EQ(juce::JSON::toString(envois[0].second, true), R"({"type": "regler", "parametre": "bas", "brut": 300})");
    EXPECT_EQ(envois[1].first, "abc123"); // "Lead Vox" is a voice
}

// Slow, huge or garbled requests hold nothing up: a normal request is still
// answered at once, and a client that trickles bytes is cut off.
TEST_F(Tableau, clientsLentsOuMalFormesNeBloquentRien)
{
    // These clients connect and send nothing. The vector keeps them connected until the end of the
    // test, so the later requests compete with them.
    std::vector<std::unique_ptr<juce::StreamingSocket>> muets;
    for (int i = 0; i < 20; ++i)
    {
        muets.push_back(std::make_unique<juce::StreamingSocket>());
        ASSERT_TRUE(muets.back()->connect("127.0.0.1", port, 1000)) << i;
    }
    // The threads use `fin` and `coupes` by reference, so both have to outlive the join at the
    // end.
    std::atomic<bool> fin{false};
    std::atomic<int> coupes{0};
    // From the first thread on, this test uses EXPECT and no ASSERT: a fatal failure would return
    // at once and destroy threads still joinable, which ends the whole program through
    // std::terminate.
    std::vector<std::thread> lents;
    for (int i = 0; i < 4; ++i)
        lents.emplace_back(
            [&, i]
            {
                juce::StreamingSocket s;
                // A client that could not connect leaves without counting as cut, so the final
                // count of 4 also proves that all four had connected.
                if (!s.connect("127.0.0.1", port, 1000))
                    return;
                // No blank line ends the headers, so the request stays incomplete however many
                // bytes are added to X-Lent.
                const std::string debut = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nX-Lent: ";
                s.write(debut.data(), (int) debut.size());
                // Sixty bytes at 200 to 230 ms apart last 12 to 14 s, longer than the 9 s allowed
                // below for the cut. A client therefore does not run out of bytes before the
                // server's deadline is judged.
                for (int k = 0; k < 60 && !fin; ++k)
                {
                    // Once the server has closed the connection, a write soon fails. The first one
                    // after the close may still succeed, as the system can accept it before it
                    // learns of the close, so the loop simply goes on until one fails.
                    if (s.write("a", 1) != 1)
                    {
                        ++coupes;
                        return;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(200 + 10 * i));
                }
            });

    const auto debut = aides::maintenant();
    const auto r = aides::requete(port, "GET", "/api/instances", {avecJeton()});
    EXPECT_EQ(r.statut, 200);
    // The limit is in milliseconds, far below what a server serving its clients one after the
    // other would need with silent ones ahead in the queue.
    EXPECT_LT(aides::maintenant() - debut, 1000.0);

    // A megabyte of header, then garbage: refused or dropped, and the server
    // answers the next request.
    const auto enorme =
        aides::envoyerBrut(port, "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + juce::String(port) +
                                     "\r\nX-Long: " + juce::String::repeatedString("a", 1 << 20) + "\r\n\r\n");
    // Status 0 stands for a connection dropped without a reply. Both outcomes are accepted because
    // a server may close while the client is still writing its megabyte.
    EXPECT_TRUE(enorme.statut == 0 || enorme.statut >= 400) << enorme.statut;
    const auto bruit = aides::envoyerBrut(port, juce::String("\x01\x02 n'importe quoi \xff\r\n\r\n"));
    EXPECT_TRUE(bruit.statut == 0 || bruit.statut == 400) << bruit.statut;
    EXPECT_EQ(aides::requete(port, "GET", "/api/instances", {avecJeton()}).statut, 200);

    // Trickling clients are cut once a connection's deadline has passed.
    EXPECT_TRUE(aides::attendre([&] { return coupes.load() == 4; }, 9000)) << coupes.load();
    // Set before joining: if the cut did not come, the threads stop after their current pause
    // instead of trickling the rest of their 60 bytes.
    fin = true;
    for (auto& t : lents)
        t.join();
}

// A Range header asking for the same bytes thousands of times, on a resource
// served without the secret, would have the server build and hold a reply
// thousands of times that resource's size: the whole resource is served, once.
TEST_F(Tableau, plagesDemandeesNeMultiplientPasLaReponse)
{
    // The first range plus 1999 repetitions makes 2000 ranges, each asking for the resource from
    // byte 0 to its end.
    const juce::String plages = "Range: bytes=0-" + juce::String::repeatedString(",0-", 1999);
    for (const char* chemin : {"/tableau.js", "/api/instances"})
    {
        const auto r = aides::requete(port, "GET", chemin, {plages, avecJeton()});
        // 200 and not 206: the Range header is ignored, and the reply is not a partial one.
        EXPECT_EQ(r.statut, 200) << chemin;
        // The registry is empty in this test, so the list of instances is short too and one bound
        // serves both paths. Two copies of the script would already exceed it if the script is
        // longer than 1000 bytes.
        EXPECT_LT(r.corps.getNumBytesAsUTF8(), script().getNumBytesAsUTF8() + 1000) << chemin;
    }
    // Requested without the secret this time, and compared in full: a size under the bound does
    // not prove that the content is whole.
    EXPECT_TRUE(aides::requete(port, "GET", "/tableau.js", {plages}).corps == script());
}

// Two hundred connections held open, half silent and half sending a request
// a byte at a time, hold up nothing: a real request is answered while every
// one of them is still open, that is well before their deadline cuts them.
TEST_F(Tableau, deuxCentsConnexionsOisivesNeRetiennentRien)
{
    std::vector<std::unique_ptr<juce::StreamingSocket>> tenues;
    // The last header line is left unfinished, so the server has to keep waiting for the rest of
    // the request.
    const std::string debut = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nX-Lent: a";
    for (int i = 0; i < 200; ++i)
    {
        tenues.push_back(std::make_unique<juce::StreamingSocket>());
        ASSERT_TRUE(tenues.back()->connect("127.0.0.1", port, 1000)) << i;
        // Odd indices send the beginning of a request and even ones stay silent, which gives 100
        // connections of each sort.
        if (i % 2 == 1)
            ASSERT_EQ(tenues.back()->write(debut.data(), (int) debut.size()), (int) debut.size());
    }
    const auto r = aides::requete(port, "GET", "/api/instances", {avecJeton()});
    EXPECT_EQ(r.statut, 200);
    // Counted after the reply, to show that the server answered beside these connections and did
    // not make room by closing some. A connection closed by the server would be ready to read,
    // since its end can be read, and waitUntilReady would not return 0.
    int ouvertes = 0;
    for (auto& t : tenues)
        ouvertes += t->waitUntilReady(true, 0) == 0 ? 1 : 0; // nothing to read, not even the end
    EXPECT_EQ(ouvertes, 200);
}

// The dashboard's interface over real plug-in instances and their link: a
// setting through the interface reaches the plug-in, a change in the plug-in
// shows in the interface, a family action reaches exactly that family, a
// departure greys the instance.
TEST_F(Tableau, instancesReellesDeboutEnBout)
{
    // The registry is a fixture member and outlives this controller, whose events keep writing to
    // it until it is stopped.
    quendal::reseau::Controleur controleur([this](const quendal::reseau::Controleur::Evenement& e)
                                           { registre.entendre(e, aides::maintenant()); });
    ASSERT_NE(controleur.ecouterPremierLibre(quendal::reseau::premierPort(), quendal::reseau::nombrePorts), 0);
    // The fixture's server only records what it would send. This second one shares the registry
    // and the secret but passes messages to the controller, so settings do reach the processors.
    // The controller is captured by reference and has to be declared first.
    Serveur web(
        registre, [&controleur](const juce::String& id, const juce::var& m) { return controleur.envoyer(id, m); },
        jeton);
    int portWeb = 0;
    for (int essai = 0; essai < 20 && portWeb == 0; ++essai)
    {
        const int p = 40000 + juce::Random::getSystemRandom().nextInt(20000);
        if (web.demarrer(p).isEmpty())
            portWeb = p;
    }
    ASSERT_NE(portWeb, 0);

    std::vector<std::unique_ptr<SorvelinProcessor>> instances;
    // Two voices around a bass: an action on the family "Voix" has to reach indices 0 and 2 and
    // leave 1 alone.
    for (const char* nom : {"Lead Vox", "Basse DI", "Voix off"})
    {
        instances.push_back(aides::processeurPret(48000.0, 2));
        juce::AudioProcessor::TrackProperties piste;
        piste.name = nom;
        // The name comes after the processor has been created, so an instance may be known to the
        // registry without a name at first. The wait below requires the names for that reason.
        instances.back()->updateTrackProperties(piste);
    }
    // Nothing else in this test tells the registry that time passes, so each reading calls
    // `oublier` with the current time before it asks the server for the list.
    const auto lire = [&]
    {
        registre.oublier(aides::maintenant());
        return aides::requete(portWeb, "GET", "/api/instances", {avecJeton()}).json()["instances"];
    };
    // Fatal, because the checks that follow look instances up by name and need the full set of
    // nine parameters.
    ASSERT_TRUE(aides::attendre(
        [&]
        {
            const auto l = lire();
            int nommees = 0;
            for (int i = 0; i < l.size(); ++i)
                nommees += l[i]["piste"].toString().isNotEmpty() && l[i]["parametres"].size() == 9 ? 1 : 0;
            return nommees == 3;
        },
        15000));
    // A snapshot used to find positions by track name. Instances connect in an order the test does
    // not control, so positions in `instances` and in this list may differ.
    const auto liste = lire();
    // Searches the snapshot but also serves to index lists read later, which holds as long as the
    // registry keeps its instances in place. It returns -1 for an unknown name.
    auto indexDe = [&](const juce::String& piste)
    {
        for (int i = 0; i < liste.size(); ++i)
            if (liste[i]["piste"] == piste)
                return i;
        return -1;
    };
    const auto idVoix = liste[indexDe("Lead Vox")]["id"].toString();
    EXPECT_EQ(liste[indexDe("Lead Vox")]["famille"].toString(), "Voix");
    EXPECT_EQ(liste[indexDe("Basse DI")]["famille"].toString(), "Basse");
    const auto& premierParametre = liste[0]["parametres"][0];
    for (const char* champ : {"id", "nom", "valeur", "brut", "texte"})
        EXPECT_TRUE(premierParametre.hasProperty(champ)) << champ;

    // Through the interface, by a prefix of the identifier.
    auto r = aides::requete(portWeb, "POST", "/api/regler", {avecJeton()},
                            R"({"id": ")" + idVoix.substring(0, 8) + R"(", "parametre": "profondeur", "brut": 150})");
    ASSERT_EQ(r.statut, 200) << r.corps;
    // The request gave eight characters of the identifier; the reply names the instance reached by
    // its full identifier.
    EXPECT_EQ(r.json()["regles"][0].toString(), idVoix);
    // The HTTP reply does not wait for the plug-in to have applied the value, so the processor is
    // polled.
    EXPECT_TRUE(aides::attendre([&] { return aides::brut(*instances[0], "profondeur") == 150.0f; }, 3000));

    // In the plug-in, then in the interface, with the plug-in's own text.
    aides::regler(*instances[1], "haut", 0.5f);
    // Taken from the plug-in itself, so that the interface is compared with the plug-in's own
    // wording and not with a format repeated here.
    const auto texteHaut = instances[1]->parametres.getParameter("haut")->getCurrentValueAsText();
    EXPECT_TRUE(aides::attendre(
        [&]
        {
            const auto l = lire();
            const auto& params = l[indexDe("Basse DI")]["parametres"];
            for (int i = 0; i < params.size(); ++i)
                if (params[i]["id"] == "haut")
                    return params[i]["texte"].toString() == texteHaut;
            return false;
        },
        3000))
        << texteHaut;

    // To every voice, and to nothing else.
    r = aides::requete(portWeb, "POST", "/api/regler", {avecJeton()},
                       R"({"famille": "Voix", "parametre": "resonances", "brut": 10})");
    ASSERT_EQ(r.statut, 200) << r.corps;
    EXPECT_EQ(r.json()["regles"].size(), 2);
    EXPECT_TRUE(aides::attendre(
        [&] {
            return aides::brut(*instances[0], "resonances") == 10.0f &&
                   aides::brut(*instances[2], "resonances") == 10.0f;
        },
        3000));
    // An absence cannot be waited for, so a stray message gets 300 ms to arrive before the bass is
    // checked at its starting value of 60.
    aides::pomper(300);
    EXPECT_EQ(aides::brut(*instances[1], "resonances"), 60.0f);

    // Gone: kept, greyed, in its place.
    instances[1].reset();
    EXPECT_TRUE(aides::attendre([&] { return !(bool) lire()[indexDe("Basse DI")]["connectee"]; }, 5000));
    // Three entries again: the departed instance is neither removed nor added a second time.
    EXPECT_EQ(lire().size(), 3);

    // The instances leave while the controller still listens, then the server stops, since its
    // send function uses the controller, which goes last.
    instances.clear();
    web.arreter();
    controleur.arreter();
}

namespace
{
// Returns the first path that exists, or an empty string, on which the callers skip their test.
juce::String chromium()
{
    for (const char* chemin : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
        if (juce::File(chemin).existsAsFile())
            return chemin;
    return {};
}

// Runs headless Chromium on `adresse` with these options; its standard output.
juce::String navigateur(const juce::StringArray& options, const juce::String& adresse)
{
    // The virtual time budget lets the page's timers and requests run for 4000 ms of the browser's
    // clock before it writes its result. What a page does later than that is missing from the
    // output, so a timer in a test page has to stay below it.
    juce::StringArray commande{chromium(),      "--headless",        "--no-sandbox",
                               "--disable-gpu", "--hide-scrollbars", "--virtual-time-budget=4000"};
    commande.addArray(options);
    commande.add(adresse);
    juce::ChildProcess p;
    // A failed start gives an empty string, which the callers notice because the content they look
    // for is absent.
    if (!p.start(commande, juce::ChildProcess::wantStdOut))
        return {};
    // Read before waiting for the exit: a large page could fill the pipe, and the browser would
    // then block on writing while the test waited for it to finish.
    auto sortie = p.readAllProcessOutput();
    p.waitForProcessToFinish(60000);
    return sortie;
}
} // namespace

// The page in a real browser: every instance's track name and parameter
// texts, hostile names shown as text; pictures at desktop and phone width in
// build/artefacts/tableau/ to look at.
TEST_F(Tableau, pageDansUnNavigateur)
{
    if (chromium().isEmpty())
        GTEST_SKIP() << "chromium absent (scripts/installer-dependances.sh --tests l'installe)";
    // The page is only displayed here and sends no settings, so the fixture's recording server is
    // enough; the controller is needed to bring the instances into the registry.
    quendal::reseau::Controleur controleur([this](const quendal::reseau::Controleur::Evenement& e)
                                           { registre.entendre(e, aides::maintenant()); });
    ASSERT_NE(controleur.ecouterPremierLibre(quendal::reseau::premierPort(), quendal::reseau::nombrePorts), 0);

    // Two plain names, one made of markup that would run if it were inserted as HTML, and one of
    // 23 × 400 = 9200 characters.
    const juce::StringArray noms{"Lead Vox", "Kick In", "<img src=x onerror=alert(1)><script>alert(2)</script>",
                                 juce::String::repeatedString("Très long nom de piste ", 400)};
    std::vector<std::unique_ptr<SorvelinProcessor>> instances;
    for (const auto& nom : noms)
    {
        instances.push_back(aides::processeurPret(48000.0, 2));
        juce::AudioProcessor::TrackProperties piste;
        piste.name = nom;
        instances.back()->updateTrackProperties(piste);
    }
    aides::regler(*instances[0], "profondeur", 0.4f);
    // No call to `oublier` is needed here: an instance with a name shows at once, without waiting
    // for the delay that applies to unnamed ones.
    ASSERT_TRUE(aides::attendre(
        [&]
        {
            const auto l = registre.instances()["instances"];
            int pretes = 0;
            for (int i = 0; i < l.size(); ++i)
                pretes += l[i]["piste"].toString().isNotEmpty() && l[i]["parametres"].size() == 9 ? 1 : 0;
            return pretes == noms.size();
        },
        15000));
    // The secret goes in the fragment, as it does after the server's redirect, and the page's
    // script takes it from there.
    const auto adresse = "http://127.0.0.1:" + juce::String(port) + "/#jeton=" + jeton;

    const auto dom = navigateur({"--dump-dom"}, adresse);
    ASSERT_TRUE(dom.contains("<main")) << dom.substring(0, 500);
    EXPECT_TRUE(dom.contains("Lead Vox"));
    EXPECT_TRUE(dom.contains("Kick In"));
    // The browser writes text nodes out with their angle brackets escaped. Finding the name in
    // that form shows that it was inserted as text and did not become elements.
    EXPECT_TRUE(dom.contains("&lt;img src=x onerror=alert(1)&gt;&lt;script&gt;")) << dom.substring(0, 2000);
    EXPECT_FALSE(dom.contains("<img src=x"));
    EXPECT_EQ(dom.indexOf("<script"), dom.lastIndexOf("<script")); // the page's own only
    // Every value with its unit, as the plug-in shows it ("60 %"); a choice
    // shows as its pressed tab, every text of it a tab.
    for (const auto& instance : instances)
        for (auto* param : instance->getParameters())
            if (auto* p = dynamic_cast<juce::RangedAudioParameter*>(param))
            {
                const auto* d = sorvelin::trouverParametre(p->getParameterID());
                ASSERT_NE(d, nullptr);
                auto texte = p->getCurrentValueAsText();
                if (d->genre == sorvelin::Genre::choix)
                {
                    // Tabs are looked for by the plug-in's own list of texts, so a choice missing
                    // from the page fails even when it is not the current one.
                    for (const auto& choix : p->getAllValueStrings())
                        EXPECT_TRUE(dom.contains("\">" + choix + "</button>")) << choix;
                    EXPECT_TRUE(dom.contains(R"(aria-pressed="true">)" + texte + "</button>")) << texte;
                    continue;
                }
                // As the knobs show them: the centred amount without its unit.
                const juce::String unite = d->genre == sorvelin::Genre::lineaire && d->debut >= 0.0f ? "%" : "";
                // Adds the unit only where the plug-in's text lacks it: "60" becomes "60 %", while
                // "60 %" is left alone and does not become "60 % %".
                if (unite.isNotEmpty() && !texte.endsWith(unite))
                    texte << " " << unite;
                EXPECT_TRUE(dom.contains("<output>" + texte + "</output>")) << texte;
            }
    // Literal texts besides the computed ones above, so that a wrong text coming from the plug-in
    // and repeated by the page does not go unnoticed.
    EXPECT_TRUE(dom.contains("<output>60 %</output>"));
    EXPECT_TRUE(dom.contains("<output>20 Hz</output>"));
    EXPECT_TRUE(dom.contains("<output>20 kHz</output>"));
    // Each family named in words that agree with it.
    EXPECT_TRUE(dom.contains(quendal::fr("appliquer à toutes les voix")));
    EXPECT_TRUE(dom.contains(quendal::fr("appliquer à toutes les grosses caisses")));
    EXPECT_TRUE(dom.contains(quendal::fr(">Grosse caisse</span>")));
    EXPECT_FALSE(dom.contains("kicks"));

    const auto dossier = juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                             .getParentDirectory()
                             .getChildFile("artefacts/tableau");
    dossier.createDirectory();
    for (const auto& [largeur, hauteur] : {std::pair{1280, 1400}, std::pair{390, 2400}})
    {
        const auto image = dossier.getChildFile("tableau-" + juce::String(largeur) + ".png");
        // A picture left by an earlier run would pass the check below even if the browser had
        // written nothing.
        image.deleteFile();
        // The output is ignored: the result of this run is the picture file, checked right after.
        navigateur({"--window-size=" + juce::String(largeur) + "," + juce::String(hauteur),
                    "--screenshot=" + image.getFullPathName()},
                   adresse);
        EXPECT_TRUE(juce::ImageFileFormat::loadFrom(image).isValid()) << image.getFullPathName();
    }
    instances.clear();
    controleur.arreter();
}

// The page used as a person uses it: a slider dragged shows its value before
// it is let go, and the plug-in gets that value on release; a bulk apply
// says how many instances it reached, and "annuler" gives each its own
// previous values back.
TEST_F(Tableau, curseurTireEtAnnulationDansUnNavigateur)
{
    if (aides::Navigateur::chemin().isEmpty())
        GTEST_SKIP() << "chromium absent (scripts/installer-dependances.sh --tests l'installe)";
    quendal::reseau::Controleur controleur([this](const quendal::reseau::Controleur::Evenement& e)
                                           { registre.entendre(e, aides::maintenant()); });
    ASSERT_NE(controleur.ecouterPremierLibre(quendal::reseau::premierPort(), quendal::reseau::nombrePorts), 0);
    Serveur web(
        registre, [&controleur](const juce::String& id, const juce::var& m) { return controleur.envoyer(id, m); },
        jeton);
    // Frees the port for the second server, which takes over the same one. The order matters, as
    // `web` cannot listen there while the fixture's server still does.
    serveur.arreter();
    ASSERT_TRUE(web.demarrer(port).isEmpty());

    std::vector<std::unique_ptr<SorvelinProcessor>> instances;
    for (const char* nom : {"Lead Vox", "Voix off"})
    {
        instances.push_back(aides::processeurPret(48000.0, 2));
        juce::AudioProcessor::TrackProperties piste;
        piste.name = nom;
        instances.back()->updateTrackProperties(piste);
    }
    // These references stay good because the vector owns the processors through pointers; they
    // must not be used after `instances.clear()`.
    auto& voix = *instances[0];
    auto& autre = *instances[1];
    // Gives the other voice a depth of its own, different from that of "Lead Vox", so that the
    // undo can be told apart from a reset to a common value. The result is read back in the
    // parameter's units for the later comparison.
    aides::regler(autre, "profondeur", 0.8f);
    const float profondeurAutre = aides::brut(autre, "profondeur");

    aides::Navigateur navigateur(1280, 1000);
    ASSERT_TRUE(navigateur.ouvrir("http://127.0.0.1:" + juce::String(port) + "/#jeton=" + jeton));
    // A JavaScript expression that finds the card by its track name, since the order of the cards
    // is not known. It is the prefix of the later expressions, so the card is looked up anew at
    // each evaluation.
    const juce::String carte = "[...document.querySelectorAll('.carte')].find((c) => "
                               "c.querySelector('.piste').textContent === 'Lead Vox')";
    const auto lire = [&](const juce::String& expression) { return navigateur.evaluer(expression); };
    // Both cards, with the other voice's own depth shown.
    ASSERT_TRUE(aides::attendre(
        [&]
        {
            return (int) lire("document.querySelectorAll('.carte').length") == 2 &&
                   lire("[...document.querySelectorAll('output')].some((o) => o.textContent === '" +
                        juce::String(juce::roundToInt(profondeurAutre)) + " %')");
        },
        15000));

    // Pressed on the thumb (60 of 0..100), dragged to the right, still held.
    const auto boite = lire("(() => { const r = " + carte +
                            ".querySelector('input[id$=\"-resonances\"]').getBoundingClientRect(); "
                            "return [r.left, r.top + r.height / 2, r.width]; })()");
    // Left edge, vertical middle and width, in the page's coordinates. The check is fatal because
    // the mouse positions below are computed from them.
    ASSERT_EQ(boite.size(), 3);
    const double gauche = boite[0], milieu = boite[1], largeur = boite[2];
    const auto sortie = carte + ".querySelector('input[id$=\"-resonances\"]').nextElementSibling.textContent";
    EXPECT_EQ(lire(sortie).toString(), "60 %");
    navigateur.souris("mousePressed", gauche + 0.6 * largeur, milieu);
    navigateur.souris("mouseMoved", gauche + 0.75 * largeur, milieu);
    navigateur.souris("mouseMoved", gauche + 0.9 * largeur, milieu);
    // The value is read from the page and not assumed to be 90: the thumb has a width of its own,
    // so 0.9 of the slider's width does not correspond exactly to 90. Everything after compares
    // with this reading.
    const auto pendant = lire(sortie).toString();
    EXPECT_TRUE(pendant.endsWith(" %")) << pendant;
    EXPECT_GT(pendant.getIntValue(), 80) << pendant;
    EXPECT_EQ(aides::brut(voix, "resonances"), 60.0f); // not yet let go
    navigateur.souris("mouseReleased", gauche + 0.9 * largeur, milieu);
    // getIntValue reads the number before " %", so "90 %" gives 90. The exact comparison works
    // because the slider's value is a whole number.
    EXPECT_TRUE(aides::attendre([&] { return aides::brut(voix, "resonances") == (float) pendant.getIntValue(); }, 5000))
        << pendant << " " << aides::brut(voix, "resonances");
    // The plug-in's own value comes back to the page, with the same text.
    EXPECT_TRUE(aides::attendre(
        [&]
        {
            // `derniere` is the page's own copy of the instances. Waiting on it makes sure that
            // the text checked next comes after the plug-in's answer and is not merely what the
            // drag left.
            return (int) lire("derniere.find((i) => i.piste === 'Lead Vox').parametres"
                              ".find((p) => p.id === 'resonances').brut") == pendant.getIntValue();
        },
        5000));
    EXPECT_EQ(lire(sortie).toString(), pendant);

    // To every voice, then taken back: the other voice has its own depth again.
    const juce::String bilan = carte + ".querySelector('.bilan').textContent";
    // The button in the card of "Lead Vox" applies that card's values to its family, so the other
    // voice takes its depth of 100 and the resonances just dragged.
    lire(carte + ".querySelector('.action').click()");
    EXPECT_TRUE(aides::attendre(
        [&] { return lire(bilan).toString().startsWith(quendal::fr("Appliqué à 2 instances.")); }, 5000))
        << lire(bilan).toString();
    EXPECT_TRUE(aides::attendre([&] { return aides::brut(autre, "profondeur") == 100.0f; }, 5000));
    EXPECT_TRUE(
        aides::attendre([&] { return aides::brut(autre, "resonances") == (float) pendant.getIntValue(); }, 5000));
    // The undo button is part of the summary line, so it appears with the result of the apply and
    // is looked for there.
    EXPECT_TRUE((bool) lire(carte + ".querySelector('.bilan button.annuler') !== null"));
    const auto dossier = juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                             .getParentDirectory()
                             .getChildFile("artefacts/tableau");
    dossier.createDirectory();
    EXPECT_TRUE(navigateur.capturer(dossier.getChildFile("tableau-annuler.png")));
    lire(carte + ".querySelector('.bilan button.annuler').click()");
    EXPECT_TRUE(aides::attendre(
        [&] { return lire(bilan).toString() == quendal::fr("Annulé : 2 instances remises comme avant."); }, 5000))
        << lire(bilan).toString();
    EXPECT_TRUE(aides::attendre(
        [&]
        { return aides::brut(autre, "profondeur") == profondeurAutre && aides::brut(autre, "resonances") == 60.0f; },
        5000))
        << aides::brut(autre, "profondeur");
    // The undo takes back the bulk apply and not the drag before it: "Lead Vox" already held this
    // value when the apply was made.
    EXPECT_EQ(aides::brut(voix, "resonances"), (float) pendant.getIntValue());

    // At a phone's width, every tab's text is whole ("Instrument", not
    // "Instrum…").
    aides::Navigateur etroit(390, 1200);
    ASSERT_TRUE(etroit.ouvrir("http://127.0.0.1:" + juce::String(port) + "/#jeton=" + jeton));
    ASSERT_TRUE(aides::attendre([&] { return (int) etroit.evaluer("document.querySelectorAll('.carte').length") == 2; },
                                15000));
    // Confirms that the page is laid out at 390 pixels; at a larger width the check on the tabs
    // would prove nothing.
    EXPECT_EQ((int) etroit.evaluer("document.documentElement.clientWidth"), 390);
    // Collects the tabs whose text is wider than their box or that do not form a single rectangle.
    // An empty result means none, and a failure prints the texts concerned.
    EXPECT_EQ(etroit
                  .evaluer("[...document.querySelectorAll('.onglets button')]"
                           ".filter((b) => b.scrollWidth > b.clientWidth || b.getClientRects().length !== 1)"
                           ".map((b) => b.textContent).join(', ')")
                  .toString(),
              "");
    // The previous check also passes when the page has no tabs, so this one requires that at least
    // one "Instrument" tab exists.
    EXPECT_GT((int) etroit.evaluer("[...document.querySelectorAll('.onglets button')]"
                                   ".filter((b) => b.textContent === 'Instrument').length"),
              0);

    instances.clear();
    web.arreter();
    controleur.arreter();
}

// The page's choices in a real browser, over a controller that answers one
// instance: the button of the choice an instance holds is the pressed one,
// and each button asks for its own choice, for a choice of three as for one
// of two.
TEST(TableauPage, chaqueBoutonDeChoixLeSien)
{
    if (chromium().isEmpty())
        GTEST_SKIP() << "chromium absent (scripts/installer-dependances.sh --tests l'installe)";
    const juce::TemporaryFile dossier;
    const auto d = dossier.getFile();
    ASSERT_TRUE(d.createDirectory());
    // The script under test is the real one; only the page around it and its fetch are replaced.
    ASSERT_TRUE(d.getChildFile("tableau.js").replaceWithText(script()));
    // fetch is replaced before tableau.js loads, so the script meets the substitute from its first
    // call. The first request for instances gets one instance, later ones stay pending so that
    // nothing redraws the tabs, and settings are recorded. After 1000 ms, within the browser's
    // budget of 4000, the pressed states are noted first and the tabs clicked next, because a
    // click may change those states. The result goes into a `pre` element, which the dump brings
    // back.
    const char* page = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<p id="etat"></p><main id="instances"></main>
<script>
const envoyes = [];
let premiere = true;
window.fetch = (url, options) => {
  if (url.startsWith('/api/regler')) {
    envoyes.push(JSON.parse(options.body));
    return Promise.resolve({ ok: true, status: 200 });
  }
  if (!premiere) return new Promise(() => {});
  premiere = false;
  const parametres = [
    { id: 'stereo', nom: 'Stéréo', valeur: 1, brut: 2, texte: 'Gauche / droite' },
    { id: 'mode', nom: 'Onglet', valeur: 1, brut: 1, texte: 'Instrument' },
  ];
  const instance = { id: 'i1', piste: 'Lead Vox', famille: 'Voix', connectee: true, parametres };
  return Promise.resolve({ ok: true, status: 200, json: () => Promise.resolve({ version: 1, instances: [instance] }) });
};
setTimeout(() => {
  const boutons = [...document.querySelectorAll('.onglets button')];
  const presses = boutons.map((b) => b.textContent + '=' + b.getAttribute('aria-pressed'));
  for (const b of boutons) b.click();
  const resultat = document.createElement('pre');
  resultat.id = 'resultat';
  resultat.textContent = JSON.stringify({ presses, envoyes });
  document.body.append(resultat);
}, 1000);
</script>
<script src="tableau.js"></script>
</body></html>)";
    const auto html = d.getChildFile("page.html");
    ASSERT_TRUE(html.replaceWithText(quendal::fr(page)));

    // The page is opened from a file, and the option lets it reach the other file beside it.
    const auto dom = navigateur({"--allow-file-access-from-files", "--dump-dom"}, juce::URL(html).toString(false));
    const auto texte =
        dom.fromFirstOccurrenceOf("<pre id=\"resultat\">", false, false).upToFirstOccurrenceOf("</pre>", false, false);
    // The dump writes an ampersand in text as "&amp;", which has to be turned back before the JSON
    // is read.
    const auto resultat = juce::JSON::parse(texte.replace("&amp;", "&"));
    ASSERT_TRUE(resultat.isObject()) << dom;

    // The order follows the parameters in the page above: three tabs for "stereo", then two for
    // "mode". The instance holds 2 and 1, so the third and the fifth are pressed. "Voix" is here a
    // choice of "mode", not a family.
    const std::vector<const char*> attendus{"Liée=false", "Milieu / côtés=false", "Gauche / droite=true", "Voix=false",
                                            "Instrument=true"};
    const auto* presses = resultat["presses"].getArray();
    ASSERT_NE(presses, nullptr);
    // Fatal, because the loop below indexes `presses` by the length of the expected list.
    ASSERT_EQ(presses->size(), (int) attendus.size());
    for (size_t i = 0; i < attendus.size(); ++i)
        EXPECT_EQ((*presses)[(int) i].toString(), quendal::fr(attendus[i])) << i;

    // What each click asks for, read as the server and the plug-in read it: a
    // plain value, or a normalised one over the choices.
    const auto* envoyes = resultat["envoyes"].getArray();
    ASSERT_NE(envoyes, nullptr);
    ASSERT_EQ(envoyes->size(), 5);
    // One request per tab, in the order of the clicks, including the tabs that were already
    // pressed.
    const std::pair<const char*, int> demandes[] = {
        {"stereo", 0}, {"stereo", 1}, {"stereo", 2}, {"mode", 0}, {"mode", 1}};
    for (int i = 0; i < 5; ++i)
    {
        const auto& e = (*envoyes)[i];
        SCOPED_TRACE(juce::JSON::toString(e, true));
        EXPECT_EQ(e["id"].toString(), "i1");
        EXPECT_EQ(e["parametre"].toString(), demandes[i].first);
        // The number of choices comes from the plug-in's own table, so the conversion below uses
        // the same scale as the plug-in.
        const int n = sorvelin::nombreChoix(*sorvelin::trouverParametre(demandes[i].first));
        // A normalised value spreads the choices evenly over 0 to 1: with three choices, 0.5 × (3
        // - 1) is choice 1. A `brut` is already the choice's index and is taken as it is.
        const double choix = e.hasProperty("brut") ? (double) e["brut"] : (double) e["valeur"] * (n - 1);
        EXPECT_EQ(choix, demandes[i].second);
    }
}
