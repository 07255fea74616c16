#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Tests only.
struct SondeSuivi;

namespace quendal::theme
{

// Follows the desktop's light or dark appearance: `rappel` is told each time
// it changes. The desktop notifies it; its owner may also poll it by calling
// darkModeSettingChanged() itself, since not every desktop sends the news.
class Suivi : public juce::DarkModeSettingListener
{
  public:
    explicit Suivi(std::function<void(bool)> rappel);
    ~Suivi() override;

    void darkModeSettingChanged() override;

    // The appearance last seen.
    bool estSombre() const { return sombre; }

  private:
    const std::function<void(bool)> rappel;
    bool sombre = false;

    // Tests stand in for the desktop through this one probe.
    friend struct ::SondeSuivi;

    JUCE_DECLARE_NON_COPYABLE(Suivi)
};

} // namespace quendal::theme
