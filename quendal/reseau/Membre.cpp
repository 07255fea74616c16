#include "quendal/reseau/Membre.h"

#include "quendal/Geste.h"
#include "quendal/reseau/Liaison.h"
#include "quendal/reseau/Message.h"

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <locale>
#include <sstream>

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
constexpr int longueurNom = 40;

// A received number as the conversions give it: anything non-numeric reads
// as 0, and values beyond any parameter's range stay finite once narrowed.
float nombre(const juce::var& v)
{
    const auto x = static_cast<double>(v);
    if (std::isnan(x))
        return 0.0f;
    return (float) juce::jlimit(-1.0e30, 1.0e30, x);
}

// The double whose shortest decimal writing gives back the float, so that
// the JSON carries 0.6 rather than 0.6000000238418579.
double decimal(float v)
{
    if (!std::isfinite(v))
        return 0.0;
    for (int chiffres = 6; chiffres < 9; ++chiffres)
    {
        std::ostringstream ecrit;
        ecrit.imbue(std::locale::classic());
        ecrit << std::setprecision(chiffres) << v;
        std::istringstream lu(ecrit.str());
        lu.imbue(std::locale::classic());
        double d = 0.0;
        if ((lu >> d) && (float) d == v)
            return d;
    }
    return (double) v;
}

} // namespace

class Membre::Connexion : public Liaison
{
  public:
    explicit Connexion(Membre& m) : Liaison(m.surFilMessages, magieQuendal), membre(m) {}
    ~Connexion() override { disconnect(); }

    void connectionMade() override {}
    void connectionLost() override { membre.connecte = false; }
    void messageReceived(const juce::MemoryBlock& bloc) override
    {
        const auto message = decoder(bloc.getData(), bloc.getSize());
        if (!message.isObject())
            return;

        const auto type = message.getProperty("type", {}).toString();
        if (type == "regler")
        {
            const auto parametre = message.getProperty("parametre", {}).toString();
            if (message.hasProperty("brut"))
            {
                if (membre.reglerBrut)
                    membre.reglerBrut(parametre, nombre(message.getProperty("brut", {})));
            }
            else if (membre.reglerValeur)
                membre.reglerValeur(parametre, nombre(message.getProperty("valeur", {})));
        }
        else if (type == "bienvenue")
            return;
        else if (membre.autreMessage)
            membre.autreMessage(message);
    }

  private:
    Membre& membre;
};

Membre::Membre() : juce::Thread("Reseau Quendal") {}

Membre::~Membre()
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

void Membre::envoyer(const juce::var& message)
{
    const auto bloc = encoder(message);
    if (bloc.getSize() > Liaison::tailleMax)
        return;
    const std::lock_guard<std::mutex> garde(verrou);
    if (connexion == nullptr || !connecte)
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
    const auto instantane = releve ? releve() : juce::var(juce::Array<juce::var>());
    juce::String nomPiste;
    {
        const std::lock_guard<std::mutex> garde(verrou);
        nomPiste = piste;
    }
    dernierEnvoi = juce::JSON::toString(instantane, true);
    envoyer(objet({{"type", "bonjour"},
                   {"id", id},
                   {"plugin", plugin},
                   {"role", role},
                   {"version", version},
                   {"piste", nomPiste},
                   {"logiciel", logiciel},
                   {"parametres", instantane}}));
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
    if (!releve)
        return;
    const auto instantane = releve();
    const auto texte = juce::JSON::toString(instantane, true);
    if (texte == dernierEnvoi)
        return;
    dernierEnvoi = texte;
    envoyer(objet({{"type", "parametres"}, {"parametres", instantane}}));
}

void brancher(Membre& membre, juce::AudioProcessorValueTreeState& parametres)
{
    membre.releve = [&parametres]
    {
        juce::Array<juce::var> liste;
        for (auto* p : parametres.processor.getParameters())
        {
            auto* r = dynamic_cast<juce::RangedAudioParameter*>(p);
            if (r == nullptr)
                continue;
            const float valeur = r->getValue();
            auto texte = r->getText(valeur, 1024);
            const auto unite = r->getLabel();
            if (unite.isNotEmpty() && !texte.endsWith(unite))
                texte << " " << unite;
            liste.add(objet({{"id", r->getParameterID()},
                             {"nom", r->getName(longueurNom)},
                             {"valeur", decimal(valeur)},
                             {"brut", decimal(r->convertFrom0to1(valeur))},
                             {"texte", texte},
                             {"pas", r->getNumSteps()}}));
        }
        return juce::var(liste);
    };
    membre.reglerValeur = [&parametres](const juce::String& id, float v)
    {
        if (auto* p = parametres.getParameter(id))
            poserEnGeste(*p, std::isnan(v) ? 0.0f : juce::jlimit(0.0f, 1.0f, v));
    };
    membre.reglerBrut = [&parametres](const juce::String& id, float v)
    {
        if (auto* p = parametres.getParameter(id))
        {
            const auto& plage = p->getNormalisableRange();
            const float brut = juce::jlimit(plage.start, plage.end, std::isnan(v) ? 0.0f : v);
            poserEnGeste(*p, p->convertTo0to1(brut));
        }
    };
}

juce::var objet(std::initializer_list<std::pair<const char*, juce::var>> champs)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [nom, valeur] : champs)
        o->setProperty(nom, valeur);
    return juce::var(o);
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
