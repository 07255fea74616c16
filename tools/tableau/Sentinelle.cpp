/*
 * Runs a background thread that wakes every 250 ms, lists the process's descriptors and shuts down
 * connected IPv4 sockets on the watched local port once they outlive the delay. Age counts from
 * the first pass that saw the socket, in a map keyed by inode because descriptor numbers are
 * reused. Stopping sets `fin`, wakes the thread and joins it.
 */
#include "tools/tableau/Sentinelle.h"

#include <juce_core/juce_core.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>

namespace sorvelin::tableau
{

namespace
{
// The local port of a connected IPv4 socket, or 0.
int portLocalConnecte(int fd)
{
    sockaddr_in local{}, distant{};
    socklen_t l = sizeof local, d = sizeof distant;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &l) != 0 || local.sin_family != AF_INET)
        return 0;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&distant), &d) != 0)
        return 0; // the listening socket, or not connected
    return ntohs(local.sin_port);
}
} // namespace

Sentinelle::~Sentinelle()
{
    arreter();
}

void Sentinelle::demarrer(int portSurveille, int delai)
{
    // Joining any earlier thread first lets the fields below be written while no thread reads
    // them.
    arreter();
    port = portSurveille;
    delaiMs = delai;
    fin = false;
    fil = std::thread([this] { veiller(); });
}

void Sentinelle::arreter()
{
    {
        const std::lock_guard<std::mutex> garde(verrou);
        fin = true;
    }
    signal.notify_all();
    if (fil.joinable())
        fil.join();
}

void Sentinelle::veiller()
{
    std::unique_lock<std::mutex> l(verrou);
    while (!signal.wait_for(l, std::chrono::milliseconds(250), [this] { return fin; }))
    {
        const double maintenant = juce::Time::getMillisecondCounterHiRes();
        std::set<unsigned long> presentes;
        DIR* dossier = opendir("/proc/self/fd");
        if (dossier == nullptr)
            continue;
        while (const dirent* e = readdir(dossier))
        {
            const int fd = std::atoi(e->d_name);
            if (fd <= 2)
                continue;
            char lien[64] = {};
            const auto chemin = std::string("/proc/self/fd/") + e->d_name;
            // readlink adds no terminator; the zeroed array's spare last byte supplies it.
            const auto n = readlink(chemin.c_str(), lien, sizeof lien - 1);
            if (n <= 0 || std::strncmp(lien, "socket:[", 8) != 0)
                continue;
            if (portLocalConnecte(fd) != port)
                continue;
            const auto inode = std::strtoul(lien + 8, nullptr, 10);
            presentes.insert(inode);
            // emplace keeps an existing time: with a delay of 5000, a socket first seen at 1000 is
            // cut on the first pass after 6000.
            const auto [it, nouvelle] = vues.emplace(inode, maintenant);
            // The same socket still behind that number, then cut it.
            struct stat etat
            {
            };
            if (!nouvelle && maintenant - it->second > delaiMs && fstat(fd, &etat) == 0 &&
                (unsigned long) etat.st_ino == inode)
                shutdown(fd, SHUT_RDWR);
        }
        closedir(dossier);
        // Forgetting vanished inodes gives a later socket with the same number a fresh age.
        for (auto it = vues.begin(); it != vues.end();)
            it = presentes.count(it->first) != 0 ? std::next(it) : vues.erase(it);
    }
}

} // namespace sorvelin::tableau
