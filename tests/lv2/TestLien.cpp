#include "lv2/Banc.h"

#include <gtest/gtest.h>

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <X11/Xlib.h>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
using namespace banc;

constexpr uint32_t magie = 0x5155454E;

// A controller reduced to its wire: a listener on the loopback interface,
// frames of a 32-bit little-endian magic number and length then UTF-8 JSON.
class ControleurFictif
{
  public:
    explicit ControleurFictif(int port)
    {
        ecoute = ::socket(AF_INET, SOCK_STREAM, 0);
        const int oui = 1;
        ::setsockopt(ecoute, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof(oui));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons((uint16_t) port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(ecoute, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || ::listen(ecoute, 4) != 0)
            fermerEcoute();
    }

    ~ControleurFictif()
    {
        fermerEcoute();
        if (pair >= 0)
            ::close(pair);
    }

    bool ecoute_() const { return ecoute >= 0; }

    void fermerEcoute()
    {
        if (ecoute >= 0)
            ::close(ecoute);
        ecoute = -1;
    }

    bool accepter(int ms)
    {
        pollfd p{ecoute, POLLIN, 0};
        if (ecoute < 0 || ::poll(&p, 1, ms) != 1)
            return false;
        pair = ::accept(ecoute, nullptr, nullptr);
        return pair >= 0;
    }

    // The next frame's message; nothing when none comes in `ms` or the frame
    // is not one of the link's.
    std::optional<juce::var> lire(int ms)
    {
        const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        if (!recevoir(8, fin))
            return std::nullopt;
        const auto entete = juce::ByteOrder::littleEndianInt(recu.data());
        const auto longueur = juce::ByteOrder::littleEndianInt(recu.data() + 4);
        if (entete != magie)
        {
            ADD_FAILURE() << "nombre magique " << std::hex << entete;
            return std::nullopt;
        }
        if (!recevoir(8 + (size_t) longueur, fin))
            return std::nullopt;
        const auto texte = juce::String::fromUTF8(recu.data() + 8, (int) longueur);
        recu.erase(0, 8 + (size_t) longueur);
        return juce::JSON::parse(texte);
    }

    // Reads messages until one satisfies `condition`, at most `ms` in all.
    bool attendreMessage(const std::function<bool(const juce::var&)>& condition, int ms)
    {
        const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < fin)
        {
            const auto reste =
                std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
            const auto message = lire((int) std::max<long>(1, reste.count()));
            if (message && condition(*message))
                return true;
        }
        return false;
    }

    bool envoyer(const juce::var& message)
    {
        const auto texte = juce::JSON::toString(message, true);
        const auto taille = texte.getNumBytesAsUTF8();
        std::string trame(8, '\0');
        const uint32_t entete[2] = {juce::ByteOrder::swapIfBigEndian(magie),
                                    juce::ByteOrder::swapIfBigEndian((uint32_t) taille)};
        std::memcpy(trame.data(), entete, sizeof(entete));
        trame.append(texte.toRawUTF8(), taille);
        size_t envoye = 0;
        while (envoye < trame.size())
        {
            const auto k = ::send(pair, trame.data() + envoye, trame.size() - envoye, MSG_NOSIGNAL);
            if (k <= 0)
                return false;
            envoye += (size_t) k;
        }
        return true;
    }

  private:
    bool recevoir(size_t taille, std::chrono::steady_clock::time_point fin)
    {
        while (recu.size() < taille)
        {
            const auto reste =
                std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now()).count();
            pollfd p{pair, POLLIN, 0};
            if (pair < 0 || reste <= 0 || ::poll(&p, 1, (int) reste) != 1)
                return false;
            char morceau[4096];
            const auto k = ::recv(pair, morceau, sizeof(morceau), 0);
            if (k <= 0)
                return false;
            recu.append(morceau, (size_t) k);
        }
        return true;
    }

    int ecoute = -1;
    int pair = -1;
    std::string recu;
};

juce::var objet(std::initializer_list<std::pair<const char*, juce::var>> champs)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [nom, valeur] : champs)
        o->setProperty(nom, valeur);
    return juce::var(o);
}

// The value a "parametres" message gives for a parameter, NaN otherwise.
double brutDans(const juce::var& message, const char* id)
{
    if (message.getProperty("type", {}).toString() != "parametres")
        return std::nan("");
    if (const auto* liste = message.getProperty("parametres", {}).getArray())
        for (const auto& p : *liste)
            if (p.getProperty("id", {}).toString() == id)
                return (double) p.getProperty("brut", {});
    return std::nan("");
}

// An instance linked to a fake controller, once it said "bonjour".
struct Relie
{
    explicit Relie(const Variante& v) : controleur(std::atoi(std::getenv("QUENDAL_PORT_ESSAI")))
    {
        if (!controleur.ecoute_())
            return;
        greffon = std::make_unique<Greffon>(v, 48000.0);
        if (controleur.accepter(10000))
            bonjour = controleur.lire(10000);
        // The instances compared with it stay off the link.
        controleur.fermerEcoute();
    }

    // Linked: the instance is there and said "bonjour".
    bool pret() const { return std::getenv("QUENDAL_PORT_ESSAI") != nullptr && greffon && bonjour; }

    // Sends a change and waits for the instance to report it.
    bool regler(const char* id, double brut);

    ControleurFictif controleur;
    std::unique_ptr<Greffon> greffon;
    std::optional<juce::var> bonjour;
};

juce::var regler(const char* id, double brut)
{
    return objet({{"type", "regler"}, {"parametre", id}, {"brut", brut}});
}

bool Relie::regler(const char* id, double brut)
{
    return controleur.envoyer(::regler(id, brut)) &&
           controleur.attendreMessage([&](const juce::var& m) { return brutDans(m, id) == brut; }, 10000);
}

bool tientResonances(Greffon& g, float v)
{
    return attendre(
        [&]
        {
            const auto lu = lireEtat(g.texteEtat());
            return lu && lu->valeurs[(size_t) sorvelin::Parametre::resonances] == v;
        });
}

class LV2Lien : public testing::TestWithParam<Variante>
{
};
} // namespace

// The controller sets a parameter from the plug-in's side: the audio path
// takes it at the next block and keeps it while the host's port stays where
// it was (as an instance whose port moved to that value plays), and a later
// move of the port wins again.
TEST_P(LV2Lien, reglageDuControleurTenuJusquAuMouvementDuPort)
{
    const auto& v = GetParam();
    Relie lien(v);
    ASSERT_TRUE(lien.pret());
    EXPECT_EQ(lien.bonjour->getProperty("type", {}).toString(), "bonjour");
    EXPECT_EQ(lien.bonjour->getProperty("plugin", {}).toString(), "Sorvelin");
    EXPECT_EQ(lien.bonjour->getProperty("version", {}).toString(), SORVELIN_VERSION);

    auto& relie = *lien.greffon;
    Greffon immobile(v, 48000.0), suiveur(v, 48000.0);
    const auto entree = voix(v.canaux, 48000.0, 3.0);
    std::vector<Greffon*> tous{&relie, &immobile, &suiveur};
    const auto jouer = [&](int blocs)
    {
        for (int k = 0; k < blocs; ++k)
            for (auto* g : tous)
                g->jouer(512);
    };
    for (auto* g : tous)
    {
        g->port("resonances") = 50;
        g->entree = entree;
    }
    jouer(8);
    ASSERT_EQ(ecartMax(relie.sortie, immobile.sortie, 0, relie.position), 0.0f);
    ASSERT_TRUE(tientResonances(relie, 50)); // the ports' first values are the parameters'

    ASSERT_TRUE(lien.regler("resonances", 0));
    const size_t change = relie.position;
    suiveur.port("resonances") = 0;
    jouer(24);
    EXPECT_EQ(relie.port("resonances"), 50.0f);
    EXPECT_EQ(ecartMax(relie.sortie, suiveur.sortie, 0, relie.position), 0.0f);
    EXPECT_GT(ecartDb(relie.sortie, immobile.sortie, change + 4096), -60.0);
    const auto lu = lireEtat(relie.texteEtat());
    ASSERT_TRUE(lu.has_value());
    EXPECT_EQ(lu->valeurs[(size_t) sorvelin::Parametre::resonances], 0.0f);

    relie.port("resonances") = suiveur.port("resonances") = 40;
    jouer(16);
    EXPECT_EQ(ecartMax(relie.sortie, suiveur.sortie, 0, relie.position), 0.0f);
    EXPECT_TRUE(tientResonances(relie, 40));
}

// A change from the controller that comes right after the host's first
// block is not undone by the ports' first values, which came before it.
TEST_P(LV2Lien, reglageAussitotApresLePremierBloc)
{
    Relie lien(GetParam());
    ASSERT_TRUE(lien.pret());
    auto& relie = *lien.greffon;
    relie.entree = voix(GetParam().canaux, 48000.0, 1.0);
    relie.jouer(512);
    // Undone within a few milliseconds, the change would never be reported:
    // the instance reports what changed a few times a second.
    ASSERT_TRUE(lien.regler("resonances", 0));
    relie.jouer(512);
    const auto lu = lireEtat(relie.texteEtat());
    ASSERT_TRUE(lu.has_value());
    EXPECT_EQ(lu->valeurs[(size_t) sorvelin::Parametre::resonances], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Variantes, LV2Lien, testing::ValuesIn(variantes),
                         [](const auto& cas) { return nomDeCas(cas.param); });

namespace
{
// The plug-in's window as an X11 host opens it: inside a window of the
// host's own, the instance reached directly, the host's idle calls made by
// `inactif`. What the window writes to the host's ports and the touches of
// its gestures are kept, in order.
class FenetreHote
{
  public:
    explicit FenetreHote(Greffon& g) : greffon(g)
    {
        affichage = XOpenDisplay(nullptr);
        if (affichage == nullptr)
            return;
        // As a host's toolkit does: an X error (here, the framework asking
        // for a window manager's atoms that no window manager made) is no
        // reason to end the process.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        parent = XCreateSimpleWindow(affichage, DefaultRootWindow(affichage), 0, 0, 800, 600, 0, 0, 0);
        XMapWindow(affichage, parent);
        XFlush(affichage);

        LilvUIs* uis = lilv_plugin_get_uis(g.plugin);
        LILV_FOREACH(uis, i, uis)
        {
            const LilvUI* ui = lilv_uis_get(uis, i);
            char* chemin = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
            bibliotheque = dlopen(chemin, RTLD_NOW);
            lilv_free(chemin);
            uriFenetre = lilv_node_as_uri(lilv_ui_get_uri(ui));
        }
        lilv_uis_free(uis);
        if (bibliotheque == nullptr)
            return;
        using Entree = const LV2UI_Descriptor* (*) (uint32_t);
        const auto entree = reinterpret_cast<Entree>(dlsym(bibliotheque, "lv2ui_descriptor"));
        descripteur = entree != nullptr ? entree(0) : nullptr;
        if (descripteur == nullptr || uriFenetre != descripteur->URI)
            return;

        toucher = {this, [](LV2UI_Feature_Handle h, uint32_t port, bool saisi) {
                       static_cast<FenetreHote*>(h)->evenements.push_back({'t', port, saisi ? 1.0f : 0.0f});
                   }};
        const LV2_Feature acces{LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(g.instance)};
        const LV2_Feature dans{LV2_UI__parent, reinterpret_cast<void*>((uintptr_t) parent)};
        const LV2_Feature touche{LV2_UI__touch, &toucher};
        const LV2_Feature carte{LV2_URID__map, &Monde::commun().carte.map};
        const LV2_Feature* fonctions[] = {&acces, &dans, &touche, &carte, nullptr};
        LV2UI_Widget widget = nullptr;
        fenetre = descripteur->instantiate(
            descripteur, g.variante.uri, "",
            [](LV2UI_Controller c, uint32_t port, uint32_t taille, uint32_t format, const void* valeur)
            {
                if (format == 0 && taille == sizeof(float))
                    static_cast<FenetreHote*>(c)->evenements.push_back({'e', port, *static_cast<const float*>(valeur)});
            },
            this, &widget, fonctions);
        if (fenetre != nullptr && descripteur->extension_data != nullptr)
            inactivite = static_cast<const LV2UI_Idle_Interface*>(descripteur->extension_data(LV2_UI__idleInterface));
    }

    ~FenetreHote()
    {
        if (fenetre != nullptr)
            descripteur->cleanup(fenetre);
        if (bibliotheque != nullptr)
            dlclose(bibliotheque);
        if (affichage != nullptr)
        {
            XDestroyWindow(affichage, parent);
            XCloseDisplay(affichage);
        }
    }

    bool ouverte() const { return fenetre != nullptr && inactivite != nullptr; }

    // The host tells the window every control port's value, as it does once
    // the window is open.
    void signalerPorts()
    {
        for (const auto& d : sorvelin::tableParametres())
            if (aLePort(d.id)) // the mono has no "stereo"
                signaler(d.id, greffon.port(d.id));
    }

    void signaler(const char* id, float valeur)
    {
        descripteur->port_event(fenetre, portDe(id), sizeof(float), 0, &valeur);
    }

    void inactif() { inactivite->idle(fenetre); }

    // Idle calls until `condition` holds, at most 10 s.
    bool attendre(const std::function<bool()>& condition)
    {
        return banc::attendre(
            [&]
            {
                inactif();
                return condition();
            });
    }

    bool aLePort(const char* id) const
    {
        Noeud symbole(lilv_new_string(Monde::commun().monde, id));
        return lilv_plugin_get_port_by_symbol(greffon.plugin, symbole) != nullptr;
    }

    uint32_t portDe(const char* id) const
    {
        Noeud symbole(lilv_new_string(Monde::commun().monde, id));
        return lilv_port_get_index(greffon.plugin, lilv_plugin_get_port_by_symbol(greffon.plugin, symbole));
    }

    // 'e': a port write, 't': a touch (1 grabbed, 0 released).
    struct Evenement
    {
        char quoi;
        uint32_t port;
        float valeur;
        bool operator==(const Evenement& e) const { return quoi == e.quoi && port == e.port && valeur == e.valeur; }
    };
    std::vector<Evenement> evenements;

    bool aEcrit(const char* id, float valeur) const
    {
        return std::find(evenements.begin(), evenements.end(), Evenement{'e', portDe(id), valeur}) != evenements.end();
    }

  private:
    Greffon& greffon;
    Display* affichage = nullptr;
    Window parent = 0;
    void* bibliotheque = nullptr;
    std::string uriFenetre;
    const LV2UI_Descriptor* descripteur = nullptr;
    LV2UI_Handle fenetre = nullptr;
    const LV2UI_Idle_Interface* inactivite = nullptr;
    LV2UI_Touch toucher{};
};

// An instance linked to the fake controller, a block played, its window open
// and told the ports' values, as a host opens it.
struct Ouverte
{
    explicit Ouverte(const Variante& v) : lien(v)
    {
        if (!lien.pret())
            return;
        lien.greffon->entree = voix(v.canaux, 48000.0, 2.0);
        lien.greffon->jouer(512);
        fenetre = std::make_unique<FenetreHote>(*lien.greffon);
        if (fenetre->ouverte())
            fenetre->signalerPorts();
    }

    bool prete() const { return lien.pret() && fenetre != nullptr && fenetre->ouverte(); }

    Relie lien;
    std::unique_ptr<FenetreHote> fenetre;
};

class LV2Fenetre : public testing::TestWithParam<Variante>
{
};
} // namespace

// While the window is open, a change the controller makes goes to the host as
// the window's port write inside a touch, as a user's gesture would; the
// host's echo of what the window wrote is no move of its own, and a later
// change holds through the echoes of the earlier one.
TEST_P(LV2Fenetre, changementDuControleurEcritAuPortEtEchoReconnu)
{
    Ouverte ouverte(GetParam());
    ASSERT_TRUE(ouverte.prete());
    auto& lien = ouverte.lien;
    auto& g = *lien.greffon;
    auto& f = *ouverte.fenetre;
    const uint32_t port = f.portDe("resonances");

    ASSERT_TRUE(lien.controleur.envoyer(regler("resonances", 20)));
    ASSERT_TRUE(f.attendre([&] { return f.evenements.size() >= 3; }));
    // Nothing else was written on opening: the host knew every value.
    const std::vector<FenetreHote::Evenement> geste{{'t', port, 1.0f}, {'e', port, 20.0f}, {'t', port, 0.0f}};
    EXPECT_EQ(f.evenements, geste);

    ASSERT_TRUE(lien.controleur.envoyer(regler("resonances", 30)));
    ASSERT_TRUE(f.attendre([&] { return f.aEcrit("resonances", 30.0f); }));
    // The host echoes both writes, one block each, late.
    for (const float echo : {20.0f, 30.0f})
    {
        g.port("resonances") = echo;
        g.jouer(512);
        f.inactif();
    }
    for (int k = 0; k < 8; ++k)
    {
        g.jouer(512);
        f.inactif();
    }
    const auto lu = lireEtat(g.texteEtat());
    ASSERT_TRUE(lu.has_value());
    EXPECT_EQ(lu->valeurs[(size_t) sorvelin::Parametre::resonances], 30.0f);
    EXPECT_EQ(std::count_if(f.evenements.begin(), f.evenements.end(), [](const auto& e) { return e.quoi == 'e'; }), 2);
}

// On opening, the window writes back what the plug-in set itself while it
// was closed, and leaves alone a port the host moved since the last block:
// that move wins at the next block.
TEST_P(LV2Fenetre, ouvertureEcritCeQueLHoteIgnore)
{
    Relie lien(GetParam());
    ASSERT_TRUE(lien.pret());
    auto& g = *lien.greffon;
    g.entree = voix(GetParam().canaux, 48000.0, 2.0);
    g.jouer(512);
    ASSERT_TRUE(lien.regler("resonances", 20));
    ASSERT_TRUE(lien.regler("profondeur", 150));
    g.port("profondeur") = 200; // the host's move, not yet played

    FenetreHote f(g);
    ASSERT_TRUE(f.ouverte());
    f.signalerPorts();
    ASSERT_TRUE(f.attendre([&] { return f.aEcrit("resonances", 20.0f); }));
    for (int k = 0; k < 4; ++k)
        f.inactif();
    EXPECT_EQ(f.evenements, (std::vector<FenetreHote::Evenement>{{'e', f.portDe("resonances"), 20.0f}}));

    g.jouer(512);
    ASSERT_TRUE(f.attendre(
        [&]
        {
            const auto lu = lireEtat(g.texteEtat());
            return lu && lu->valeurs[(size_t) sorvelin::Parametre::profondeur] == 200.0f;
        }));
}

// The host moves the port itself before it takes the window's write: the
// write it then takes is the host's last word, and the plug-in follows it
// (no stale echo left to swallow it).
TEST_P(LV2Fenetre, echoTardifApresUnMouvementDeLHote)
{
    Ouverte ouverte(GetParam());
    ASSERT_TRUE(ouverte.prete());
    auto& lien = ouverte.lien;
    auto& g = *lien.greffon;
    auto& f = *ouverte.fenetre;
    ASSERT_TRUE(lien.controleur.envoyer(regler("resonances", 20)));
    ASSERT_TRUE(f.attendre([&] { return f.aEcrit("resonances", 20.0f); }));
    const auto vaut = [&](float v)
    {
        const auto lu = lireEtat(g.texteEtat());
        return lu && lu->valeurs[(size_t) sorvelin::Parametre::resonances] == v;
    };
    g.port("resonances") = 50;
    g.jouer(512);
    ASSERT_TRUE(f.attendre([&] { return vaut(50.0f); }));
    g.port("resonances") = 20;
    g.jouer(512);
    EXPECT_TRUE(f.attendre([&] { return vaut(20.0f); }));
}

INSTANTIATE_TEST_SUITE_P(Variantes, LV2Fenetre, testing::ValuesIn(variantes),
                         [](const auto& cas) { return nomDeCas(cas.param); });
