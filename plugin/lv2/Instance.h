#pragma once

#include "plugin/PluginProcessor.h"
#include "plugin/lv2/Ports.h"

#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace sorvelin::lv2
{

// What a window offers its instance: a way to tell the host a value the
// plug-in set itself (its port write) and the start and end of a gesture (a
// touch). Message thread only, while the window is open.
class VersHote
{
  public:
    virtual ~VersHote() = default;
    virtual void ecrire(uint32_t port, float valeur) = 0;
    virtual void toucher(uint32_t port, bool saisi) = 0;
};

// One plug-in instance as an LV2 host sees it: the processor behind control
// and audio ports.
//
// Every parameter is an input control port. A port that moves always wins,
// and takes effect in the block it comes with; it then becomes the
// parameter's value on the message thread. A value the plug-in set itself
// (Auto, A/B, the controller, a drag) is held until the port moves again: a
// port that stays where it was never overwrites it. While a window is open,
// such a value goes back to the host as the window's port write; the host
// then echoes it on the port, and the echo is recognised as such.
class Instance : private juce::AudioProcessorListener, private juce::Timer
{
  public:
    // `canaux`: 1 or 2. `fonctions` are the host's features (urid:map and
    // the options are read when given; none is required).
    Instance(double frequence, int canaux, const LV2_Feature* const* fonctions);
    ~Instance() override;

    void connecter(uint32_t port, void* donnees);
    void activer();
    void desactiver();
    // Audio thread: allocates nothing, takes no lock.
    void executer(uint32_t echantillons);

    LV2_State_Status sauver(LV2_State_Store_Function stocker, LV2_State_Handle poignee);
    LV2_State_Status restaurer(LV2_State_Retrieve_Function lire, LV2_State_Handle poignee);

    // The window's side, message thread.
    SorvelinProcessor& processeur() { return *proc; }
    // Opens (or closes, with null) the way back to the host. At the first
    // synchronisation after opening, every value the plug-in set itself
    // since the host last gave its port is written back.
    void brancherHote(VersHote* hote);
    bool fenetreOuverte() const { return hote != nullptr; }
    // A port's value as the host tells the window.
    void noterPort(uint32_t port, float valeur);
    // The window's idle call: writes what changed on another thread (a
    // restore) while the window is open, and after opening, what the host
    // does not know.
    void synchroniser();

  private:
    // Values the window wrote to the host and that the host has not yet
    // echoed on the port, per parameter: written on the message thread, read
    // on the audio thread.
    class Echos
    {
      public:
        void ajouter(float valeur);
        // True if `valeur` is one of them; it and those before it are then
        // taken off.
        bool reconnaitre(float valeur);
        // Takes them all off: the host moved the port itself since.
        void oublier();

      private:
        static constexpr uint32_t taille = 32;
        std::array<std::atomic<float>, taille> valeurs{};
        std::atomic<uint32_t> ecrits{0};
        uint32_t lus = 0;
    };

    struct Suivi
    {
        const float* port = nullptr;
        float vu = 0.0f;                                         // the port's value last seen in a block
        float vuAussi = std::numeric_limits<float>::quiet_NaN(); // after a restore: the state's, seen too
        std::atomic<uint32_t> changes{0};                        // the plug-in's own changes of the parameter, counted
        uint32_t changesVus = 0;                                 // those the audio path took
        float bloc = 0.0f;                                       // the value the audio path takes
        std::atomic<float> demande{std::numeric_limits<float>::quiet_NaN()};   // a port move to make the parameter's
        std::atomic<float> dernierVu{std::numeric_limits<float>::quiet_NaN()}; // `vu`, for the window
        std::atomic<bool> aEcrire{false};    // changed off the message thread, for the window
        std::atomic<bool> aReprendre{false}; // restored before its port was connected: its first value is seen
        float signale = std::numeric_limits<float>::quiet_NaN(); // the host's word to the window; message thread
        Echos echos;
    };

    // Runs `f` on the message thread's behalf: there, or holding it.
    template <typename Fonction> void surFilMessages(Fonction&& f);
    // The ports' moves not yet made the parameters' values, made so now.
    // Message thread.
    void appliquerDemandes();
    juce::String portsVus() const;

    void preparer();
    void lirePorts();
    void silence(uint32_t echantillons);

    // The processor's changes, from the parameters.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int indice, float normalise) override;
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int indice) override;
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int indice) override;
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    // The ports' moves, to the parameters.
    void timerCallback() override;

    // Tells the host a plain value the plug-in set itself. Message thread.
    void ecrireVersHote(int indice, float valeur);
    juce::RangedAudioParameter* parametre(size_t i) const;

    // The framework lives as long as any instance, its message loop on a
    // thread of its own while no window pumps it.
    juce::ScopedJuceInitialiser_GUI cadre;
    juce::SharedResourcePointer<juce::MessageThread> filMessages;

    const double frequence;
    const int canaux;
    int blocMax = 0;
    LV2_URID_Map* carte = nullptr;
    std::unique_ptr<SorvelinProcessor> proc;

    std::array<Suivi, nombreParametres> controles;
    float* latence = nullptr;
    const float* actif = nullptr; // the host's bypass
    std::array<const float*, 2> entrees{};
    std::array<float*, 2> sorties{};
    std::vector<std::vector<float>> tampon;

    bool aPreparer = false;
    std::atomic<bool> demandes{false};

    VersHote* hote = nullptr;  // message thread
    bool ouverture = false;    // message thread: the window opened, nothing written yet
    int indiceDepuisPort = -1; // message thread: the parameter being set from its port
};

} // namespace sorvelin::lv2
