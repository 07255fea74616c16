#include "quendal/reseau/Membre.h"

namespace quendal::reseau
{

namespace
{
constexpr int pauseDeconnecte = 2000;
constexpr int delaiArret = 3000;
} // namespace

class Membre::Connexion : public juce::InterprocessConnection
{
public:
    explicit Connexion(Membre& m) : juce::InterprocessConnection(m.surFilMessages, 0x5155454E), membre(m) {}
    ~Connexion() override { disconnect(); }

    void connectionMade() override {}
    void connectionLost() override { membre.connecte = false; }
    void messageReceived(const juce::MemoryBlock&) override {}

private:
    Membre& membre;
};

Membre::Membre() : juce::Thread("Reseau Quendal") {}

Membre::~Membre()
{
    signalThreadShouldExit();
    notify();
    stopThread(delaiArret);
    const std::lock_guard<std::mutex> garde(verrou);
    connexion.reset();
}

void Membre::envoyer(const juce::var& message)
{
    const std::lock_guard<std::mutex> garde(verrou);
    if (connexion == nullptr || !connecte)
        return;
    const auto texte = juce::JSON::toString(message, true);
    juce::MemoryBlock bloc(texte.toRawUTF8(), texte.getNumBytesAsUTF8());
    connexion->sendMessage(bloc);
}

void Membre::run()
{
    // The controller search lands with the link itself; until then the
    // thread only idles so that the instance's lifecycle is already real.
    while (!threadShouldExit())
        wait(pauseDeconnecte);
}

void brancher(Membre& membre, juce::AudioProcessorValueTreeState& parametres)
{
    juce::ignoreUnused(membre, parametres);
}

juce::var objet(std::initializer_list<std::pair<const char*, juce::var>> champs)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [nom, valeur] : champs)
        o->setProperty(nom, valeur);
    return juce::var(o);
}

int premierPort()
{
    static const int port = [] {
        const char* texte = std::getenv("QUENDAL_PORT_ESSAI");
        const int p = texte != nullptr ? std::atoi(texte) : 0;
        return p < 1025 ? 47860 : p;
    }();
    return port;
}

} // namespace quendal::reseau
