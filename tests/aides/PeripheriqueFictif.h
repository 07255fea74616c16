/*
 * Stands in for sound hardware behind JUCE's device interfaces. TypeFictif names two cards and
 * creates a PeripheriqueFictif for either one. The device keeps the channels, rate and buffer size
 * passed to open and reports them through its getters, while start and stop give the callback its
 * state notices without any audio block.
 */
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// An audio device type ("Fictif") whose devices open at once and never call
// back: the audio settings can be shown and changed without a sound card.
// Its cards offer 44.1 and 48 kHz, buffers of 256, 512 and 1024 samples,
// three outputs and two inputs.
namespace aides
{

class PeripheriqueFictif : public juce::AudioIODevice
{
  public:
    explicit PeripheriqueFictif(const juce::String& nom) : juce::AudioIODevice(nom, "Fictif") {}

    juce::StringArray getOutputChannelNames() override { return {"Sortie 1", "Sortie 2", "Sortie 3"}; }
    juce::StringArray getInputChannelNames() override { return {"Entree 1", "Entree 2"}; }
    juce::Array<double> getAvailableSampleRates() override { return {44100.0, 48000.0}; }
    juce::Array<int> getAvailableBufferSizes() override { return {256, 512, 1024}; }
    int getDefaultBufferSize() override { return 512; }

    // The request is not checked against the offered lists, and the empty string returned means
    // success to JUCE. A rate or size of zero or less takes the default: f = 0 and t = 256 give
    // 48000 Hz and 256 samples.
    juce::String open(const juce::BigInteger& entrees, const juce::BigInteger& sorties, double f, int t) override
    {
        actifsEntree = entrees;
        actifsSortie = sorties;
        frequence = f > 0.0 ? f : 48000.0;
        tampon = t > 0 ? t : 512;
        ouvert = true;
        return {};
    }
    void close() override { ouvert = false; }
    bool isOpen() override { return ouvert; }
    void start(juce::AudioIODeviceCallback* c) override
    {
        // Stored before the notice, so isPlaying() is already true when the callback hears of the
        // start. A null callback leaves the device not playing.
        rappel = c;
        if (rappel != nullptr)
            rappel->audioDeviceAboutToStart(this);
    }
    void stop() override
    {
        if (rappel != nullptr)
            rappel->audioDeviceStopped();
        // Cleared after the notice, so a second stop() notifies nobody.
        rappel = nullptr;
    }
    bool isPlaying() override { return rappel != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return tampon; }
    double getCurrentSampleRate() override { return frequence; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return actifsSortie; }
    juce::BigInteger getActiveInputChannels() const override { return actifsEntree; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

  private:
    juce::BigInteger actifsEntree, actifsSortie;
    double frequence = 48000.0;
    int tampon = 512;
    bool ouvert = false;
    juce::AudioIODeviceCallback* rappel = nullptr;
};

class TypeFictif : public juce::AudioIODeviceType
{
  public:
    TypeFictif() : juce::AudioIODeviceType("Fictif") {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool) const override { return {"Carte A", "Carte B"}; }
    int getDefaultDeviceIndex(bool) const override { return 0; }
    int getIndexOfDevice(juce::AudioIODevice* d, bool) const override
    {
        // "Carte B" gives 1; no device, or a name outside the list, gives -1.
        return d == nullptr ? -1 : getDeviceNames(false).indexOf(d->getName());
    }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice(const juce::String& sortie, const juce::String& entree) override
    {
        // One device serves both directions, so the input name counts only when the output name is
        // empty.
        const auto nom = sortie.isNotEmpty() ? sortie : entree;
        return getDeviceNames(false).contains(nom) ? new PeripheriqueFictif(nom) : nullptr;
    }
};

} // namespace aides
