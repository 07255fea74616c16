#pragma once

#include "engine/Moteur.h"
#include "plugin/Parametres.h"
#include "quendal/autoreglage/Auto.h"
#include "quendal/reseau/Membre.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// The object a host creates for each instance: parameters, correction
// engine, controller link and Auto controller.
class SorvelinProcessor : public juce::AudioProcessor
{
public:
    SorvelinProcessor();
    ~SorvelinProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    void updateTrackProperties(const TrackProperties& properties) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // Frequency text with a decimal comma: "250 Hz", "2,5 kHz".
    static juce::String texteHz(float hz);

    // A/B memories, message thread. A memory is the snapshot text of the
    // normalised values (all but "retrait", which no switch changes).
    juce::String instantane() const;
    // The active memory: 0 for A, 1 for B.
    int emplacementAB() const;
    // Leaves the active memory (storing the live setting in it) and recalls
    // memory s, if it holds a setting, as host gestures.
    void choisirAB(int s);
    // Stores the live setting in the memory that is not active.
    void copierAB();

    juce::AudioProcessorValueTreeState parametres;
    sorvelin::Moteur moteur;
    quendal::reseau::Membre membre;

private:
    // Plain values read by the audio path, looked up once, in host order.
    std::array<std::atomic<float>*, sorvelin::nombreParametres> valeursBrutes{};

    float brut(sorvelin::Parametre p) const
    {
        return valeursBrutes[(size_t) p]->load(std::memory_order_relaxed);
    }

public:
    quendal::autoreglage::Auto autoReglage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SorvelinProcessor)
};
