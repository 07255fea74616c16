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

// Base letters of U+00C0 to U+017F (Latin-1's letters and Latin
// Extended-A), case kept: '*' is a letter written with two (see `doubles`),
// '.' a sign that is not a letter (× and ÷), kept as it is.
// clang-format off
constexpr char basesLatines[] =
    "AAAAAA*CEEEEIIII" "DNOOOOO.OUUUUY**" // U+00C0
    "aaaaaa*ceeeeiiii" "dnooooo.ouuuuy*y" // U+00E0
    "AaAaAaCcCcCcCcDd" "DdEeEeEeEeEeGgGg" // U+0100
    "GgGgHhHhIiIiIiIi" "Ii**JjKkkLlLlLlL" // U+0120
    "lLlNnNnNnnNnOoOo" "Oo**RrRrRrSsSsSs" // U+0140
    "SsTtTtTtUuUuUuUu" "UuUuWwYyYZzZzZzs"; // U+0160
// clang-format on
static_assert(sizeof basesLatines == 0x180 - 0xc0 + 1, "one base letter per code point");

struct Double
{
    unsigned point;
    const char* lettres;
};
constexpr Double doubles[] = {{0xc6, "AE"},  {0xde, "TH"},  {0xdf, "ss"},  {0xe6, "ae"}, {0xfe, "th"},
                              {0x132, "IJ"}, {0x133, "ij"}, {0x152, "OE"}, {0x153, "oe"}};

// Romanian's comma-below letters (Latin Extended-B), written as often as
// their cedilla forms.
constexpr Double virgules[] = {{0x218, "S"}, {0x219, "s"}, {0x21a, "T"}, {0x21b, "t"}};

// Appends the letters a character of two UTF-8 bytes is written with once
// its diacritic is dropped; false, appending nothing, when it is not one of
// the Latin letters folded here.
bool ajouterSansDiacritique(unsigned point, std::string& texte)
{
    for (const auto& v : virgules)
        if (v.point == point)
        {
            texte += v.lettres;
            return true;
        }
    if (point < 0xc0 || point >= 0x180)
        return false;
    const char base = basesLatines[point - 0xc0];
    if (base == '.')
        return false;
    if (base != '*')
    {
        texte += base;
        return true;
    }
    for (const auto& d : doubles)
        if (d.point == point)
        {
            texte += d.lettres;
            return true;
        }
    return false;
}

// The name as the keywords are written: each Latin letter with a diacritic
// (capitals included) folded to its base letter, the ligatures œ and æ to oe
// and ae, then ASCII letters lower-cased. Every other byte, malformed UTF-8
// included, is left as it is.
std::string nomPlie(const std::string& nom)
{
    std::string texte;
    texte.reserve(nom.size() + 4);
    for (size_t i = 0; i < nom.size(); ++i)
    {
        const auto c = static_cast<unsigned char>(nom[i]);
        if (c >= 0xc2 && c <= 0xdf && i + 1 < nom.size())
        {
            const auto suite = static_cast<unsigned char>(nom[i + 1]);
            if ((suite & 0xc0) == 0x80 && ajouterSansDiacritique(((c & 0x1fu) << 6) | (suite & 0x3fu), texte))
            {
                ++i;
                continue;
            }
        }
        texte += nom[i];
    }
    for (char& c : texte)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return texte;
}

} // namespace

Famille familleDuNom(const std::string& nom)
{
    const std::string n = nomPlie(nom);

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
    // "chœur" reads "choeur" once folded.
    if (contient(n, {"choir", "choeur", "bvox", "bgv", "back", "adlib", "ad lib", "harmo"}))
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

    // French and spoken-word names, after every test above, so that a name
    // those classify keeps its family ("basson" is still a "bass").
    if (contient(n, {"podcast", "invit", "narrat", "interview", "animat", "dialogue", "voice", "speaker"}))
        return Famille::Voix;
    if (contient(n, {"caisse claire"}))
        return Famille::CaisseClaire;
    if (contient(n, {"grosse caisse"}))
        return Famille::Kick;
    if (contient(n, {"charley", "charleston"}))
        return Famille::Percussions;
    if (contient(n, {"tromp", "clarinet", "hautbois", "basson", "cuivre"}))
        return Famille::InstrumentSolo;
    if (contient(n, {"cordes", "nappe", "clavier"}))
        return Famille::Accords;
    return Famille::Inconnue;
}

} // namespace quendal::mixauto
