#include "quendal/mixauto/FamilleDuNom.h"

#include <cctype>
#include <cstring>
#include <initializer_list>

namespace quendal::mixauto
{
namespace
{

// True when `texte` holds at least one of `mots`. An empty word is always
// contained; a word longer than the text cannot be and is skipped.
bool contient(const std::string& texte, std::initializer_list<const char*> mots)
{
    for (const char* mot : mots)
    {
        const size_t longueur = std::strlen(mot);
        if (longueur > texte.size())
            continue;
        if (texte.find(mot, 0, longueur) != std::string::npos)
            return true;
    }
    return false;
}

bool commencePar(const std::string& texte, std::initializer_list<const char*> mots)
{
    for (const char* mot : mots)
    {
        const size_t longueur = std::strlen(mot);
        if (longueur <= texte.size() && texte.compare(0, longueur, mot) == 0)
            return true;
    }
    return false;
}

// "rim" as a word of its own or the start of one (rimshot, snare/rim), not
// inside a word (trim, prime).
bool rimEnDebutDeMot(const std::string& texte)
{
    for (size_t i = texte.find("rim"); i != std::string::npos; i = texte.find("rim", i + 3))
    {
        // isalpha is only defined for unsigned char values (and EOF).
        if (i == 0 || !std::isalpha(static_cast<unsigned char>(texte[i - 1])))
            return true;
    }
    return false;
}

std::string enMinusculesAscii(std::string texte)
{
    // Bytes of multi-byte UTF-8 characters are left alone, so É or Œ stay
    // capitals.
    for (char& c : texte)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return texte;
}

} // namespace

Famille familleDuNom(const std::string& nom)
{
    const std::string n = enMinusculesAscii(nom);

    if (contient(n, {"st out", "stereo out", "master", "/", "bus", "aux", "somme", "sum", "stack", "group"}))
        return Famille::Bus;
    if (commencePar(n, {"out ", "out1", "output", "grp", "fx bus"}))
        return Famille::Bus;
    if (contient(n, {"kick", "kck", "kic"}) || commencePar(n, {"bd"}))
        return Famille::Kick;
    if (contient(n, {"snare", "snr", "clap", "clp", "snap"}) || rimEnDebutDeMot(n) || commencePar(n, {"sn"}))
        return Famille::CaisseClaire;
    if (contient(n, {"kit", "drum", "drm", "batterie", "loop", "break"}))
        return Famille::Batterie;
    if (contient(n,
                 {"hh", "h-h", "hat", "cym", "ride", "crash", "shak", "shk", "tamb", "perc", "conga", "bongo", "toms"}))
        return Famille::Percussions;
    if (contient(n, {"sub", "808"}))
        return Famille::Sub;
    if (contient(n, {"bass", "bss"}))
        return Famille::Basse;
    if (contient(n, {"choir", "choeur", "ch\xc5\x93ur", "bvox", "bgv", "back", "adlib", "ad lib", "harmo"}))
        return Famille::Choeurs;
    if (contient(n, {"vox", "voc", "voix", "vocal", "chant", "rap"}))
        return Famille::Voix;
    if (contient(n, {"fx", "riser", "sweep", "impact", "noise", "uplift", "downlift", "whoosh", "atmo", "amb"}))
        return Famille::Effets;
    if (contient(n, {"pad", "string", "str", "violin", "viol", "cello", "chord", "piano", "pno", "keys", "organ",
                     "orgue", "harp", "glsp", "glock", "bell", "orch", "rhodes"}))
        return Famille::Accords;
    if (contient(n, {"lead", "trmpt", "trump", "trp", "sax", "flute", "flsolo", "solo", "gtr", "guit", "pluck", "brass",
                     "brs", "horn", "tbn", "trombone", "melo", "arp"}))
        return Famille::InstrumentSolo;
    return Famille::Inconnue;
}

} // namespace quendal::mixauto
