#pragma once

#include "quendal/reseau/Message.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace quendal::reseau
{

// Who an instance says it is, fixed for its lifetime.
struct Identite
{
    juce::String plugin;        // "Sorvelin"
    juce::String role;          // "plugin"
    juce::String version;       // the product's version
    juce::String id;            // random, 32 lower-case hexadecimal digits
    juce::String logiciel;      // the host application
    bool surFilMessages = true; // connection callbacks on the message thread
};

// This instance's end of the link to the local controller program: a
// low-priority thread that owns the connection, announces the instance and
// reports its parameters and track name.
class Membre : private juce::Thread
{
  public:
    class Connexion;

    // What the member asks of its owner: a snapshot of the parameters, the
    // track name the host gave, and what to do with the controller's
    // messages.
    struct Rappels
    {
        std::function<juce::var()> releve;
        std::function<juce::String()> piste;
        std::function<void(const Regler&)> regler;
        std::function<void(const juce::var&)> autreMessage; // any other type
    };

    explicit Membre(Identite identite);
    // Stops the thread and closes the connection.
    ~Membre() override;

    // Before `demarrer`, once.
    void installer(Rappels rappels);
    // Starts searching for the controller, at low priority.
    void demarrer();
    // Stops the thread and closes the connection; nothing is sent after it.
    void arreter();

    // Sends one message if connected, otherwise drops it.
    void envoyer(const Message& message);
    // Reports a new track name, which the owner already holds (`piste`
    // reads it): to the controller if connected now, else in the next
    // "bonjour". Any thread.
    void signalerPiste(const juce::String& nom);

    const Identite& identite() const { return moi; }
    bool estConnecte() const { return connecte.load(); }

  private:
    void run() override;
    bool chercher();
    void saluer();
    void signalerChangements();
    void envoyer(const juce::MemoryBlock& bloc);
    // Sends an encoded message; the caller holds `verrou`.
    void envoyerSousVerrou(const juce::MemoryBlock& bloc);

    const Identite moi;
    Rappels rappels;
    std::unique_ptr<Connexion> connexion;
    mutable std::mutex verrou;
    juce::String dernierEnvoi;
    std::atomic<bool> connecte{false};
};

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
