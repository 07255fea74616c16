#include "quendal/reseau/Message.h"

#include "quendal/Utf8.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

namespace quendal::reseau
{

namespace
{
// Follows a JSON text character by character: whether each one belongs to a
// string (its quotes included), escapes taken into account.
struct Chaines
{
    bool dedans = false;
    bool echappe = false;

    bool suivre(char c)
    {
        if (dedans)
        {
            if (echappe)
                echappe = false;
            else if (c == '\\')
                echappe = true;
            else if (c == '"')
                dedans = false;
            return true;
        }
        dedans = c == '"';
        return dedans;
    }
};

// Nesting depth and number of members of the JSON text, counting brackets
// and colons outside strings only.
// The framework's parser is laxer than JSON: it also reads strings between
// single quotes, and after a minus sign it takes any character (a quote, a
// bracket) as the number's first digit. Either would make this count miss
// brackets it then recurses into, so both are refused here; neither is JSON.
bool structureAcceptable(const char* texte, size_t taille)
{
    int profondeur = 0;
    int membres = 0;
    Chaines chaines;
    for (size_t i = 0; i < taille; ++i)
    {
        const char c = texte[i];
        if (chaines.suivre(c))
            continue;
        if (c == '\'' || (c == '-' && (i + 1 == taille || texte[i + 1] < '0' || texte[i + 1] > '9')))
            return false;
        else if (c == '[' || c == '{')
        {
            if (++profondeur > profondeurMax)
                return false;
        }
        else if (c == ']' || c == '}')
            --profondeur;
        else if (c == ':' && ++membres > membresMax)
            return false;
    }
    return true;
}

bool chiffre(char c)
{
    return c >= '0' && c <= '9';
}

// Text decoded between two collections of the framework's name pool.
constexpr size_t octetsEntreNettoyages = 64 * 1024;

// Most digits an integer literal may have before the framework's parser,
// which accumulates integers in a signed 64-bit value, would wrap it.
constexpr size_t chiffresEntiersMax = 18;
// Beyond these, a double is infinite or zero whatever the digits.
constexpr size_t chiffresExposantMax = 4;
constexpr long long exposantMax = 1000;

// The text with every number whose integer part is too long for the
// framework's parser rewritten in scientific notation ("10000000000000000000"
// becomes "1.0000000000000000000e19"), which it reads as the double it is.
// Controllers in JavaScript or Python write such numbers as plain digits.
// An exponent of more digits than any double needs is bounded the same way:
// the framework's parser accumulates it in an int, which would overflow.
std::string nombresLisibles(const char* texte, size_t taille)
{
    std::string resultat;
    size_t copie = 0; // texte[0 .. copie) is already in resultat
    Chaines chaines;
    for (size_t i = 0; i < taille; ++i)
    {
        const char c = texte[i];
        if (chaines.suivre(c))
            continue;
        if (!chiffre(c))
            continue;

        // A number starts here: its integer part without leading zeros,
        // then its fraction and exponent, as the parser reads them.
        size_t debut = i;
        while (debut + 1 < taille && texte[debut] == '0' && chiffre(texte[debut + 1]))
            ++debut;
        size_t fin = debut;
        while (fin < taille && chiffre(texte[fin]))
            ++fin;
        size_t suite = fin;
        size_t debutFraction = suite;
        if (suite < taille && texte[suite] == '.')
            for (debutFraction = ++suite; suite < taille && chiffre(texte[suite]);)
                ++suite;
        const size_t finFraction = suite;
        long long exposant = 0;
        size_t chiffresExposant = 0;
        if (suite < taille && (texte[suite] == 'e' || texte[suite] == 'E'))
        {
            size_t j = suite + 1;
            const bool negatif = j < taille && texte[j] == '-';
            if (j < taille && (texte[j] == '-' || texte[j] == '+'))
                ++j;
            if (j < taille && chiffre(texte[j]))
            {
                for (; j < taille && chiffre(texte[j]); ++j, ++chiffresExposant)
                    exposant = std::min(exposant * 10 + (texte[j] - '0'), exposantMax);
                exposant = negatif ? -exposant : exposant;
                suite = j;
            }
        }
        if (fin - debut <= chiffresEntiersMax && chiffresExposant <= chiffresExposantMax)
        {
            i = suite - 1;
            continue;
        }
        exposant += (long long) (fin - debut) - 1;

        resultat.append(texte + copie, i - copie);
        resultat += texte[debut];
        resultat += '.';
        resultat.append(texte + debut + 1, fin - debut - 1);
        resultat.append(texte + debutFraction, finFraction - debutFraction);
        resultat += 'e';
        resultat += std::to_string(exposant);
        copie = suite;
        i = suite - 1;
    }
    if (copie == 0)
        return std::string(texte, taille);
    resultat.append(texte + copie, taille - copie);
    return resultat;
}
} // namespace

namespace
{
template <class... F> struct Visites : F...
{
    using F::operator()...;
};
template <class... F> Visites(F...) -> Visites<F...>;

// A property as text, whatever the peer put there: only a string counts.
juce::String texte(const juce::var& o, const char* nom)
{
    const auto v = o.getProperty(nom, {});
    return v.isString() ? v.toString() : juce::String();
}
} // namespace

juce::var objet(std::initializer_list<std::pair<const char*, juce::var>> champs)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [nom, valeur] : champs)
        o->setProperty(nom, valeur);
    return juce::var(o);
}

juce::var versObjet(const Message& message)
{
    return std::visit(Visites{[](const Bonjour& m)
                              {
                                  return objet({{"type", "bonjour"},
                                                {"id", m.id},
                                                {"plugin", m.plugin},
                                                {"role", m.role},
                                                {"version", m.version},
                                                {"piste", m.piste},
                                                {"logiciel", m.logiciel},
                                                {"parametres", m.parametres}});
                              },
                              [](const Parametres& m) {
                                  return objet({{"type", "parametres"}, {"parametres", m.parametres}});
                              },
                              [](const Piste& m) {
                                  return objet({{"type", "piste"}, {"piste", m.piste}});
                              },
                              [](const Regler& m)
                              {
                                  return objet({{"type", "regler"},
                                                {"parametre", m.parametre},
                                                {m.unite == Regler::Unite::brut ? "brut" : "valeur", m.nombre}});
                              },
                              [](const Bienvenue&) {
                                  return objet({{"type", "bienvenue"}});
                              }},
                      message);
}

juce::String typeDe(const juce::var& o)
{
    // Made once: a name made from a literal is looked up in the framework's
    // pool, under its lock, every time, for every message of every link.
    static const juce::Identifier type("type");
    return o.isObject() ? o.getProperty(type, {}).toString() : juce::String();
}

std::optional<Message> lire(const juce::var& o)
{
    if (!o.isObject())
        return std::nullopt;
    const auto type = typeDe(o);
    if (type == "bonjour")
        return Bonjour{texte(o, "id"),
                       texte(o, "plugin"),
                       texte(o, "role"),
                       texte(o, "version"),
                       texte(o, "piste"),
                       texte(o, "logiciel"),
                       o.getProperty("parametres", {})};
    if (type == "parametres")
    {
        static const juce::Identifier parametres("parametres");
        return Parametres{o.getProperty(parametres, {})};
    }
    if (type == "piste")
        return Piste{texte(o, "piste")};
    if (type == "regler")
    {
        const bool brut = o.hasProperty("brut");
        return Regler{o.getProperty("parametre", {}).toString(), brut ? Regler::Unite::brut : Regler::Unite::valeur,
                      o.getProperty(brut ? "brut" : "valeur", {})};
    }
    if (type == "bienvenue")
        return Bienvenue{};
    return std::nullopt;
}

juce::MemoryBlock encoder(const Message& message)
{
    return encoder(versObjet(message));
}

juce::MemoryBlock encoder(const juce::var& message)
{
    const auto texte = juce::JSON::toString(message, true);
    return {texte.toRawUTF8(), texte.getNumBytesAsUTF8()};
}

juce::var decoder(const void* donnees, size_t taille)
{
    const auto* texte = static_cast<const char*>(donnees);
    if (texte == nullptr || taille == 0 || taille > (size_t) std::numeric_limits<int>::max())
        return {};
    // JSON text never holds a zero byte; the framework's strings would stop there.
    if (std::memchr(texte, 0, taille) != nullptr)
        return {};
    // Strict UTF-8: the framework would read an overlong form as a bracket
    // that the count below never sees.
    if (!utf8Strict(texte, taille) || !structureAcceptable(texte, taille))
        return {};

    // The names of earlier messages are no longer used once those are
    // handled: dropping them keeps a peer sending ever new names from
    // growing the pool (which the framework only trims every 30 seconds),
    // and with it the cost of every insertion. A collection walks the whole
    // pool under its lock, so it comes once the text decoded since the last
    // one could hold many names, not for every small message: sixty
    // instances' snapshots would otherwise spend their time there.
    static std::atomic<size_t> decodeDepuisNettoyage{0};
    if (decodeDepuisNettoyage.fetch_add(taille) + taille >= octetsEntreNettoyages)
    {
        decodeDepuisNettoyage = 0;
        juce::StringPool::getGlobalPool().garbageCollect();
    }

    const auto lisible = nombresLisibles(texte, taille);
    juce::var resultat;
    if (juce::JSON::parse(juce::String::fromUTF8(lisible.data(), (int) lisible.size()), resultat).failed())
        return {};
    // Arrays count as objects for the framework's var: ask for the object itself.
    return resultat.getDynamicObject() != nullptr ? resultat : juce::var();
}

} // namespace quendal::reseau
