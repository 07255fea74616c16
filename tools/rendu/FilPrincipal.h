#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace sorvelin::rendu
{

// The thread that built it (the framework's message thread, where windows
// and pictures are made) serving work that a batch's workers hand over.
class FilPrincipal
{
  public:
    FilPrincipal() = default;
    FilPrincipal(const FilPrincipal&) = delete;
    FilPrincipal& operator=(const FilPrincipal&) = delete;

    // From any thread: runs `travail` on the main thread and returns once it
    // has run; on the main thread itself, at once.
    void executer(const std::function<void()>& travail);
    // From any thread: hands `travail` over to run on the main thread later,
    // and returns at once. `servir` runs every such work before it returns.
    void confier(std::function<void()> travail);

    // On the main thread: runs what is handed over until `fini()` holds,
    // calling `entreTemps()` at least every `periodeMs` milliseconds.
    void servir(const std::function<bool()>& fini, const std::function<void()>& entreTemps, int periodeMs);

    // Makes `servir` look at `fini()` again.
    void reveiller();

  private:
    struct Tache
    {
        const std::function<void()>* travail = nullptr;
        bool faite = false;
        std::unique_ptr<std::function<void()>> confiee; // owned: nobody waits for it
    };

    const std::thread::id principal = std::this_thread::get_id();
    std::mutex verrou;
    std::condition_variable signal;
    std::deque<Tache*> taches;
};

} // namespace sorvelin::rendu
