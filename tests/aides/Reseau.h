#pragma once

#include "aides/Attente.h"
#include "quendal/reseau/Controleur.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Helpers for the link's tests. The test executable sets "QUENDAL_PORT_ESSAI"
// before any test runs (see Reseau.cpp) to six free ports picked at random, so
// that no test ever talks to a controller running on the machine.
namespace aides
{

// A controller that records everything it receives.
class Temoin
{
  public:
    using Evenement = quendal::reseau::Controleur::Evenement;

    Temoin();
    ~Temoin();

    std::vector<Evenement> evenements() const;
    std::vector<juce::var> messages(const juce::String& type) const;
    int compte(const juce::String& type) const;
    int connexions() const;
    int deconnexions() const;
    // Pumps the message loop until `nombre` messages of that type came in.
    bool attendreMessages(const juce::String& type, int nombre, int ms);

  private:
    mutable std::mutex verrou;
    std::vector<Evenement> recus;

  public:
    // Last: its callback writes the members above.
    quendal::reseau::Controleur controleur;
};

// A bare listener that speaks bytes, for frames no controller would send.
class PairBrut
{
  public:
    bool ecouter(int port);
    // Waits (pumping the message loop) for the next connection.
    bool accepter(int ms);
    bool ecrire(const void* donnees, size_t taille);
    bool trame(juce::uint32 magie, juce::uint32 longueur, const void* donnees, size_t taille);
    // Reads exactly `taille` bytes (pumping); false on timeout or end.
    bool lire(void* destination, size_t taille, int ms);
    // Pumps and discards what arrives until the other side closes; true if it did.
    bool attendreFermeture(int ms);

    std::unique_ptr<juce::StreamingSocket> ecoute;
    std::unique_ptr<juce::StreamingSocket> pair;
};

} // namespace aides
