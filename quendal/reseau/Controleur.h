#pragma once

#include "quendal/reseau/Message.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace quendal::reseau
{

// The listening end of the link, as a local controller program runs it:
// accepts the instances on 127.0.0.1, reports what they send, and addresses
// them by the identifier their "bonjour" announced. Callbacks come from the
// connections' own threads, one at a time.
class Controleur
{
  public:
    struct Evenement
    {
        enum class Genre
        {
            connexion,
            message,
            deconnexion
        };
        Genre genre;
        // Number of the connection, counted from 1 in order of arrival.
        int numero = 0;
        // Identifier announced by the instance, empty before its "bonjour".
        juce::String id;
        // The received object; a void var for a frame that is not a JSON object.
        juce::var message;
    };

    // `surEvenement` hears every connection, message and disconnection.
    explicit Controleur(std::function<void(const Evenement&)> surEvenement = {});
    ~Controleur();

    // Listens on the given port. False when the port is taken.
    bool ecouter(int port);
    // Listens on the first free port of `nombre` from `premier`; 0 if none.
    int ecouterPremierLibre(int premier, int nombre);
    // Closes the listener and every connection.
    void arreter();
    int port() const;

    // Identifiers of the connected instances that said "bonjour".
    juce::StringArray instances() const;
    // The full identifier that `debut` begins, if exactly one instance matches.
    juce::String trouver(const juce::String& debut) const;
    // Sends a message (as an object, or a raw payload) to the instance with
    // that identifier.
    bool envoyer(const juce::String& id, const Message& message);
    bool envoyer(const juce::String& id, const juce::var& message);
    bool envoyerBloc(const juce::String& id, const juce::MemoryBlock& bloc);

  private:
    class Pair;
    class Accueil;
    friend class Pair;
    friend class Accueil;

    void accepter(std::unique_ptr<juce::StreamingSocket> socket);
    void nettoyer();
    void signaler(const Evenement& e);

    std::unique_ptr<juce::StreamingSocket> ecoute;
    std::unique_ptr<Accueil> accueil;
    mutable std::mutex verrou;
    std::vector<std::unique_ptr<Pair>> pairs;
    const std::function<void(const Evenement&)> surEvenement;
    std::mutex verrouRappel;
    int compteur = 0;
    int portEcoute = 0;
};

} // namespace quendal::reseau
