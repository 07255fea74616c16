#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace sorvelin::tableau
{

// Gives every connection to a local TCP port a whole deadline: the web
// server's own time-outs apply to each read, so a client sending a byte a
// second would hold a worker for ever. Every quarter second it looks at this
// process's sockets connected on that port and shuts down those older than
// the deadline; the worker serving one then sees the end of the stream and
// moves on.
class Sentinelle
{
  public:
    Sentinelle() = default;
    ~Sentinelle();
    Sentinelle(const Sentinelle&) = delete;
    Sentinelle& operator=(const Sentinelle&) = delete;

    void demarrer(int port, int delaiMs);
    void arreter();

  private:
    void veiller();

    int port = 0;
    int delaiMs = 0;
    std::map<unsigned long, double> vues; // socket inode → first seen, ms
    std::thread fil;
    std::mutex verrou;
    std::condition_variable signal;
    bool fin = false;
};

} // namespace sorvelin::tableau
