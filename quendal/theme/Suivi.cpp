/*
 * Holds the last dark-mode reading and calls back only when a fresh one differs, so notifications
 * and polling can mix without repeats; the starting state is stored silently.
 */
#include "quendal/theme/Suivi.h"

namespace quendal::theme
{

Suivi::Suivi(std::function<void(bool)> r) : rappel(std::move(r))
{
    auto& bureau = juce::Desktop::getInstance();
    sombre = bureau.isDarkModeActive();
    bureau.addDarkModeSettingListener(this);
}

Suivi::~Suivi()
{
    juce::Desktop::getInstance().removeDarkModeSettingListener(this);
}

void Suivi::darkModeSettingChanged()
{
    const bool maintenant = juce::Desktop::getInstance().isDarkModeActive();
    if (maintenant == sombre)
        return;
    sombre = maintenant;
    if (rappel)
        rappel(sombre);
}

} // namespace quendal::theme
