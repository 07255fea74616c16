#include "quendal/reseau/Message.h"

#include "quendal/Utf8.h"

#include <cstring>
#include <limits>

namespace quendal::reseau
{

namespace
{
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
    bool dansChaine = false;
    bool echappe = false;
    for (size_t i = 0; i < taille; ++i)
    {
        const char c = texte[i];
        if (dansChaine)
        {
            if (echappe)
                echappe = false;
            else if (c == '\\')
                echappe = true;
            else if (c == '"')
                dansChaine = false;
        }
        else if (c == '"')
            dansChaine = true;
        else if (c == '\'' || (c == '-' && (i + 1 == taille || texte[i + 1] < '0' || texte[i + 1] > '9')))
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
} // namespace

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
    // handled: dropping them now keeps a peer sending ever new names from
    // growing the pool (which the framework only trims every 30 seconds),
    // and with it the cost of every insertion.
    juce::StringPool::getGlobalPool().garbageCollect();

    juce::var resultat;
    if (juce::JSON::parse(juce::String::fromUTF8(texte, (int) taille), resultat).failed())
        return {};
    // Arrays count as objects for the framework's var: ask for the object itself.
    return resultat.getDynamicObject() != nullptr ? resultat : juce::var();
}

} // namespace quendal::reseau
