#include "plugin/EtatAdmissible.h"

#include "quendal/Utf8.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cctype>

namespace sorvelin
{

namespace
{
// A state of this plug-in is a dozen flat elements. The framework's parser
// recurses once per nesting level and expands the entities a DOCTYPE
// declares (recursively, without bound), so a text that declares anything or
// holds far more markup than any state of ours is refused before it gets
// there; that bounds the parser's depth whatever the text. A processing
// instruction is accepted only as the text's first markup (the declaration
// every state of ours opens with), and a character reference only in decimal,
// as the framework writes them.
constexpr int balisesMax = 256;
} // namespace

bool etatAdmissible(const void* donnees, int taille)
{
    if (donnees == nullptr || taille <= 8)
        return false;
    const auto* octets = static_cast<const unsigned char*>(donnees);
    const auto declare = (int) juce::ByteOrder::littleEndianInt(octets + 4);
    if (declare <= 0)
        return false;

    const int n = std::min(taille - 8, declare);
    const unsigned char* texte = octets + 8;
    int balises = 0;
    for (int i = 0; i < n; ++i)
    {
        if (texte[i] >= 0x80)
        {
            // Only in strict UTF-8 is every '<' the parser sees a '<' byte
            // that the count below sees.
            const int longueur = quendal::longueurUtf8(texte, (size_t) i, (size_t) n);
            if (longueur == 0)
                return false;
            i += longueur - 1;
            continue;
        }
        // The parser steps over the character that ends a hexadecimal
        // character reference, even when that is the end of the text, and
        // reads on past it; the framework writes decimal references only.
        if (texte[i] == '&' && i + 2 < n && texte[i + 1] == '#' && (texte[i + 2] | 0x20) == 'x')
            return false;
        if (texte[i] != '<')
            continue;
        if (++balises > balisesMax)
            return false;
        if (i + 2 < n && texte[i + 1] == '!' && std::isalpha(texte[i + 2]))
            return false;
        // Inside an element, text after a processing instruction sends the
        // parser back before the instruction, for ever ("<a><?b?>c</a>"
        // never returns): only the declaration may open the text.
        if (i + 1 < n && texte[i + 1] == '?' && balises > 1)
            return false;
    }
    return true;
}

bool xmlAdmissible(const juce::XmlElement& xml)
{
    const int n = xml.getNumAttributes();
    for (int i = 0; i < n; ++i)
    {
        const auto nom = xml.getAttributeName(i);
        if (nom.startsWith("base64:"))
            return false;
        for (int j = 0; j < i; ++j)
            if (xml.getAttributeName(j) == nom)
                return false;
    }
    for (const auto* enfant : xml.getChildIterator())
        if (!xmlAdmissible(*enfant))
            return false;
    return true;
}

} // namespace sorvelin
