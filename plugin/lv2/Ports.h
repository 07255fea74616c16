#pragma once

#include "plugin/table/TableParametres.h"

#include <cstdint>

// The LV2 plug-ins' ports. Their order is frozen: hosts key automation and
// saved control values by port index, so a new port is only ever appended.
//
// The audio comes first (inputs, then outputs: two each in stereo, one in
// mono), then the controls. In stereo the first nine indices keep what the
// framework's wrapper of earlier builds had there: its audio at 0 to 3, its
// latency at 6, and its host's free-wheeling and bypass switches at 7 and 8,
// whose values and automation Ardour's sessions keep by index. Where the
// wrapper had its message ports (4 and 5), the first two parameters now sit:
// nothing of a session was stored there. The parameters keep their host
// order among the ports. A parameter added after the first release is a
// port appended after all of these; one that means nothing in mono
// ("stereo") is a port of the stereo plug-in only, and such ports come last
// of all, so that the mono's indices are the stereo's without them.
namespace sorvelin::lv2
{

constexpr const char* uriStereo = "https://quendal.fr/plugins/sorvelin";
constexpr const char* uriMono = "https://quendal.fr/plugins/sorvelin-mono";
constexpr const char* uriFenetre = "https://quendal.fr/plugins/sorvelin#fenetre";
// The state's one property, as earlier builds wrote it: the saved state blob
// in the framework's base-64 text.
constexpr const char* uriEtat = "https://quendal.fr/plugins/sorvelin:StateString";
// And the ports' values the saving instance had last seen ("id=valeur;…").
constexpr const char* uriPortsVus = "https://quendal.fr/plugins/sorvelin:portsVus";

// The plug-ins' version for hosts that choose between two installed
// bundles: raised from the framework wrapper's 0.0 when the parameters became
// ports (even numbers: a release).
constexpr int versionMineure = 2;
constexpr int versionMicro = 0;

// What each control port after the audio is, in port order.
enum class Controle
{
    parametre,
    latence,   // output: the delay the plug-in adds, in samples
    roueLibre, // the host renders faster than real time (read, unused)
    actif      // the host's bypass: 0 passes the signal through, delayed alike
};

struct Fente
{
    Controle quoi;
    Parametre parametre; // for a parameter
};

// clang-format off
constexpr Fente fentes[] = {
    {Controle::parametre, Parametre::resonances},
    {Controle::parametre, Parametre::equilibre},
    {Controle::latence, {}},
    {Controle::roueLibre, {}},
    {Controle::actif, {}},
    {Controle::parametre, Parametre::brillance},
    {Controle::parametre, Parametre::retrait},
    {Controle::parametre, Parametre::mode},
    {Controle::parametre, Parametre::profondeur},
    {Controle::parametre, Parametre::bas},
    {Controle::parametre, Parametre::haut},
    // Appended, stereo plug-in only.
    {Controle::parametre, Parametre::stereo},
};
// clang-format on
constexpr uint32_t fentesStereoSeulement = 1; // the last ones

constexpr uint32_t nombreFentes(int canaux)
{
    return sizeof(fentes) / sizeof(fentes[0]) - (canaux == 1 ? fentesStereoSeulement : 0u);
}

// Whether the plug-in of this many channels has a port for the parameter.
constexpr bool aUnPort(Parametre p, int canaux)
{
    return canaux != 1 || p != Parametre::stereo;
}

// Every parameter has exactly one port on the stereo plug-in, and the mono
// has them all but the stereo-only ones.
constexpr bool chaqueParametreUneFois(int canaux)
{
    for (int p = 0; p < nombreParametres; ++p)
    {
        int n = 0;
        for (uint32_t i = 0; i < nombreFentes(canaux); ++i)
            n += fentes[i].quoi == Controle::parametre && (int) fentes[i].parametre == p;
        if (n != (aUnPort((Parametre) p, canaux) ? 1 : 0))
            return false;
    }
    return true;
}
static_assert(chaqueParametreUneFois(2) && chaqueParametreUneFois(1), "un port par paramètre");

constexpr uint32_t nombrePortsAudio(int canaux)
{
    return 2u * (uint32_t) canaux;
}

constexpr uint32_t nombrePorts(int canaux)
{
    return nombrePortsAudio(canaux) + nombreFentes(canaux);
}

// The control a port after the audio is; null for an audio port or one
// beyond the last.
constexpr const Fente* fenteDuPort(uint32_t port, int canaux)
{
    const uint32_t audio = nombrePortsAudio(canaux);
    return port >= audio && port < nombrePorts(canaux) ? &fentes[port - audio] : nullptr;
}

// The port of this control (the first one of that kind); ~0u when the
// plug-in has none.
constexpr uint32_t portControle(Controle quoi, int canaux, Parametre p = {})
{
    for (uint32_t i = 0; i < nombreFentes(canaux); ++i)
        if (fentes[i].quoi == quoi && (quoi != Controle::parametre || fentes[i].parametre == p))
            return nombrePortsAudio(canaux) + i;
    return ~0u;
}

constexpr uint32_t portParametre(Parametre p, int canaux)
{
    return portControle(Controle::parametre, canaux, p);
}

// The plug-ins of the bundle: stereo first (its URI is the one sessions
// saved with earlier builds name), then mono.
struct Variante
{
    const char* uri;
    const char* nom;
    int canaux;
};

constexpr Variante variantes[] = {{uriStereo, "Sorvelin", 2}, {uriMono, "Sorvelin Mono", 1}};

} // namespace sorvelin::lv2
