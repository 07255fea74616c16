/*
 * Lets any thread have work run on the thread that built the object, through a first-in, first-out
 * queue under one mutex. `servir` runs the tasks one by one with the mutex released. Waiting
 * callers and `servir` share one condition variable, hence `notify_all`.
 */
#include "tools/rendu/FilPrincipal.h"

#include <chrono>

namespace sorvelin::rendu
{

void FilPrincipal::executer(const std::function<void()>& travail)
{
    // Waiting here would block the very thread that has to serve the queue.
    if (std::this_thread::get_id() == principal)
    {
        travail();
        return;
    }
    // The task lives on this stack: once `faite` is set and the mutex released, `servir` must not
    // touch it.
    Tache tache{&travail, false};
    std::unique_lock<std::mutex> l(verrou);
    taches.push_back(&tache);
    signal.notify_all();
    signal.wait(l, [&] { return tache.faite; });
}

void FilPrincipal::confier(std::function<void()> travail)
{
    if (std::this_thread::get_id() == principal)
    {
        travail();
        return;
    }
    auto* tache = new Tache();
    tache->confiee = std::make_unique<std::function<void()>>(std::move(travail));
    tache->travail = tache->confiee.get();
    {
        const std::lock_guard<std::mutex> l(verrou);
        taches.push_back(tache);
    }
    signal.notify_all();
}

void FilPrincipal::servir(const std::function<bool()>& fini, const std::function<void()>& entreTemps, int periodeMs)
{
    std::unique_lock<std::mutex> l(verrou);
    for (;;)
    {
        while (!taches.empty())
        {
            Tache* t = taches.front();
            taches.pop_front();
            l.unlock();
            (*t->travail)();
            l.lock();
            if (t->confiee != nullptr)
            {
                delete t;
                continue;
            }
            t->faite = true;
            signal.notify_all();
        }
        l.unlock();
        if (entreTemps)
            entreTemps();
        if (fini())
            return;
        l.lock();
        // Work queued while the mutex was free has already sent its signal; waiting would delay it
        // by up to `periodeMs`.
        if (taches.empty())
            signal.wait_for(l, std::chrono::milliseconds(periodeMs));
    }
}

void FilPrincipal::reveiller()
{
    std::lock_guard<std::mutex> l(verrou);
    signal.notify_all();
}

} // namespace sorvelin::rendu
