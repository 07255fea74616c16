#include "quendal/reseau/Liaison.h"
#include "quendal/reseau/Membre.h"
#include "quendal/reseau/Message.h"

#include "aides/Processeur.h"
#include "aides/Reseau.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

// What travels on the socket, and what the instance does with frames a
// controller would never send.

using quendal::reseau::Liaison;
using quendal::reseau::magieQuendal;
using quendal::reseau::premierPort;

namespace
{
// A raw peer on the first port, with a processor connected to it and its
// "bonjour" read off the wire.
struct Brut : testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(pair.ecouter(premierPort()));
        processeur = std::make_unique<SorvelinProcessor>();
        ASSERT_TRUE(pair.accepter(3000));
        juce::uint8 entete[8];
        ASSERT_TRUE(pair.lire(entete, 8, 2000));
        magie = juce::ByteOrder::littleEndianInt(entete);
        const auto longueur = juce::ByteOrder::littleEndianInt(entete + 4);
        ASSERT_LT(longueur, 100000u);
        bonjour.setSize(longueur);
        ASSERT_TRUE(pair.lire(bonjour.getData(), longueur, 2000));
    }

    // The instance drops this connection and comes back with a new one.
    void attendreReconnexion()
    {
        EXPECT_TRUE(pair.attendreFermeture(1500));
        EXPECT_TRUE(pair.accepter(3500));
    }

    aides::PairBrut pair;
    std::unique_ptr<SorvelinProcessor> processeur;
    juce::uint32 magie = 0;
    juce::MemoryBlock bonjour;
};
} // namespace

TEST_F(Brut, ChaqueTrameEstMagiePuisLongueurPuisJsonUtf8)
{
    EXPECT_EQ(magie, 0x5155454Eu);
    const auto texte = juce::String::fromUTF8(static_cast<const char*>(bonjour.getData()), (int) bonjour.getSize());
    EXPECT_TRUE(texte.startsWith("{") && texte.endsWith("}"));
    const auto message = juce::JSON::parse(texte);
    EXPECT_EQ(message["type"].toString(), "bonjour");
    EXPECT_EQ(message["id"].toString(), processeur->lien().identite().id);
}

TEST_F(Brut, UneTrameInvalideCoupeLaLiaisonSansRienAllouer)
{
    const struct
    {
        const char* cas;
        juce::uint32 magie;
        juce::uint32 longueur;
    } cas[] = {
        {"mauvaise magie", 0xf2b49e2c, 10},
        {"un gigaoctet annonce", magieQuendal, 1u << 30},
        {"longueur negative pour un int", magieQuendal, 0xfffffff0u},
        {"juste au-dessus du plafond", magieQuendal, Liaison::tailleMax + 1},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.cas);
        const char debut[10] = {'{', '"', 't', 'y', 'p', 'e', '"', ':', '1', '}'};
        ASSERT_TRUE(pair.trame(c.magie, c.longueur, debut, sizeof(debut)));
        attendreReconnexion();
    }
    EXPECT_TRUE(processeur->lien().estConnecte() ||
                aides::attendre([&] { return processeur->lien().estConnecte(); }, 1000));
}

TEST_F(Brut, UneTrameAuPlafondEstLueEtIgnoree)
{
    std::string grande(Liaison::tailleMax, ' ');
    const std::string regler = R"({"type": "regler", "parametre": "resonances", "brut": 12})";
    grande.replace(0, regler.size(), regler);
    ASSERT_TRUE(pair.trame(magieQuendal, (juce::uint32) grande.size(), grande.data(), grande.size()));
    EXPECT_TRUE(aides::attendre([&] { return aides::brut(*processeur, "resonances") == 12.0f; }, 2000));
    // The link stays open: a frame sent after it is read too.
    const std::string suivant = R"({"type": "regler", "parametre": "resonances", "brut": 13})";
    ASSERT_TRUE(pair.trame(magieQuendal, (juce::uint32) suivant.size(), suivant.data(), suivant.size()));
    EXPECT_TRUE(aides::attendre([&] { return aides::brut(*processeur, "resonances") == 13.0f; }, 2000));
}

TEST_F(Brut, UnPairQuiNeLitJamaisNeBloquePersonne)
{
    // Long track names fill the socket's buffers after a few messages; each
    // report must then give up quickly and drop the connection.
    const double debut = aides::maintenant();
    for (int i = 0; i < 40; ++i)
    {
        juce::AudioProcessor::TrackProperties piste;
        piste.name = juce::String::repeatedString("x", 200000) + juce::String(i);
        processeur->updateTrackProperties(piste);
    }
    EXPECT_LT(aides::maintenant() - debut, 2000.0);
    EXPECT_FALSE(processeur->lien().estConnecte());

    // Host renames, on this (message) thread, stay immediate.
    const double renommage = aides::maintenant();
    juce::AudioProcessor::TrackProperties proprietes;
    proprietes.name = "Basse";
    processeur->updateTrackProperties(proprietes);
    EXPECT_LT(aides::maintenant() - renommage, 200.0);

    const double fin = aides::maintenant();
    processeur.reset();
    EXPECT_LT(aides::maintenant() - fin, 3000.0);
}

TEST_F(Brut, LesPetitesTramesEnAttenteDuFilDesMessagesRestentPeuNombreuses)
{
    // The message thread is busy elsewhere (here: in this loop). Frames of one
    // byte cost far more memory than their payload once queued for it, so
    // reading must pause after a modest number of them and TCP hold the peer.
    constexpr size_t parTrame = 9;
    std::vector<juce::uint8> paquet(parTrame * 7000);
    for (size_t i = 0; i < paquet.size(); i += parTrame)
    {
        const juce::uint32 entete[2] = {juce::ByteOrder::swapIfBigEndian(magieQuendal),
                                        juce::ByteOrder::swapIfBigEndian(1u)};
        std::memcpy(paquet.data() + i, entete, 8);
        paquet[i + 8] = ' ';
    }
    const int fd = pair.pair->getRawSocketHandle();
    const size_t objectif = 16u << 20; // close to two million frames
    size_t envoye = 0;
    bool retenu = false;
    while (envoye < objectif)
    {
        const size_t debut = envoye % paquet.size();
        const auto k = ::send(fd, paquet.data() + debut, paquet.size() - debut, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (k > 0)
            envoye += (size_t) k;
        else if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        {
            pollfd attente{fd, POLLOUT, 0};
            if (::poll(&attente, 1, 500) == 0)
            {
                retenu = true;
                break;
            }
        }
        else
            break;
    }
    EXPECT_TRUE(retenu);
    EXPECT_LT(envoye, objectif / 8);
    EXPECT_TRUE(processeur->lien().estConnecte());
}

TEST(Liaison, ReconnaitUneConnexionASoiMeme)
{
    const auto adresse = [](int port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons((uint16_t) port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    };
    const auto portDe = [](int fd)
    {
        sockaddr_in a{};
        socklen_t n = sizeof(a);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        return (int) ntohs(a.sin_port);
    };

    // What an attempt on a port nobody listens on ends in when the system
    // picks that very port for the attempting end.
    const int soi = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(soi, 0);
    auto a = adresse(0);
    ASSERT_EQ(::bind(soi, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    a = adresse(portDe(soi));
    ASSERT_EQ(::connect(soi, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    EXPECT_TRUE(Liaison::versSoiMeme(soi));
    ::close(soi);

    const int ecoute = ::socket(AF_INET, SOCK_STREAM, 0);
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    a = adresse(0);
    ASSERT_EQ(::bind(ecoute, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    ASSERT_EQ(::listen(ecoute, 1), 0);
    a = adresse(portDe(ecoute));
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    EXPECT_FALSE(Liaison::versSoiMeme(client));
    EXPECT_FALSE(Liaison::versSoiMeme(ecoute));
    EXPECT_FALSE(Liaison::versSoiMeme(-1));
    ::close(client);
    ::close(ecoute);
}

TEST(Membre, LaDestructionPendantUneConnexionEnAttenteResteBornee)
{
    // A listener whose queue is full leaves connection attempts pending.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    const int un = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &un, sizeof(un));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t) premierPort());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    ASSERT_EQ(::listen(fd, 0), 0);
    std::vector<std::unique_ptr<juce::StreamingSocket>> remplissage;
    for (int i = 0; i < 4; ++i)
    {
        remplissage.push_back(std::make_unique<juce::StreamingSocket>());
        remplissage.back()->connect("127.0.0.1", premierPort(), 50);
    }

    auto p = std::make_unique<SorvelinProcessor>();
    aides::pomper(120);
    const double debut = aides::maintenant();
    p.reset();
    EXPECT_LT(aides::maintenant() - debut, 3000.0);
    remplissage.clear();
    ::close(fd);
}
