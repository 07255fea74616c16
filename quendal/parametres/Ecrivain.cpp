/*
 * Finds a parameter by its identifier and changes it through the calls that notify the host.
 * One-shot writes open and close their gesture themselves; a drag spreads one gesture over three
 * calls, so a commencer that returned true must be followed by finir.
 */
#include "quendal/parametres/Ecrivain.h"

#include <cmath>

namespace quendal::parametres
{

namespace
{
float normaliser(const juce::RangedAudioParameter& p, float brut)
{
    // The clamp comes before the conversion: in a linear range of -24 to 24, 30 is held to 24 and
    // gives 1.
    const auto& plage = p.getNormalisableRange();
    return p.convertTo0to1(juce::jlimit(plage.start, plage.end, brut));
}

void enGeste(juce::RangedAudioParameter& p, float normalise)
{
    p.beginChangeGesture();
    p.setValueNotifyingHost(normalise);
    p.endChangeGesture();
}
} // namespace

Ecrivain::Ecrivain(juce::AudioProcessorValueTreeState& parametres) : etat(parametres) {}

juce::RangedAudioParameter* Ecrivain::trouver(const juce::String& id) const
{
    return etat.getParameter(id);
}

bool Ecrivain::poserBrut(const juce::String& id, float brut)
{
    auto* p = trouver(id);
    // Not a number would pass through the clamp, since its ordered comparisons are false, so it is
    // refused before a gesture opens. Infinity ends at a bound.
    if (p == nullptr || std::isnan(brut))
        return false;
    enGeste(*p, normaliser(*p, brut));
    return true;
}

bool Ecrivain::poserNormalise(const juce::String& id, float normalise)
{
    auto* p = trouver(id);
    if (p == nullptr || std::isnan(normalise))
        return false;
    enGeste(*p, juce::jlimit(0.0f, 1.0f, normalise));
    return true;
}

bool Ecrivain::commencer(const juce::String& id)
{
    auto* p = trouver(id);
    if (p == nullptr)
        return false;
    p->beginChangeGesture();
    return true;
}

// With a step of 1, 3.2 then 3.4 both snap to 3, and the second call sends nothing.
void Ecrivain::glisser(const juce::String& id, float brut)
{
    auto* p = trouver(id);
    if (p == nullptr || std::isnan(brut))
        return;
    // A drag that stays on one step tells the host nothing new.
    if (const float v = normaliser(*p, brut); v != p->getValue())
        p->setValueNotifyingHost(v);
}

void Ecrivain::finir(const juce::String& id)
{
    if (auto* p = trouver(id))
        p->endChangeGesture();
}

std::optional<float> Ecrivain::brut(const juce::String& id) const
{
    if (const auto* p = trouver(id))
        return p->convertFrom0to1(p->getValue());
    return std::nullopt;
}

} // namespace quendal::parametres
