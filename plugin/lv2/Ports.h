#pragma once

#include "plugin/table/TableParametres.h"

#include <cstdint>

// The LV2 plug-ins' ports. Their order is frozen: hosts key automation and
// saved values by port index, so a new port is only ever appended.
//
//   0..7   the parameters, in host index order (symbol = identifier)
//   8      the latency, an output
//   9..    the audio: inputs, then outputs (one each in mono, two in stereo)
namespace sorvelin::lv2
{

constexpr const char* uriStereo = "https://quendal.fr/plugins/sorvelin";
constexpr const char* uriMono = "https://quendal.fr/plugins/sorvelin-mono";
constexpr const char* uriFenetre = "https://quendal.fr/plugins/sorvelin#fenetre";
// The state's one property, as earlier builds wrote it: the saved state blob
// in the framework's base-64 text.
constexpr const char* uriEtat = "https://quendal.fr/plugins/sorvelin:StateString";

// The plug-ins' version for hosts that choose between two installed
// bundles: raised from the framework wrapper's 0.0 when the parameters became
// ports (even numbers: a release).
constexpr int versionMineure = 2;
constexpr int versionMicro = 0;

constexpr uint32_t portLatence = nombreParametres;
constexpr uint32_t premierPortAudio = portLatence + 1;

constexpr uint32_t nombrePorts(int canaux)
{
    return premierPortAudio + 2u * (uint32_t) canaux;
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
