#include "quendal/reseau/Liaison.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <vector>

namespace quendal::reseau
{

namespace
{
constexpr size_t tailleEntete = 8;
// Period at which the reading thread looks for its exit request, as a
// safety net only: disconnect() shuts the socket down, which wakes the thread
// at once. Every connection has its thread, so a short period would wake a
// controller with many instances hundreds of times a second for nothing.
constexpr int periodeLecture = 1000;
constexpr int delaiArretLecture = 1000;
// Bytes read from the socket at once.
constexpr size_t tailleTampon = 64 * 1024;
// What a frame waiting for the message thread costs beyond its payload (its
// message object, its block and its place in the queue): counted with the
// payload, so that a flood of tiny frames is bounded like a few large ones.
constexpr size_t surcoutTrame = 128;

#ifdef MSG_NOSIGNAL
constexpr int drapeauxEnvoi = MSG_DONTWAIT | MSG_NOSIGNAL;
#else
constexpr int drapeauxEnvoi = MSG_DONTWAIT; // SO_NOSIGPIPE is set on the socket instead
#endif

enum class Lu
{
    complet,
    arret,
    perdu
};
} // namespace

// Shared with the callbacks posted to the message thread, which may outlive
// the connection: they only reach it while `cible` is set.
struct Liaison::Jeton
{
    juce::CriticalSection verrou;
    Liaison* cible = nullptr;
    std::atomic<size_t> enAttente{0};
};

class Liaison::Lecture : public juce::Thread
{
  public:
    explicit Lecture(Liaison& l) : juce::Thread("Liaison Quendal"), liaison(l) {}
    void run() override { liaison.lireEnBoucle(); }

  private:
    Liaison& liaison;
};

namespace
{
// One callback carried to the message thread.
template <typename Jeton, typename Appel> class Rappel : public juce::MessageManager::MessageBase
{
  public:
    Rappel(std::shared_ptr<Jeton> j, Appel a, juce::MemoryBlock b, size_t c)
        : jeton(std::move(j)), appel(std::move(a)), bloc(std::move(b)), charge(c)
    {
    }
    ~Rappel() override { jeton->enAttente -= charge; }

    void messageCallback() override
    {
        const juce::ScopedLock garde(jeton->verrou);
        if (jeton->cible != nullptr)
            appel(*jeton->cible, bloc);
    }

  private:
    std::shared_ptr<Jeton> jeton;
    Appel appel;
    juce::MemoryBlock bloc;
    const size_t charge;
};

// Runs `appel` on the connection, on the message thread through a posted
// callback when `surFilMessages`, else right here; either way only while the
// connection still wants callbacks. `charge` counts towards the bytes waiting
// for the message thread until the callback is gone.
template <typename Jeton, typename Appel>
void transmettre(const std::shared_ptr<Jeton>& jeton, bool surFilMessages, Appel appel, juce::MemoryBlock bloc,
                 size_t charge)
{
    if (surFilMessages)
    {
        jeton->enAttente += charge;
        (new Rappel<Jeton, Appel>(jeton, std::move(appel), std::move(bloc), charge))->post();
        return;
    }
    const juce::ScopedLock garde(jeton->verrou);
    if (jeton->cible != nullptr)
        appel(*jeton->cible, bloc);
}
} // namespace

Liaison::Liaison(bool callbacksOnMessageThread, juce::uint32 magicMessageHeaderNumber)
    : surFilMessages(callbacksOnMessageThread), magie(magicMessageHeaderNumber), jeton(std::make_shared<Jeton>())
{
}

Liaison::~Liaison()
{
    // The derived class has disconnected already; this only covers misuse.
    jassert(lecture == nullptr);
    disconnect();
}

bool Liaison::connectToSocket(const juce::String& hostName, int portNumber, int timeOutMillisecs)
{
    disconnect();
    auto s = std::make_unique<juce::StreamingSocket>();
    if (!s->connect(hostName, portNumber, timeOutMillisecs))
        return false;
    // Such a connection would echo this end's own frames back to it and hold
    // the port a controller needs, with nothing ever ending it.
    if (versSoiMeme(s->getRawSocketHandle()))
        return false;
    return adopter(std::move(s));
}

bool Liaison::versSoiMeme(int poignee)
{
    sockaddr_storage locale{}, distante{};
    socklen_t tailleLocale = sizeof(locale), tailleDistante = sizeof(distante);
    if (::getsockname(poignee, reinterpret_cast<sockaddr*>(&locale), &tailleLocale) != 0 ||
        ::getpeername(poignee, reinterpret_cast<sockaddr*>(&distante), &tailleDistante) != 0 ||
        locale.ss_family != distante.ss_family)
        return false;
    if (locale.ss_family == AF_INET)
    {
        const auto& a = reinterpret_cast<const sockaddr_in&>(locale);
        const auto& b = reinterpret_cast<const sockaddr_in&>(distante);
        return a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
    }
    if (locale.ss_family == AF_INET6)
    {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(locale);
        const auto& b = reinterpret_cast<const sockaddr_in6&>(distante);
        return a.sin6_port == b.sin6_port && std::memcmp(&a.sin6_addr, &b.sin6_addr, sizeof(a.sin6_addr)) == 0;
    }
    return false;
}

bool Liaison::adopter(std::unique_ptr<juce::StreamingSocket> nouvelle)
{
    disconnect();
    if (nouvelle == nullptr || !nouvelle->isConnected() || nouvelle->getRawSocketHandle() < 0)
        return false;

    const int fd = nouvelle->getRawSocketHandle();
#ifdef SO_NOSIGPIPE
    const int un = 1;
    setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &un, sizeof(un));
#endif
    {
        const std::lock_guard<std::mutex> garde(verrouEcriture);
        socket = std::move(nouvelle);
        poignee = fd;
    }
    jeton = std::make_shared<Jeton>();
    jeton->cible = this;
    vivante = true;
    annoncer(true);
    lecture = std::make_unique<Lecture>(*this);
    lecture->startThread();
    return true;
}

void Liaison::disconnect()
{
    {
        // Waits for a callback in progress, then stops any later one.
        const juce::ScopedLock garde(jeton->verrou);
        jeton->cible = nullptr;
    }
    if (lecture != nullptr)
    {
        lecture->signalThreadShouldExit();
        {
            const std::lock_guard<std::mutex> garde(verrouEcriture);
            if (poignee >= 0)
                ::shutdown(poignee, SHUT_RDWR);
        }
        lecture->stopThread(delaiArretLecture);
        lecture.reset();
    }
    const std::lock_guard<std::mutex> garde(verrouEcriture);
    poignee = -1;
    socket.reset();
    vivante = false;
}

bool Liaison::isConnected() const
{
    return vivante;
}

bool Liaison::sendMessage(const juce::MemoryBlock& message)
{
    const size_t taille = message.getSize();
    if (taille > tailleMax)
        return false;

    juce::MemoryBlock trame(tailleEntete + taille);
    auto* octets = static_cast<juce::uint8*>(trame.getData());
    const juce::uint32 entete[2] = {juce::ByteOrder::swapIfBigEndian(magie),
                                    juce::ByteOrder::swapIfBigEndian((juce::uint32) taille)};
    std::memcpy(octets, entete, tailleEntete);
    if (taille > 0)
        std::memcpy(octets + tailleEntete, message.getData(), taille);

    const std::lock_guard<std::mutex> garde(verrouEcriture);
    const int fd = poignee;
    if (fd < 0 || !vivante)
        return false;

    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(delaiEnvoi);
    size_t envoye = 0;
    while (envoye < trame.getSize())
    {
        const auto k = ::send(fd, octets + envoye, trame.getSize() - envoye, drapeauxEnvoi);
        if (k > 0)
        {
            envoye += (size_t) k;
            continue;
        }
        if (k < 0 && errno == EINTR)
            continue;
        if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            const auto reste =
                std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now())
                    .count();
            if (reste <= 0)
                break;
            pollfd attente{fd, POLLOUT, 0};
            ::poll(&attente, 1, (int) reste);
            continue;
        }
        break;
    }
    if (envoye == trame.getSize())
        return true;

    // A peer that leaves no room, or a frame cut halfway: either way the
    // stream can no longer be trusted. The reading thread sees the shutdown
    // and reports the loss.
    ::shutdown(fd, SHUT_RDWR);
    return false;
}

void Liaison::lireEnBoucle()
{
    const int fd = poignee;
    // What the socket had beyond the frame being read waits here: a frame
    // usually arrives whole, and takes one wait and one read.
    std::vector<char> tampon(tailleTampon);
    size_t debut = 0, fin = 0;
    const auto lireExactement = [&](void* destination, size_t n)
    {
        auto* octets = static_cast<char*>(destination);
        size_t lu = 0;
        while (lu < n)
        {
            if (debut < fin)
            {
                const size_t k = std::min(n - lu, fin - debut);
                std::memcpy(octets + lu, tampon.data() + debut, k);
                debut += k;
                lu += k;
                continue;
            }
            debut = fin = 0;
            if (lecture->threadShouldExit())
                return Lu::arret;
            pollfd attente{fd, POLLIN, 0};
            const int r = ::poll(&attente, 1, periodeLecture);
            if (r < 0 && errno != EINTR)
                return Lu::perdu;
            if (r <= 0)
                continue;
            const auto k = ::recv(fd, tampon.data(), tampon.size(), MSG_DONTWAIT);
            if (k > 0)
                fin = (size_t) k;
            else if (k == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                return Lu::perdu;
        }
        return Lu::complet;
    };

    for (;;)
    {
        juce::uint8 entete[tailleEntete];
        auto lu = lireExactement(entete, tailleEntete);
        if (lu != Lu::complet)
        {
            if (lu == Lu::perdu)
                perdre();
            return;
        }
        const auto magieRecue = juce::ByteOrder::littleEndianInt(entete);
        const auto taille = juce::ByteOrder::littleEndianInt(entete + 4);
        if (magieRecue != magie || taille > tailleMax)
        {
            perdre();
            return;
        }
        if (taille == 0)
            continue;

        // Frames not yet handled by the message thread are bounded: reading
        // pauses until it catches up.
        while (surFilMessages && jeton->enAttente.load() + taille + surcoutTrame > attenteMax)
        {
            if (lecture->threadShouldExit())
                return;
            lecture->wait(5);
        }

        juce::MemoryBlock bloc(taille);
        lu = lireExactement(bloc.getData(), taille);
        if (lu != Lu::complet)
        {
            if (lu == Lu::perdu)
                perdre();
            return;
        }
        livrer(std::move(bloc));
    }
}

void Liaison::perdre()
{
    vivante = false;
    {
        const std::lock_guard<std::mutex> garde(verrouEcriture);
        if (poignee >= 0)
            ::shutdown(poignee, SHUT_RDWR);
    }
    annoncer(false);
}

void Liaison::livrer(juce::MemoryBlock bloc)
{
    const size_t charge = bloc.getSize() + surcoutTrame;
    transmettre(
        jeton, surFilMessages, [](Liaison& l, const juce::MemoryBlock& b) { l.messageReceived(b); }, std::move(bloc),
        charge);
}

void Liaison::annoncer(bool etablie)
{
    const auto appel = [etablie](Liaison& l, const juce::MemoryBlock&)
    {
        if (etablie)
            l.connectionMade();
        else
            l.connectionLost();
    };
    transmettre(jeton, surFilMessages, appel, {}, 0);
}

} // namespace quendal::reseau
