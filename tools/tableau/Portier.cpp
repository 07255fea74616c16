/*
 * Accepts connections and gathers their requests in one epoll thread, then has a pool of worker
 * threads answer them, so that a slow client holds up no worker while it is still sending. A
 * connection belongs to the listening thread until its request is ready, then passes through the
 * locked queue to one worker, which closes it. Its deadline is set on acceptance and travels with
 * it through reading, queueing and writing. Stopping raises a shared flag, wakes the threads,
 * joins them, and only then closes what is left.
 */
#include "tools/tableau/Portier.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>

namespace sorvelin::tableau
{

namespace
{
double maintenantMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// Longest a worker's wait for room goes without looking at the end of the
// server.
constexpr int trancheEcritureMs = 100;
// Pause of the listener when the system has no descriptor left for a new
// connection: it stays ready, so accepting again at once would spin.
constexpr double pauseSansDescripteurMs = 100.0;

// Where `mot` (lower case) ends in `texte` read without case; npos if absent.
size_t apres(const std::string& texte, const std::string& mot)
{
    const auto p = texte.find(mot);
    return p == std::string::npos ? p : p + mot.size();
}
} // namespace

Portier::~Portier()
{
    arreter();
}

// Takes over the listening socket: it is closed here on failure, otherwise by arreter(). Stopping
// first lets a running server be started again with new settings.
bool Portier::demarrer(int socketEcoute, int delai, size_t corps, int nombreOuvriers, Traitement t)
{
    arreter();
    epoll = ::epoll_create1(EPOLL_CLOEXEC);
    reveil = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // `ecoute` is still -1 here, so arreter() cannot close the same socket a second time.
    if (epoll < 0 || reveil < 0)
    {
        ::close(socketEcoute);
        arreter();
        return false;
    }
    ecoute = socketEcoute;
    delaiMs = delai;
    corpsMaximal = corps;
    traitement = std::move(t);
    for (const int fd : {ecoute, reveil})
    {
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.fd = fd;
        ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &e);
    }
    // The flag and the settings must be in place before the threads start, as a thread that finds
    // `fin` set quits at once.
    fin = false;
    fil = std::thread([this] { boucler(); });
    for (int i = 0; i < nombreOuvriers; ++i)
        ouvriers.emplace_back([this] { travailler(); });
    return true;
}

void Portier::arreter()
{
    {
        // Setting the flag under the lock keeps a worker from missing the notification between
        // testing its condition and falling asleep.
        const std::lock_guard<std::mutex> garde(verrou);
        fin = true;
    }
    // The listener sleeps in epoll_wait, which the condition variable cannot interrupt; writing to
    // the eventfd wakes it.
    if (reveil >= 0)
    {
        const std::uint64_t un = 1;
        [[maybe_unused]] const auto n = ::write(reveil, &un, sizeof un);
    }
    travail.notify_all();
    if (fil.joinable())
        fil.join();
    for (auto& o : ouvriers)
        if (o.joinable())
            o.join();
    ouvriers.clear();
    // With the threads joined, nothing else touches the queue. Requests still in it are closed
    // unanswered, and descriptors are reset to -1 so that a second call does nothing.
    for (const auto& r : file)
        ::close(r.socket);
    file.clear();
    for (int* fd : {&ecoute, &epoll, &reveil})
        if (*fd >= 0)
        {
            ::close(*fd);
            *fd = -1;
        }
}

// True means that reading can stop, not that the request is valid: oversized headers, an
// unreadable length or too large a body also give true, leaving the refusal to the handler. With
// the headers' blank line found at offset 50 and a length of 10, the request is whole at 50 + 4 +
// 10 = 64 bytes.
bool Portier::complete(const std::string& octets) const
{
    const auto finEntetes = octets.find("\r\n\r\n");
    if (finEntetes == std::string::npos)
        return octets.size() > enteteMaximal;
    // The web server refuses these on their headers: no need of a body.
    auto entetes = octets.substr(0, finEntetes + 2);
    for (auto& c : entetes)
        c = (c >= 'A' && c <= 'Z') ? (char) (c - 'A' + 'a') : c;
    // The leading line break ties the name to the start of a header line, so the same words inside
    // a value do not match.
    const auto position = apres(entetes, "\r\ncontent-length:");
    if (apres(entetes, "\r\ntransfer-encoding:") != std::string::npos || position == std::string::npos)
        return true;
    const char* debut = entetes.c_str() + position;
    char* finNombre = nullptr;
    // strtoull reports overflow only through errno, which it never clears itself. Bounding the
    // length by `corpsMaximal` then keeps the sum below from wrapping.
    errno = 0;
    const auto longueur = std::strtoull(debut, &finNombre, 10);
    if (finNombre == debut || errno != 0 || longueur > corpsMaximal)
        return true;
    return octets.size() >= finEntetes + 4 + longueur;
}

void Portier::confier(Requete r)
{
    {
        const std::lock_guard<std::mutex> garde(verrou);
        file.push_back(std::move(r));
    }
    travail.notify_one();
}

void Portier::boucler()
{
    // Connections still being read, by descriptor. Only this thread uses the map, so it needs no
    // lock.
    std::unordered_map<int, Requete> tenues;
    const auto fermer = [&](std::unordered_map<int, Requete>::iterator it)
    {
        ::epoll_ctl(epoll, EPOLL_CTL_DEL, it->first, nullptr);
        ::close(it->first);
        return tenues.erase(it);
    };
    const size_t plafond = enteteMaximal + corpsMaximal + 4096;
    double repriseEcoute = -1.0; // the listener's pause ends then; -1: not paused
    epoll_event evenements[64];
    while (!fin)
    {
        // Connections past their deadline go; the next deadline bounds the wait.
        const double maintenant = maintenantMs();
        double prochaine = maintenant + 1000.0;
        for (auto it = tenues.begin(); it != tenues.end();)
        {
            if (it->second.finMs <= maintenant)
                it = fermer(it);
            else
            {
                prochaine = std::min(prochaine, it->second.finMs);
                ++it;
            }
        }
        if (repriseEcoute >= 0.0 && maintenant >= repriseEcoute)
        {
            epoll_event e{};
            e.events = EPOLLIN;
            e.data.fd = ecoute;
            ::epoll_ctl(epoll, EPOLL_CTL_MOD, ecoute, &e);
            repriseEcoute = -1.0;
        }
        if (repriseEcoute >= 0.0)
            prochaine = std::min(prochaine, repriseEcoute);

        // Rounding up avoids waking just before a deadline and spinning until it passes: 0.3 ms
        // left gives a wait of 1 ms.
        const int attente = std::max(1, (int) std::ceil(prochaine - maintenant));
        const int n = ::epoll_wait(epoll, evenements, (int) std::size(evenements), attente);
        for (int i = 0; i < n && !fin; ++i)
        {
            const int fd = evenements[i].data.fd;
            // The eventfd is never read: it is written only when stopping, and the loop then ends
            // on `fin`.
            if (fd == reveil)
                continue;
            if (fd == ecoute)
            {
                for (;;)
                {
                    const int s = ::accept4(ecoute, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                    if (s < 0)
                    {
                        if (errno == EINTR || errno == ECONNABORTED)
                            continue;
                        if (errno != EAGAIN && errno != EWOULDBLOCK)
                        {
                            // An empty event mask silences the listener without removing it; the
                            // top of the loop restores EPOLLIN once the pause is over.
                            epoll_event e{};
                            e.data.fd = ecoute;
                            ::epoll_ctl(epoll, EPOLL_CTL_MOD, ecoute, &e);
                            repriseEcoute = maintenantMs() + pauseSansDescripteurMs;
                        }
                        break;
                    }
                    // Full: the oldest goes, since a real request is whole
                    // within milliseconds and only a stalled one grows old.
                    if (tenues.size() >= connexionsMax)
                        fermer(std::min_element(tenues.begin(), tenues.end(),
                                                [](const auto& a, const auto& b)
                                                { return a.second.finMs < b.second.finMs; }));
                    epoll_event e{};
                    e.events = EPOLLIN | EPOLLRDHUP;
                    e.data.fd = s;
                    if (::epoll_ctl(epoll, EPOLL_CTL_ADD, s, &e) != 0)
                    {
                        ::close(s);
                        continue;
                    }
                    tenues.emplace(s, Requete{s, {}, maintenantMs() + delaiMs});
                }
                continue;
            }
            // An earlier event of this batch may have evicted this connection. If its number
            // already belongs to a newly accepted one, the non-blocking read below simply finds
            // whatever has arrived, perhaps nothing.
            auto it = tenues.find(fd);
            if (it == tenues.end())
                continue;
            auto& octets = it->second.octets;
            bool finFlux = false, erreur = false;
            char bloc[16384];
            while (octets.size() < plafond)
            {
                const auto k = ::recv(fd, bloc, std::min(sizeof bloc, plafond - octets.size()), 0);
                if (k > 0)
                    octets.append(bloc, (size_t) k);
                else if (k == 0)
                    finFlux = true;
                else if (errno == EINTR)
                    continue;
                else
                    erreur = errno != EAGAIN && errno != EWOULDBLOCK;
                if (k <= 0)
                    break;
            }
            // An error, or an end of stream before any byte, closes the connection unanswered. A
            // client that has sent something and then closed its sending side is still handed
            // over, since it may be waiting for the answer.
            if (erreur || (finFlux && octets.empty()))
                fermer(it);
            else if (finFlux || octets.size() >= plafond || complete(octets))
            {
                ::epoll_ctl(epoll, EPOLL_CTL_DEL, fd, nullptr);
                // The socket has left epoll before this point, so this thread no longer acts on it
                // once a worker may close it and its number be reused.
                confier(std::move(it->second));
                tenues.erase(it);
            }
        }
    }
    for (auto it = tenues.begin(); it != tenues.end();)
        it = fermer(it);
}

void Portier::travailler()
{
    for (;;)
    {
        Requete r;
        {
            std::unique_lock<std::mutex> l(verrou);
            travail.wait(l, [this] { return !file.empty() || fin; });
            // Stopping comes before remaining work: queued requests are left for arreter() to
            // close.
            if (fin)
                return;
            r = std::move(file.front());
            file.pop_front();
        }
        // A request that expired in the queue is closed without being handled. The handler runs
        // outside the lock, so the other workers can go on taking requests.
        if (maintenantMs() < r.finMs)
            traitement(r);
        ::shutdown(r.socket, SHUT_WR);
        ::close(r.socket);
    }
}

// Returns true only when all the bytes have been handed to the system; on false, part of them may
// already have gone.
bool Portier::ecrire(const Requete& r, const char* octets, size_t taille) const
{
    size_t envoye = 0;
    while (envoye < taille)
    {
        // MSG_NOSIGNAL turns a connection closed by the client into an error here instead of a
        // SIGPIPE that would end the process.
        const auto k = ::send(r.socket, octets + envoye, taille - envoye, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (k > 0)
        {
            envoye += (size_t) k;
            continue;
        }
        if (k < 0 && errno == EINTR)
            continue;
        if (k == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            return false;
        // The wait for room is cut into slices so that `fin` is noticed soon: with 250 ms left and
        // no room, it waits about 100, 100, then 50 ms before giving up.
        const double reste = r.finMs - maintenantMs();
        if (reste <= 0.0 || fin)
            return false;
        pollfd attente{r.socket, POLLOUT, 0};
        ::poll(&attente, 1, std::min(trancheEcritureMs, (int) std::ceil(reste)));
    }
    return true;
}

} // namespace sorvelin::tableau
