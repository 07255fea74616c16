// The link as a peer's bytes reach it: a real connection over the loopback
// interface, the fuzzer's bytes written by the peer end, every frame the
// link reads decoded and read as a message, as the instance and the
// controller do.
#include "quendal/reseau/Liaison.h"
#include "quendal/reseau/Message.h"

#include "Envoyer.h"

#include <juce_core/juce_core.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace
{
using quendal::reseau::Liaison;

class Lecteur : public Liaison
{
  public:
    Lecteur() : Liaison(false, quendal::reseau::magieQuendal) {}
    ~Lecteur() override { disconnect(); }

    void connectionMade() override {}
    void connectionLost() override { perdue.signal(); }
    void messageReceived(const juce::MemoryBlock& bloc) override
    {
        const auto objet = quendal::reseau::decoder(bloc.getData(), bloc.getSize());
        quendal::reseau::typeDe(objet);
        if (const auto message = quendal::reseau::lire(objet))
            quendal::reseau::encoder(*message);
    }

    juce::WaitableEvent perdue;
};

juce::StreamingSocket& ecoute()
{
    static const auto socket = []
    {
        auto s = std::make_unique<juce::StreamingSocket>();
        if (!s->createListener(0, "127.0.0.1"))
            abort();
        return s;
    }();
    return *socket;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    // The frame decoder alone, without the connection's cost.
    quendal::reseau::decoder(donnees, taille);

    auto& serveur = ecoute();
    juce::StreamingSocket pair;
    if (!pair.connect("127.0.0.1", serveur.getBoundPort(), 1000))
        abort();
    std::unique_ptr<juce::StreamingSocket> acceptee(serveur.waitForNextConnection());
    if (acceptee == nullptr)
        abort();

    Lecteur lecteur;
    if (!lecteur.adopter(std::move(acceptee)))
        abort();

    // The peer writes everything, then closes its end: the link reads to the
    // end of the stream or drops the connection first, and reports the loss
    // either way.
    const int fd = pair.getRawSocketHandle();
    envoyerPuisFermer(fd, donnees, taille);
    if (!lecteur.perdue.wait(10000))
        abort();
    return 0;
}
