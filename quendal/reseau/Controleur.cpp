/*
 * Runs the local server that plug-in instances connect to. A listening thread accepts sockets,
 * wraps each in a connection with its own reading thread, and removes those marked lost.
 * Connections report through one serialised callback, and a Bonjour message gives them the
 * identifier by which sends find them. One lock guards the list and the identifiers, another the
 * callback; connections are destroyed with the first one released, because their threads may be
 * waiting for it.
 */
#include "quendal/reseau/Controleur.h"

#include "quendal/reseau/Liaison.h"
#include "quendal/reseau/Membre.h"
#include "quendal/reseau/Message.h"

namespace quendal::reseau
{

namespace
{
// Period at which the listening thread looks for its exit request and
// clears the connections that ended.
constexpr int periodeAccueil = 100;
// In milliseconds, well above one listening period, because stopThread kills the thread by force
// once this runs out.
constexpr int delaiArret = 2000;
} // namespace

class Controleur::Pair : public Liaison
{
  public:
    // With false, messages and losses are reported straight from the reading thread;
    // connectionMade runs earlier, on the listening thread inside adopter, so it precedes any
    // message.
    Pair(Controleur& c, int n) : Liaison(false, magieQuendal), controleur(c), numero(n) {}
    ~Pair() override { disconnect(); }

    void connectionMade() override { controleur.signaler({Evenement::Genre::connexion, numero, {}, {}}); }

    void connectionLost() override
    {
        // Set before the event goes out, so that a callback asking for the instances no longer
        // finds this one.
        perdue = true;
        controleur.signaler({Evenement::Genre::deconnexion, numero, identifiant(), {}});
    }

    void messageReceived(const juce::MemoryBlock& bloc) override
    {
        const auto message = decoder(bloc.getData(), bloc.getSize());
        const auto lu = lire(message);
        if (const auto* bonjour = lu ? std::get_if<Bonjour>(&*lu) : nullptr)
        {
            // The identifier is stored before the event is sent, so the Bonjour event already
            // carries it. This scope must close first: identifiant() takes the same lock, which is
            // not recursive.
            const std::lock_guard<std::mutex> garde(controleur.verrou);
            id = bonjour->id;
        }
        controleur.signaler({Evenement::Genre::message, numero, identifiant(), message});
    }

    juce::String identifiant() const
    {
        const std::lock_guard<std::mutex> garde(controleur.verrou);
        return id;
    }

    Controleur& controleur;
    const int numero;
    // Guarded by the controller's lock.
    juce::String id;
    // Written by the reading thread without the lock and read by other threads, hence atomic.
    std::atomic<bool> perdue{false};
};

class Controleur::Accueil : public juce::Thread
{
  public:
    explicit Accueil(Controleur& c) : juce::Thread("Controleur Quendal"), controleur(c) {}

    void run() override
    {
        while (!threadShouldExit())
        {
            controleur.nettoyer();
            const int pret = controleur.ecoute->waitUntilReady(true, periodeAccueil);
            // A negative result is an error that may return at once, so the pause keeps the loop
            // from spinning.
            if (pret < 0)
                wait(periodeAccueil);
            if (pret <= 0 || threadShouldExit())
                continue;
            std::unique_ptr<juce::StreamingSocket> socket(controleur.ecoute->waitForNextConnection());
            if (socket != nullptr)
                controleur.accepter(std::move(socket));
            else
                // Out of descriptors, say: the connection stays queued and
                // the listener ready, so trying again at once would spin.
                wait(periodeAccueil);
        }
    }

  private:
    Controleur& controleur;
};

Controleur::Controleur(std::function<void(const Evenement&)> rappel) : surEvenement(std::move(rappel)) {}

Controleur::~Controleur()
{
    arreter();
}

bool Controleur::ecouter(int port)
{
    // Runs before the port is checked, so a failed call still ends the previous listening and
    // leaves port() at 0.
    arreter();
    if (port < 1 || port > portMaximal)
        return false;
    auto s = std::make_unique<juce::StreamingSocket>();
    if (!s->createListener(port, adresseLocale))
        return false;
    // The listening thread uses this socket without a lock, so it must be in place before the
    // thread starts.
    ecoute = std::move(s);
    portEcoute = port;
    accueil = std::make_unique<Accueil>(*this);
    accueil->startThread();
    return true;
}

int Controleur::ecouterPremierLibre(int premier, int nombre)
{
    for (int port = premier; port < premier + nombre; ++port)
        if (ecouter(port))
            return port;
    return 0;
}

void Controleur::arreter()
{
    if (accueil != nullptr)
    {
        // The thread is joined first: it still uses the listening socket, and could otherwise add
        // a connection after the list is emptied.
        accueil->signalThreadShouldExit();
        accueil->stopThread(delaiArret);
        accueil.reset();
    }
    ecoute.reset();
    portEcoute = 0;

    std::vector<std::unique_ptr<Pair>> fermees;
    {
        const std::lock_guard<std::mutex> garde(verrou);
        fermees.swap(pairs);
    }
    // Destroying a connection joins its reading thread, which may be waiting for the lock in
    // identifiant(); doing it under the lock would deadlock.
    fermees.clear();
}

int Controleur::port() const
{
    return portEcoute;
}

juce::StringArray Controleur::instances() const
{
    juce::StringArray ids;
    const std::lock_guard<std::mutex> garde(verrou);
    for (const auto& p : pairs)
        if (!p->perdue && p->id.isNotEmpty())
            ids.add(p->id);
    return ids;
}

// With "ab12" and "ab34" connected, "ab1" gives "ab12", while "ab" is ambiguous and gives an empty
// string, as does an empty start.
juce::String Controleur::trouver(const juce::String& debut) const
{
    juce::String trouve;
    for (const auto& id : instances())
    {
        if (id == debut)
            return id;
        if (debut.isNotEmpty() && id.startsWith(debut))
        {
            if (trouve.isNotEmpty())
                return {};
            trouve = id;
        }
    }
    return trouve;
}

bool Controleur::envoyer(const juce::String& id, const Message& message)
{
    return envoyerBloc(id, encoder(message));
}

bool Controleur::envoyer(const juce::String& id, const juce::var& message)
{
    return envoyerBloc(id, encoder(message));
}

bool Controleur::envoyerBloc(const juce::String& id, const juce::MemoryBlock& bloc)
{
    // Held through the send so that nettoyer cannot destroy the connection meanwhile; a peer that
    // does not read can therefore keep the lock for about delaiEnvoi.
    const std::lock_guard<std::mutex> garde(verrou);
    for (const auto& p : pairs)
        if (!p->perdue && p->id == id)
            return p->sendMessage(bloc);
    return false;
}

void Controleur::accepter(std::unique_ptr<juce::StreamingSocket> socket)
{
    int numero = 0;
    {
        const std::lock_guard<std::mutex> garde(verrou);
        numero = ++compteur;
    }
    auto pair = std::make_unique<Pair>(*this, numero);
    // Called without the lock, because it runs the user's callback, which may itself call envoyer
    // or instances. A refused socket uses up its number but raises no event.
    if (!pair->adopter(std::move(socket)))
        return;
    const std::lock_guard<std::mutex> garde(verrou);
    pairs.push_back(std::move(pair));
}

void Controleur::nettoyer()
{
    // Declared outside the locked scope so that the connections are destroyed after the lock is
    // released: one just marked lost may still need it to report its disconnection.
    std::vector<std::unique_ptr<Pair>> fermees;
    {
        const std::lock_guard<std::mutex> garde(verrou);
        for (auto it = pairs.begin(); it != pairs.end();)
        {
            if ((*it)->perdue)
            {
                fermees.push_back(std::move(*it));
                it = pairs.erase(it);
            }
            else
                ++it;
        }
    }
}

void Controleur::signaler(const Evenement& e)
{
    // Keeps callbacks one at a time across all connections. The callback must not call arreter,
    // which would wait for the thread it is running on.
    const std::lock_guard<std::mutex> garde(verrouRappel);
    if (surEvenement)
        surEvenement(e);
}

} // namespace quendal::reseau
