#include "tools/tableau/Serveur.h"

#include "plugin/table/TableParametres.h"
#include "quendal/Texte.h"
#include "quendal/reseau/Message.h"
#include "tools/tableau/Jeton.h"
#include "tools/tableau/Page.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <mutex>

namespace sorvelin::tableau
{

using quendal::fr;

namespace
{
constexpr int ouvriers = 8;            // whole requests answered at once
constexpr int delaiConnexionMs = 5000; // a connection's whole life, read and write

// A request gathered by the Portier, as the web server reads it: its bytes,
// then the end of the stream; the answer is gathered and written in one go.
class Flux : public httplib::Stream
{
  public:
    explicit Flux(const Portier::Requete& r) : requete(r) {}

    bool is_readable() const override { return lu < requete.octets.size(); }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t taille) override
    {
        const auto n = std::min(taille, requete.octets.size() - lu);
        std::memcpy(ptr, requete.octets.data() + lu, n);
        lu += n;
        return (ssize_t) n;
    }
    ssize_t write(const char* ptr, size_t taille) override
    {
        sortie.append(ptr, taille);
        return (ssize_t) taille;
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { adresse(false, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { adresse(true, ip, port); }
    socket_t socket() const override { return requete.socket; }

    std::string sortie;

  private:
    void adresse(bool locale, std::string& ip, int& port) const
    {
        sockaddr_in a{};
        socklen_t l = sizeof a;
        const int r = locale ? ::getsockname(requete.socket, reinterpret_cast<sockaddr*>(&a), &l)
                             : ::getpeername(requete.socket, reinterpret_cast<sockaddr*>(&a), &l);
        char texte[INET_ADDRSTRLEN] = {};
        if (r == 0 && a.sin_family == AF_INET && ::inet_ntop(AF_INET, &a.sin_addr, texte, sizeof texte) != nullptr)
        {
            ip = texte;
            port = ntohs(a.sin_port);
        }
    }

    const Portier::Requete& requete;
    size_t lu = 0;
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
    // Booleans and numeric strings such as "0.5" are refused rather than converted, and so are
    // infinities and NaN.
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

// The library's settings: the largest body and the headers every response
// carries.
void configurer(httplib::Server& s)
{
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

// The library's routing and parsing over a request the Portier gathered.
struct Serveur::Http : httplib::Server
{
    void servir(httplib::Stream& flux)
    {
        bool fermee = true;
        // Ranges are ignored, as HTTP allows: the library would build a reply
        // of every range asked for, the same bytes thousands of times over
        // for one header, and hold it until the client reads it.
        process_request(flux, true, fermee,
                        [](httplib::Request& req)
                        {
                            req.ranges.clear();
                            req.headers.erase("Range");
                        });
    }
};

Serveur::Serveur(Registre& r, Envoi e, juce::String j) : registre(r), envoi(std::move(e)), jeton(std::move(j)) {}

Serveur::~Serveur()
{
    // The handlers and both threads use this object's members, so they must be finished before any
    // member is destroyed.
    arreter();
}

juce::String Serveur::demarrer(int port)
{
    arreter();
    http = std::make_unique<Http>();
    auto& s = *http;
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

    // The port is this process's alone (no SO_REUSEPORT, which would share
    // it with any other process asking for it), and its queue of
    // connections waiting to be accepted is long enough for a burst.
    const int ecoute = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int oui = 1;
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons((std::uint16_t) port);
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (ecoute < 0 || ::setsockopt(ecoute, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof oui) != 0 ||
        ::bind(ecoute, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 || ::listen(ecoute, 128) != 0)
    {
        if (ecoute >= 0)
            ::close(ecoute);
        http.reset();
        return fr("le port ") + juce::String(port) + fr(" est déjà pris (choisir un autre port avec --port-web).");
    }
    if (!portier.demarrer(ecoute, delaiConnexionMs, corpsMaximal, ouvriers,
                          [this](const Portier::Requete& r)
                          {
                              Flux flux(r);
                              http->servir(flux);
                              portier.ecrire(r, flux.sortie.data(), flux.sortie.size());
                          }))
    {
        http.reset();
        return fr("le système refuse de servir le tableau (descripteurs épuisés ?).");
    }
    portEcoute = port;
    return {};
}

juce::String Serveur::adresseDOuverture()
{
    const std::lock_guard<std::mutex> garde(verrouOuverture);
    // A new address replaces a pending one, which then stops working even if it was never used.
    ouverture = nouveauJeton();
    return "http://127.0.0.1:" + juce::String(portEcoute) + "/ouvrir/" + ouverture;
}

void Serveur::arreter()
{
    portier.arreter();
    http.reset();
    portEcoute = 0;
}

} // namespace sorvelin::tableau
