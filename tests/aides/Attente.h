#pragma once

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>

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
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

// Pumps the message loop for `ms` milliseconds.
inline void pomper(int ms)
{
    attendre([] { return false; }, ms);
}

} // namespace aides
