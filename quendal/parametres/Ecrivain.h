#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace quendal::parametres
{

// The one way the plug-in's own code changes its parameters (Auto, the
// controller link, the A/B memories, the zone edges dragged on the
// spectrum, the offline renderer): each change reaches the host as a gesture,
// the way a user's own move does, so its automation records it and the
// window's attachments follow. Message thread.
//
// One policy for every writer: a value is held to the parameter's range, and
// a value that is not a number leaves the parameter as it is. An identifier
// that names no parameter is ignored.
class Ecrivain
{
  public:
    explicit Ecrivain(juce::AudioProcessorValueTreeState& parametres);

    // One gesture (begin, value, end) with a value in the parameter's own
    // units. False when nothing was written.
    bool poserBrut(const juce::String& id, float brut);
    // The same with a normalised value, 0..1.
    bool poserNormalise(const juce::String& id, float normalise);

    // A drag, one gesture from `commencer` to `finir`: the values in between
    // (in the parameter's own units) reach the host as part of it, each one
    // only when it changes the parameter.
    bool commencer(const juce::String& id);
    void glisser(const juce::String& id, float brut);
    void finir(const juce::String& id);

    // The current value in the parameter's own units; none for an unknown
    // identifier.
    std::optional<float> brut(const juce::String& id) const;

  private:
    juce::RangedAudioParameter* trouver(const juce::String& id) const;

    juce::AudioProcessorValueTreeState& etat;
};

} // namespace quendal::parametres
