#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <utility>

namespace quendal::reseau
{

// This instance's end of the link to the local controller program: a
// low-priority thread that owns the connection, announces the instance and
// reports its parameters and track name.
class Membre : public juce::Thread
{
  public:
    class Connexion;

    Membre();
    ~Membre() override;

    // Sends one message if connected, otherwise drops it.
    void envoyer(const juce::var& message);

    std::function<juce::var()> releve;
    std::function<void(const juce::String&, float)> reglerValeur;
    std::function<void(const juce::String&, float)> reglerBrut;
    std::function<void(const juce::var&)> autreMessage;
    juce::String logiciel;
    juce::String plugin;
    juce::String role;
    juce::String version;
    bool surFilMessages = true;
    juce::String id;
    std::unique_ptr<Connexion> connexion;
    std::mutex verrou;
    juce::String piste;
    juce::String dernierEnvoi;
    std::atomic<bool> connecte{false};

  private:
    void run() override;
    bool chercher();
    void saluer();
    void signalerChangements();
};

// Binds the member to the parameter state: snapshot and parameter setters.
// The member must be destroyed before the state.
void brancher(Membre& membre, juce::AudioProcessorValueTreeState& parametres);

// A JSON object whose properties are the pairs, in the given order.
juce::var objet(std::initializer_list<std::pair<const char*, juce::var>> champs);

// First of the six local ports searched for the controller, from the
// environment variable "QUENDAL_PORT_ESSAI", read once per process.
int premierPort();

// The first port given the variable's text (null when the variable is unset):
// its value through atoi, or 47860 when that is below 1025.
int lirePort(const char* texte);

// Number of consecutive ports searched from premierPort().
constexpr int nombrePorts = 6;

// Highest TCP port number.
constexpr int portMaximal = 65535;

// The link stays on this machine: the controller listens, and the instances
// connect, on the loopback interface only.
constexpr const char* adresseLocale = "127.0.0.1";

} // namespace quendal::reseau
