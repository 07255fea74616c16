/*
 * Gives the link's tests two ends to talk to: a real controller whose events are recorded, and a
 * raw TCP listener that exchanges bytes. On the recording side, the callback appends under a lock,
 * and the queries work on a snapshot of that list. On the raw side, listening comes first, then
 * accepting, and only then reading or writing, since each step uses the socket the one before it
 * created. Waits with a time limit go through `attendre`, which polls a condition.
 */
#include "aides/Reseau.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

namespace aides
{

Temoin::Temoin()
    : controleur(
          [this](const Evenement& e)
          {
              const std::lock_guard<std::mutex> garde(verrou);
              recus.push_back(e);
          })
{
}

Temoin::~Temoin()
{
    controleur.arreter();
}

std::vector<Temoin::Evenement> Temoin::evenements() const
{
    // The copy is made under the lock, so callers can walk through it while the callback keeps
    // adding events.
    const std::lock_guard<std::mutex> garde(verrou);
    return recus;
}

std::vector<juce::var> Temoin::messages(const juce::String& type) const
{
    std::vector<juce::var> liste;
    for (const auto& e : evenements())
        if (e.genre == Evenement::Genre::message && e.message.getProperty("type", {}).toString() == type)
            liste.push_back(e.message);
    return liste;
}

int Temoin::compte(const juce::String& type) const
{
    return (int) messages(type).size();
}

int Temoin::connexions() const
{
    int n = 0;
    for (const auto& e : evenements())
        n += e.genre == Evenement::Genre::connexion ? 1 : 0;
    return n;
}

int Temoin::deconnexions() const
{
    int n = 0;
    for (const auto& e : evenements())
        n += e.genre == Evenement::Genre::deconnexion ? 1 : 0;
    return n;
}

bool Temoin::attendreMessages(const juce::String& type, int nombre, int ms)
{
    // The count covers everything recorded since construction. To wait for two more after three
    // have come in, pass 5.
    return attendre([&] { return compte(type) >= nombre; }, ms);
}

bool PairBrut::ecouter(int port)
{
    ecoute = std::make_unique<juce::StreamingSocket>();
    return ecoute->createListener(port, "127.0.0.1");
}

bool PairBrut::accepter(int ms)
{
    // A zero timeout keeps each poll short, leaving the waiting to `attendre`; the accept below
    // runs only once a connection is pending.
    const bool pret = attendre([this] { return ecoute->waitUntilReady(true, 0) == 1; }, ms);
    if (!pret)
        return false;
    pair.reset(ecoute->waitForNextConnection());
    return pair != nullptr;
}

bool PairBrut::ecrire(const void* donnees, size_t taille)
{
    const auto* octets = static_cast<const char*>(donnees);
    size_t ecrit = 0;
    while (ecrit < taille)
    {
        // `send` may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error return instead of a SIGPIPE that would kill the test process.
        const auto k = ::send(pair->getRawSocketHandle(), octets + ecrit, taille - ecrit, MSG_NOSIGNAL);
        if (k <= 0)
            return false;
        ecrit += (size_t) k;
    }
    return true;
}

bool PairBrut::trame(juce::uint32 magie, juce::uint32 longueur, const void* donnees, size_t taille)
{
    // Both words go out little-endian: a length of 5 is sent as 05 00 00 00. `longueur` is
    // independent of `taille`, so a frame can announce more or fewer bytes than follow.
    const juce::uint32 entete[2] = {juce::ByteOrder::swapIfBigEndian(magie),
                                    juce::ByteOrder::swapIfBigEndian(longueur)};
    return ecrire(entete, sizeof(entete)) && (taille == 0 || ecrire(donnees, taille));
}

bool PairBrut::lire(void* destination, size_t taille, int ms)
{
    auto* octets = static_cast<char*>(destination);
    size_t lu = 0;
    bool fin = false;
    attendre(
        [&]
        {
            while (!fin && lu < taille && pair->waitUntilReady(true, 0) == 1)
            {
                // The end of the stream and an error both stop the wait early; bytes already read
                // stay in `destination`.
                const auto k = ::recv(pair->getRawSocketHandle(), octets + lu, taille - lu, MSG_DONTWAIT);
                if (k <= 0)
                    fin = true;
                else
                    lu += (size_t) k;
            }
            return fin || lu == taille;
        },
        ms);
    return lu == taille;
}

bool PairBrut::attendreFermeture(int ms)
{
    bool ferme = false;
    attendre(
        [&]
        {
            char poubelle[4096];
            // A socket error (-1) also enters the loop, so that `recv` can tell a closed or reset
            // connection from one with nothing to read yet.
            while (!ferme && pair->waitUntilReady(true, 0) != 0)
            {
                const auto k = ::recv(pair->getRawSocketHandle(), poubelle, sizeof(poubelle), MSG_DONTWAIT);
                if (k == 0 || (k < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                    ferme = true;
                else if (k < 0)
                    break;
            }
            return ferme;
        },
        ms);
    return ferme;
}

} // namespace aides
