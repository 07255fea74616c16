#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <initializer_list>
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

    // What the member asks of its owner: a snapshot of the parameters, and
    // what to do with the controller's messages.
    struct Rappels
    {
        std::function<juce::var()> releve;
        std::function<void(const juce::String&, float)> reglerValeur; // normalised 0..1
        std::function<void(const juce::String&, float)> reglerBrut;   // in the parameter's units
        std::function<void(const juce::var&)> autreMessage;           // any other type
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
    void envoyer(const juce::var& message);
    // Stores the host's track name; a new one is reported to the controller
    // (if connected now, else in the next "bonjour").
    void nommerPiste(const juce::String& nom);
    juce::String piste() const;

    const Identite& identite() const { return moi; }
    bool estConnecte() const { return connecte.load(); }

  private:
    void run() override;
    bool chercher();
    void saluer();
    void signalerChangements();
    // Sends an encoded message; the caller holds `verrou`.
    void envoyerSousVerrou(const juce::MemoryBlock& bloc);

    const Identite moi;
    Rappels rappels;
    std::unique_ptr<Connexion> connexion;
    mutable std::mutex verrou;
    juce::String nomPiste;
    juce::String dernierEnvoi;
    std::atomic<bool> connecte{false};
};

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
