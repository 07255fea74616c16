// The dashboard's requests as a browser's bytes reach it: the web server
// itself on the loopback interface (its checks of Host, secret, Origin and
// length live in the server's own routing), one connection per request, over
// a registry that knows one instance.
#include "tools/tableau/Registre.h"
#include "tools/tableau/Serveur.h"

#include "Envoyer.h"

#include <juce_core/juce_core.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace
{
using sorvelin::tableau::Registre;
using sorvelin::tableau::Serveur;

// The port and secret the seed requests carry.
constexpr int portFuzz = 47877;
const char* const jetonFuzz = "00112233445566778899aabbccddeeff";

struct Banc
{
    Banc()
    {
        quendal::reseau::Bonjour b;
        b.id = "a1b2";
        b.plugin = "Sorvelin";
        b.piste = "Voix lead";
        b.parametres = juce::JSON::parse(R"([{"id": "resonances", "valeur": 0.6, "brut": 60, "texte": "60 %"}])");
        registre.bonjour(1, b, juce::Time::getMillisecondCounterHiRes());
        // Another port when that one is taken: requests then meet the Host
        // check only.
        for (int p = portFuzz; p < portFuzz + 50; ++p)
            if (serveur.demarrer(p).isEmpty())
            {
                port = p;
                break;
            }
        if (port == 0)
            abort();
        if (port != portFuzz)
            std::fprintf(stderr, "FuzzTableau : port %d pris, serveur sur %d\n", portFuzz, port);
    }

    Registre registre;
    Serveur serveur{registre, [](const juce::String&, const juce::var&) { return true; }, jetonFuzz};
    int port = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    // Never destroyed: the server outlives every input and the run ends with it.
    static Banc& banc = *new Banc;

    juce::StreamingSocket client;
    if (!client.connect("127.0.0.1", banc.port, 1000))
        abort();
    const int fd = client.getRawSocketHandle();
    envoyerPuisFermer(fd, donnees, taille);

    // The answer, to the end: the server closes every connection after one
    // request, and within its own time-outs (2 s a read or write).
    char reponse[16384];
    for (;;)
    {
        pollfd attente{fd, POLLIN, 0};
        const int r = ::poll(&attente, 1, 10000);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            abort();
        const auto k = ::recv(fd, reponse, sizeof reponse, 0);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            break;
    }
    return 0;
}
