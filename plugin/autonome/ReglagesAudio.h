#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace sorvelin
{

// The standalone application's audio settings, in French: the kind of
// device (ALSA, JACK…), the devices, the sample rate, the buffer size, the
// channels and the switch that mutes the input against feedback. It works
// on the application's device manager and builds itself again whenever the
// device changes. No MIDI: the effect takes none.
class ReglagesAudio : public juce::Component, private juce::ChangeListener, private juce::AsyncUpdater
{
  public:
    // `entreeCoupee` is the application's input-mute switch.
    ReglagesAudio(juce::AudioDeviceManager& peripheriques, juce::Value entreeCoupee);
    ~ReglagesAudio() override;

    void resized() override;

    // Height of one row, and the height all rows need.
    static constexpr int hauteurLigne = 26;
    int hauteurIdeale() const;

  private:
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    // Rows are built again later, never from inside one of their own
    // callbacks.
    void handleAsyncUpdate() override;
    // Every row again, from the device manager as it is now.
    void reconstruire();
    void ligne(const juce::String& titre, std::unique_ptr<juce::Component> controle, int hauteur = hauteurLigne);
    void ajouterCanaux(const juce::String& titre, const juce::StringArray& noms, bool entrees);

    void choisirType(const juce::String& type);
    void choisirPeripherique(const juce::String& nom, bool entree);
    void choisirFrequence(double frequence);
    void choisirTampon(int taille);
    void basculerCanal(int canal, bool entree, bool actif);
    // Applies a setup; a refusal is said under the rows.
    void appliquer(const juce::AudioDeviceManager::AudioDeviceSetup& reglage);

    juce::AudioDeviceManager& peripheriques;
    juce::Value entreeCoupee;

    struct Ligne
    {
        std::unique_ptr<juce::Label> titre;
        std::unique_ptr<juce::Component> controle;
        int hauteur = hauteurLigne;
    };
    std::vector<Ligne> lignes;
    juce::String erreur; // the device manager's last refusal, in its words

    JUCE_DECLARE_NON_COPYABLE(ReglagesAudio)
};

// "512 échantillons (10,7 ms)": a buffer size, with its duration at that rate.
juce::String texteTampon(int taille, double frequence);

} // namespace sorvelin
