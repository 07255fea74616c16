#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace sorvelin::tableau
{

// Holds the dashboard's connections until each has sent a whole request, so
// that a silent or slow client costs a descriptor and nothing else. One
// thread waits on every connection at once (epoll) and gathers the bytes;
// a request is whole at the end of its headers plus the body its
// Content-Length announces (when that is within `corpsMaximal`), when its
// headers pass `enteteMaximal` bytes, or when the client stops sending. Only
// then does a worker get it. A connection lives `delaiMs` in all, reading and
// answering: past that it is closed, whatever it was doing.
class Portier
{
  public:
    // A request gathered on an open socket (while held, the bytes so far):
    // the worker answers on `socket` before `finMs` (on the millisecond
    // counter); the socket is closed after.
    struct Requete
    {
        int socket = -1;
        std::string octets;
        double finMs = 0.0;
    };
    using Traitement = std::function<void(const Requete&)>;

    static constexpr size_t enteteMaximal = 16 * 1024;
    // Connections held at once; beyond, the oldest is closed for a new one.
    static constexpr size_t connexionsMax = 900;

    Portier() = default;
    ~Portier();
    Portier(const Portier&) = delete;
    Portier& operator=(const Portier&) = delete;

    // Takes over a listening socket and starts the loop and `ouvriers`
    // workers; false if the system refuses its resources.
    bool demarrer(int ecoute, int delaiMs, size_t corpsMaximal, int ouvriers, Traitement traitement);
    // Closes every connection held and the listening socket; waits for the
    // workers (a worker stops writing at once).
    void arreter();

    // Writes `octets` to a request's socket, waiting for room until `finMs`
    // or the end of the server; false when it could not.
    bool ecrire(const Requete& r, const char* octets, size_t taille) const;

  private:
    void boucler();
    void travailler();
    // True when the connection's request is whole, or it must be handed over
    // as it is.
    bool complete(const std::string& octets) const;
    void confier(Requete r);

    int ecoute = -1, epoll = -1, reveil = -1;
    int delaiMs = 0;
    size_t corpsMaximal = 0;
    Traitement traitement;
    std::atomic<bool> fin{true};
    std::thread fil;
    std::vector<std::thread> ouvriers;
    std::mutex verrou;
    std::condition_variable travail;
    std::deque<Requete> file;
};

} // namespace sorvelin::tableau
