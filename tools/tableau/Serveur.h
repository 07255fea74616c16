#pragma once

#include "tools/tableau/Portier.h"
#include "tools/tableau/Registre.h"

#include <functional>
#include <memory>
#include <mutex>

namespace sorvelin::tableau
{

// The dashboard's web server, on 127.0.0.1 only: the page, its script and
// style, and the JSON interface ("GET /api/instances", "POST /api/regler").
// Before any body is read or any instance looked up, every request is
// checked: its Host must be this server's (403), an /api/ request must carry
// the run's secret in the header "X-Jeton" (403), a POST's Origin, when
// present, must be this server's (403), a body must announce its length
// (411) and may not exceed 64 KiB (413), and only the methods above are
// served (405). Connections carry one request each, and are held by a
// Portier until their request is whole: idle or slow clients hold up
// nothing. Every response
// carries a Content-Security-Policy limited to the page's own resources and
// "X-Content-Type-Options: nosniff".
class Serveur
{
  public:
    // Sends {"type": "regler", ...} to the instance with that identifier;
    // false if it could not.
    using Envoi = std::function<bool(const juce::String& id, const juce::var& message)>;

    static constexpr int portParDefaut = 47870;
    static constexpr size_t corpsMaximal = 64 * 1024;

    Serveur(Registre& registre, Envoi envoi, juce::String jeton);
    ~Serveur();
    Serveur(const Serveur&) = delete;
    Serveur& operator=(const Serveur&) = delete;

    // Starts serving on 127.0.0.1:`port`; empty on success, else the French
    // reason (a port in use).
    juce::String demarrer(int port);
    void arreter();
    int port() const { return portEcoute; }

    // A one-time address that sends a browser on to the page with the
    // secret, for handing to another program (the desktop's browser).
    juce::String adresseDOuverture();

  private:
    struct Http;

    Registre& registre;
    const Envoi envoi;
    const juce::String jeton;
    std::unique_ptr<Http> http;
    Portier portier;
    int portEcoute = 0;
    std::mutex verrouOuverture;
    juce::String ouverture; // the pending one-time address's secret, if any
};

} // namespace sorvelin::tableau
