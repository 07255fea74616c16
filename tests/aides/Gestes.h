#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

namespace aides
{

// Records what a host hears of parameter changes, one line per event:
// "debut <index>", "valeur <index>", "fin <index>".
class Gestes : public juce::AudioProcessorListener
{
  public:
    explicit Gestes(juce::AudioProcessor& p) : processeur(p) { processeur.addListener(this); }
    ~Gestes() override { processeur.removeListener(this); }

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override
    {
        evenements.push_back("valeur " + std::to_string(index));
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        evenements.push_back("debut " + std::to_string(index));
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        evenements.push_back("fin " + std::to_string(index));
    }

    // The events one gesture per listed parameter index makes, in order.
    static std::vector<std::string> unParParametre(std::initializer_list<int> indices)
    {
        std::vector<std::string> attendu;
        for (int i : indices)
            for (const char* e : {"debut ", "valeur ", "fin "})
                attendu.push_back(e + std::to_string(i));
        return attendu;
    }

    std::vector<std::string> evenements;

  private:
    juce::AudioProcessor& processeur;
};

} // namespace aides
