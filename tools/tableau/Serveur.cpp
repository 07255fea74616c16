#include "tools/tableau/Serveur.h"

#include "plugin/table/TableParametres.h"
#include "quendal/Texte.h"
#include "quendal/reseau/Message.h"
#include "tools/tableau/Jeton.h"
#include "tools/tableau/Page.h"

#include <httplib.h>
#include <sys/socket.h>

#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace sorvelin::tableau
{

using quendal::fr;

namespace
{
constexpr int ouvriers = 48;           // requests served at once
constexpr size_t enAttenteMax = 64;    // accepted connections waiting for a worker
constexpr int delaiConnexionMs = 5000; // a connection's whole life, read and write

// A fixed pool of workers over a bounded queue: when the queue is full the
// accepting thread waits, and further clients wait in the system's backlog.
class FileBornee : public httplib::TaskQueue
{
  public:
    FileBornee()
    {
        for (int i = 0; i < ouvriers; ++i)
            fils.emplace_back([this] { travailler(); });
    }
    ~FileBornee() override { shutdown(); }

    void enqueue(std::function<void()> tache) override
    {
        std::unique_lock<std::mutex> l(verrou);
        place.wait(l, [this] { return taches.size() < enAttenteMax || fin; });
        if (fin)
            return;
        taches.push_back(std::move(tache));
        travail.notify_one();
    }

    void shutdown() override
    {
        {
            const std::lock_guard<std::mutex> garde(verrou);
            if (fin && fils.empty())
                return;
            fin = true;
        }
        travail.notify_all();
        place.notify_all();
        for (auto& f : fils)
            if (f.joinable())
                f.join();
        fils.clear();
    }

  private:
    void travailler()
    {
        for (;;)
        {
            std::function<void()> tache;
            {
                std::unique_lock<std::mutex> l(verrou);
                travail.wait(l, [this] { return !taches.empty() || fin; });
                if (taches.empty())
                    return;
                tache = std::move(taches.front());
                taches.pop_front();
                place.notify_one();
            }
            tache();
        }
    }

    std::vector<std::thread> fils;
    std::deque<std::function<void()>> taches;
    std::mutex verrou;
    std::condition_variable travail, place;
    bool fin = false;
};

void repondreJson(httplib::Response& res, int statut, const juce::var& objet)
{
    res.status = statut;
    res.set_content(juce::JSON::toString(objet, true).toStdString(), "application/json; charset=utf-8");
}

void refuser(httplib::Response& res, int statut, const juce::String& raison)
{
    repondreJson(res, statut, quendal::reseau::objet({{"erreur", raison}}));
}

bool estNombre(const juce::var& v)
{
    return (v.isDouble() || v.isInt() || v.isInt64()) && std::isfinite((double) v);
}

// The routes and the methods each takes.
const char* methodeDe(const std::string& chemin)
{
    if (chemin == "/" || chemin == "/tableau.js" || chemin == "/tableau.css" || chemin == "/api/instances" ||
        chemin.rfind("/ouvrir/", 0) == 0)
        return "GET";
    if (chemin == "/api/regler")
        return "POST";
    return nullptr;
}

// The library's settings: its pool of workers, time-outs, one request per
// connection, the largest body and the headers every response carries.
void configurer(httplib::Server& s)
{
    s.new_task_queue = [] { return new FileBornee(); };
    s.set_read_timeout(2, 0);
    s.set_write_timeout(2, 0);
    s.set_keep_alive_timeout(2);
    // One request per connection: the deadline below never cuts a live one.
    s.set_keep_alive_max_count(1);
    s.set_payload_max_length(Serveur::corpsMaximal);
    s.set_default_headers({
        {"Content-Security-Policy", "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
                                    "img-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'"},
        {"X-Content-Type-Options", "nosniff"},
        {"Cache-Control", "no-store"},
        {"Referrer-Policy", "no-referrer"},
        {"X-Frame-Options", "DENY"},
    });
}

// Every request's checks, before any body is read or any instance looked up.
httplib::Server::HandlerResponse filtrer(const httplib::Request& req, httplib::Response& res, const std::string& hoteIp,
                                         const std::string& hoteNom, const juce::String& jeton)
{
    using R = httplib::Server::HandlerResponse;
    const auto hote = req.get_header_value("Host");
    if (hote != hoteIp && hote != hoteNom)
        return refuser(res, 403, fr("hôte refusé")), R::Handled;
    const bool api = req.path.rfind("/api/", 0) == 0;
    if (api)
    {
        const auto donne = req.get_header_value("X-Jeton");
        if (!memeJeton(juce::String::fromUTF8(donne.data(), (int) donne.size()), jeton))
            return refuser(res, 403, fr("jeton absent ou faux")), R::Handled;
    }
    if (req.method == "POST" && req.has_header("Origin"))
    {
        const auto origine = req.get_header_value("Origin");
        if (origine != "http://" + hoteIp && origine != "http://" + hoteNom)
            return refuser(res, 403, fr("origine refusée")), R::Handled;
    }
    // A body's size is known before it is read, or the request is
    // refused: no chunked bodies, no POST without a length.
    if (req.has_header("Transfer-Encoding") || (req.method == "POST" && !req.has_header("Content-Length")))
        return refuser(res, 411, fr("longueur du corps requise")), R::Handled;
    if (req.has_header("Content-Length") &&
        std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10) > Serveur::corpsMaximal)
        return refuser(res, 413, fr("corps trop grand")), R::Handled;
    const char* methode = methodeDe(req.path);
    if (methode != nullptr && req.method != methode)
    {
        res.set_header("Allow", methode);
        return refuser(res, 405, fr("méthode non permise")), R::Handled;
    }
    if (methode == nullptr && req.method != "GET")
        return refuser(res, 405, fr("méthode non permise")), R::Handled;
    return R::Unhandled;
}

// GET /
void servirPage(const httplib::Request&, httplib::Response& res)
{
    res.set_content(page().toStdString(), "text/html; charset=utf-8");
}

// GET /tableau.js
void servirScript(const httplib::Request&, httplib::Response& res)
{
    res.set_content(script().toStdString(), "text/javascript; charset=utf-8");
}

// GET /tableau.css
void servirStyle(const httplib::Request&, httplib::Response& res)
{
    res.set_content(style().toStdString(), "text/css; charset=utf-8");
}

// GET /ouvrir/<secret>: the address the desktop's browser is given. Used
// once, it sends the browser on to the page with the run's secret, which thus
// never appears on a command line.
void servirOuverture(const httplib::Request& req, httplib::Response& res, std::mutex& verrou, juce::String& ouverture,
                     const juce::String& jeton)
{
    const std::lock_guard<std::mutex> garde(verrou);
    if (ouverture.isEmpty() || !memeJeton(juce::String(req.matches[1].str()), ouverture))
        return refuser(res, 404, fr("adresse inconnue ou déjà utilisée"));
    ouverture = {};
    res.set_redirect(("/#jeton=" + jeton).toStdString());
}

// GET /api/instances[?depuis=<version>]
void servirInstances(const httplib::Request& req, httplib::Response& res, Registre& registre)
{
    registre.oublier(juce::Time::getMillisecondCounterHiRes());
    // A client that has the current version gets only that.
    const auto version = (juce::int64) registre.version();
    if (req.has_param("depuis") && std::strtoll(req.get_param_value("depuis").c_str(), nullptr, 10) == version)
        return repondreJson(res, 200, quendal::reseau::objet({{"version", version}, {"inchange", true}}));
    repondreJson(res, 200, registre.instances());
}

// POST /api/regler
void servirReglage(const httplib::Request& req, httplib::Response& res, Registre& registre, const Serveur::Envoi& envoi)
{
    // Read as the link reads its frames: UTF-8, bounded nesting and
    // members, an object.
    const auto corps = quendal::reseau::decoder(req.body.data(), req.body.size());
    if (!corps.isObject())
        return refuser(res, 400, fr("corps JSON attendu : un objet"));
    const auto parametre = corps.getProperty("parametre", {});
    if (!parametre.isString() || trouverParametre(parametre.toString()) == nullptr)
        return refuser(res, 400, fr("paramètre inconnu"));
    const auto brut = corps.getProperty("brut", {}), valeur = corps.getProperty("valeur", {});
    const bool parBrut = !brut.isVoid();
    if (parBrut ? !estNombre(brut) : !estNombre(valeur))
        return refuser(res, 400, fr("« brut » ou « valeur » : un nombre attendu"));
    const auto id = corps.getProperty("id", {}), famille = corps.getProperty("famille", {});
    if (id.isVoid() == famille.isVoid() || !(id.isVoid() || id.isString()) || !(famille.isVoid() || famille.isString()))
        return refuser(res, 400, fr("« id » ou « famille » attendu, un seul"));

    const auto ids = id.isString() ? registre.trouver(id.toString()) : registre.deLaFamille(famille.toString());
    if (id.isString() && ids.isEmpty())
        return refuser(res, 404, fr("instance inconnue"));
    using quendal::reseau::Regler;
    const auto message = quendal::reseau::versObjet(
        Regler{parametre.toString(), parBrut ? Regler::Unite::brut : Regler::Unite::valeur, parBrut ? brut : valeur});
    juce::Array<juce::var> regles;
    for (const auto& i : ids)
        if (envoi(i, message))
            regles.add(i);
    repondreJson(res, 200, quendal::reseau::objet({{"regles", regles}}));
}
} // namespace

struct Serveur::Http
{
    httplib::Server serveur;
};

Serveur::Serveur(Registre& r, Envoi e, juce::String j) : registre(r), envoi(std::move(e)), jeton(std::move(j)) {}

Serveur::~Serveur()
{
    arreter();
}

juce::String Serveur::demarrer(int port)
{
    arreter();
    http = std::make_unique<Http>();
    auto& s = http->serveur;
    configurer(s);

    const std::string hoteIp = "127.0.0.1:" + std::to_string(port), hoteNom = "localhost:" + std::to_string(port);
    s.set_pre_routing_handler([this, hoteIp, hoteNom](const httplib::Request& req, httplib::Response& res)
                              { return filtrer(req, res, hoteIp, hoteNom, jeton); });
    s.Get("/", servirPage);
    s.Get("/tableau.js", servirScript);
    s.Get("/ouvrir/([0-9a-f]+)", [this](const httplib::Request& req, httplib::Response& res)
          { servirOuverture(req, res, verrouOuverture, ouverture, jeton); });
    s.Get("/tableau.css", servirStyle);
    s.Get("/api/instances",
          [this](const httplib::Request& req, httplib::Response& res) { servirInstances(req, res, registre); });
    s.Post("/api/regler",
           [this](const httplib::Request& req, httplib::Response& res) { servirReglage(req, res, registre, envoi); });

    // The port is this process's alone (the library's default would share
    // it with any other process asking for SO_REUSEPORT), and its queue of
    // connections waiting to be accepted is long enough for a burst.
    ecoute = -1;
    s.set_socket_options(
        [this](socket_t sock)
        {
            int oui = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof oui);
            ecoute = sock;
        });
    if (!s.bind_to_port("127.0.0.1", port))
    {
        http.reset();
        return fr("le port ") + juce::String(port) + fr(" est déjà pris (choisir un autre port avec --port-web).");
    }
    if (ecoute >= 0)
        ::listen(ecoute, 128);
    portEcoute = port;
    sentinelle.demarrer(port, delaiConnexionMs);
    fil = std::thread([this] { http->serveur.listen_after_bind(); });
    return {};
}

juce::String Serveur::adresseDOuverture()
{
    const std::lock_guard<std::mutex> garde(verrouOuverture);
    ouverture = nouveauJeton();
    return "http://127.0.0.1:" + juce::String(portEcoute) + "/ouvrir/" + ouverture;
}

void Serveur::arreter()
{
    if (http != nullptr)
    {
        http->serveur.stop();
        // The library's stop does nothing before its loop has started: the
        // listening socket shut down ends the loop whenever it starts.
        if (ecoute >= 0)
            ::shutdown(ecoute, SHUT_RDWR);
    }
    if (fil.joinable())
        fil.join();
    sentinelle.arreter();
    http.reset();
    ecoute = -1;
}

} // namespace sorvelin::tableau
