#include "quendal/reseau/Membre.h"

#include "quendal/reseau/Liaison.h"

#include <cmath>
#include <cstdlib>

namespace quendal::reseau
{

namespace
{
constexpr int portParDefaut = 47860;
// Ports below this one belong to the system: the default applies instead.
constexpr int portMinimal = 1025;
constexpr int delaiConnexion = 250;
constexpr int periodeConnecte = 250;
constexpr int pauseDeconnecte = 2000;
constexpr int delaiArret = 3000;

// A received number narrowed for a parameter: values beyond any range stay
// finite. Not a number stays so, and leaves the parameter as it is.
float nombre(double x)
{
    return (float) juce::jlimit(-1.0e30, 1.0e30, x);
}

} // namespace

class Membre::Connexion : public Liaison
{
  public:
    explicit Connexion(Membre& m) : Liaison(m.moi.surFilMessages, magieQuendal), membre(m) {}
    ~Connexion() override { disconnect(); }

    void connectionMade() override {}
    void connectionLost() override { membre.connecte = false; }
    void messageReceived(const juce::MemoryBlock& bloc) override
    {
        const auto message = decoder(bloc.getData(), bloc.getSize());
        if (!message.isObject())
            return;

        const auto lu = lire(message);
        const auto& r = membre.rappels;
        if (const auto* regler = lu ? std::get_if<Regler>(&*lu) : nullptr)
        {
            if (r.regler)
                r.regler({regler->parametre, regler->unite, (double) nombre(regler->lu())});
        }
        else if (lu && std::holds_alternative<Bienvenue>(*lu))
            return;
        else if (r.autreMessage)
            r.autreMessage(message);
    }

  private:
    Membre& membre;
};

Membre::Membre(Identite identite) : juce::Thread("Reseau Quendal"), moi(std::move(identite)) {}

Membre::~Membre()
{
    arreter();
}

void Membre::installer(Rappels r)
{
    // The thread reads them without a lock: they are set before it starts.
    jassert(!isThreadRunning());
    rappels = std::move(r);
}

void Membre::demarrer()
{
    startThread(juce::Thread::Priority::low);
}

void Membre::arreter()
{
    signalThreadShouldExit();
    notify();
    stopThread(delaiArret);
    std::unique_ptr<Connexion> derniere;
    {
        const std::lock_guard<std::mutex> garde(verrou);
        derniere = std::move(connexion);
    }
    connecte = false;
}

void Membre::signalerPiste(const juce::String& nom)
{
    envoyer(Piste{nom});
}

void Membre::envoyer(const Message& message)
{
    envoyer(encoder(message));
}

void Membre::envoyer(const juce::MemoryBlock& bloc)
{
    const std::lock_guard<std::mutex> garde(verrou);
    envoyerSousVerrou(bloc);
}

void Membre::envoyerSousVerrou(const juce::MemoryBlock& bloc)
{
    if (bloc.getSize() > Liaison::tailleMax || connexion == nullptr || !connecte)
        return;
    // A send that fails has closed the connection: search again.
    if (!connexion->sendMessage(bloc))
        connecte = false;
}

void Membre::run()
{
    while (!threadShouldExit())
    {
        if (connecte)
        {
            signalerChangements();
            wait(periodeConnecte);
            continue;
        }
        const bool trouve = chercher();
        if (trouve)
            saluer();
        wait(trouve ? periodeConnecte : pauseDeconnecte);
    }
}

bool Membre::chercher()
{
    // The dead connection goes first, outside the lock: its pending
    // callbacks are cancelled before a new one can be marked connected.
    std::unique_ptr<Connexion> ancienne;
    {
        const std::lock_guard<std::mutex> garde(verrou);
        ancienne = std::move(connexion);
    }
    ancienne.reset();

    const int premier = premierPort();
    for (int port = premier; port < premier + nombrePorts && port <= portMaximal; ++port)
    {
        if (threadShouldExit())
            return false;
        auto nouvelle = std::make_unique<Connexion>(*this);
        if (!nouvelle->connectToSocket(adresseLocale, port, delaiConnexion))
            continue;
        const std::lock_guard<std::mutex> garde(verrou);
        connexion = std::move(nouvelle);
        connecte = true;
        dernierEnvoi.clear();
        return true;
    }
    return false;
}

void Membre::saluer()
{
    const auto instantane = rappels.releve ? rappels.releve() : juce::var(juce::Array<juce::var>());
    dernierEnvoi = juce::JSON::toString(instantane, true);
    // The owner's track name is read and the greeting sent under one lock.
    // The owner stores a new name before it reports it (signalerPiste, which
    // takes this lock): a name the host gives meanwhile is either in the
    // greeting or sent after it, never sent before it (when the controller
    // does not know this instance yet and drops it) and then missing from it.
    const std::lock_guard<std::mutex> garde(verrou);
    envoyerSousVerrou(encoder(Bonjour{moi.id, moi.plugin, moi.role, moi.version,
                                      rappels.piste ? rappels.piste() : juce::String(), moi.logiciel, instantane}));
}

void Membre::signalerChangements()
{
    {
        // The reading thread may have seen the end of the connection before
        // the message thread could report it.
        const std::lock_guard<std::mutex> garde(verrou);
        if (connexion == nullptr || !connexion->isConnected())
        {
            connecte = false;
            return;
        }
    }
    if (!rappels.releve)
        return;
    const auto instantane = rappels.releve();
    const auto texte = juce::JSON::toString(instantane, true);
    if (texte == dernierEnvoi)
        return;
    dernierEnvoi = texte;
    envoyer(Parametres{instantane});
}

int lirePort(const char* texte)
{
    const int p = texte != nullptr ? std::atoi(texte) : 0;
    return p < portMinimal ? portParDefaut : p;
}

int premierPort()
{
    static const int port = lirePort(std::getenv("QUENDAL_PORT_ESSAI"));
    return port;
}

} // namespace quendal::reseau
