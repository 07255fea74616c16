#pragma once

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <thread>

#if !JUCE_MODAL_LOOPS_PERMITTED
#if !(JUCE_LINUX || JUCE_WINDOWS)
#error "Sans boucles modales, les tests pompent les messages avec une fonction de JUCE propre à Linux et Windows."
#endif
namespace juce
{
// The framework's own step of its message loop on Linux and Windows (the one
// its modal loops run), which it builds whether modal loops are permitted or
// not. The plug-in's library carries no modal loops; tests that wait for the
// message thread dispatch its messages with this instead. Not part of the
// framework's public interface: this one helper is the only place that
// knows it.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce
#endif

namespace aides
{

// Milliseconds since an arbitrary origin.
inline double maintenant()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Pumps the message loop until `condition` holds or `ms` milliseconds passed.
inline bool attendre(const std::function<bool()>& condition, int ms)
{
    const double fin = maintenant() + ms;
    while (!condition())
    {
        if (maintenant() >= fin)
            return condition();
#if JUCE_MODAL_LOOPS_PERMITTED
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
#else
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
#endif
    }
    return true;
}

// Pumps the message loop for `ms` milliseconds.
inline void pomper(int ms)
{
    attendre([] { return false; }, ms);
}

} // namespace aides
