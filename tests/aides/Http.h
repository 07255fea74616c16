#pragma once

// Plain HTTP/1.1 over a loopback socket, byte for byte as written, for tests
// that must send what no well-behaved client would.

#include "aides/Attente.h"

#include <juce_core/juce_core.h>

namespace aides
{

struct Reponse
{
    int statut = 0; // 0: no answer (connection closed or timed out)
    juce::String entetes, corps;
    juce::var json() const { return juce::JSON::parse(corps); }
};

inline Reponse lireReponse(juce::StreamingSocket& s, int ms)
{
    Reponse r;
    juce::MemoryOutputStream recu;
    const double fin = maintenant() + ms;
    char bloc[8192];
    while (maintenant() < fin)
    {
        const int pret = s.waitUntilReady(true, 50);
        if (pret < 0)
            break;
        if (pret == 0)
            continue;
        const int n = s.read(bloc, sizeof bloc, false);
        if (n <= 0)
            break;
        recu.write(bloc, (size_t) n);
    }
    const auto texte = recu.toUTF8();
    if (!texte.startsWith("HTTP/1."))
        return r;
    r.statut = texte.fromFirstOccurrenceOf(" ", false, false).getIntValue();
    r.entetes = texte.upToFirstOccurrenceOf("\r\n\r\n", false, false);
    r.corps = texte.fromFirstOccurrenceOf("\r\n\r\n", false, false);
    return r;
}

// Sends `brut` as is and reads the answer until the server closes.
inline Reponse envoyerBrut(int port, const juce::String& brut, int ms = 3000)
{
    juce::StreamingSocket s;
    if (!s.connect("127.0.0.1", port, 1000))
        return {};
    const auto octets = brut.toStdString();
    if (s.write(octets.data(), (int) octets.size()) != (int) octets.size())
        return {};
    return lireReponse(s, ms);
}

// A request with these headers (one per line, "Nom: valeur") and body; the
// Host is this server's unless given, and the connection closes after it.
inline Reponse requete(int port, const juce::String& methode, const juce::String& chemin,
                       const juce::StringArray& entetes = {}, const juce::String& corps = {})
{
    juce::String brut = methode + " " + chemin + " HTTP/1.1\r\n";
    bool hote = false;
    for (const auto& e : entetes)
        hote = hote || e.startsWithIgnoreCase("Host:");
    if (!hote)
        brut << "Host: 127.0.0.1:" << port << "\r\n";
    for (const auto& e : entetes)
        brut << e << "\r\n";
    brut << "Connection: close\r\n";
    if (corps.isNotEmpty() || methode == "POST")
        brut << "Content-Type: application/json\r\nContent-Length: " << (int) corps.getNumBytesAsUTF8() << "\r\n";
    brut << "\r\n" << corps;
    return envoyerBrut(port, brut);
}

} // namespace aides
