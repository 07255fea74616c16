#include "plugin/EtatAdmissible.h"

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
// there; that bounds the parser's depth whatever the text.
constexpr int balisesMax = 256;

// Length of the well-formed UTF-8 sequence that starts with the byte t[i]
// (0x80 or above), or 0 when it is malformed or cut by the end of the text.
// The framework's decoder reads malformed bytes leniently: an overlong form
// or a stray continuation byte can come out as '<' or '!'. Only in strict
// UTF-8 is every '<' the parser sees a '<' byte that the count below sees.
int sequenceUtf8(const unsigned char* t, int i, int n)
{
    const unsigned char c = t[i];
    int suite = 0;
    unsigned char min = 0x80, max = 0xbf;
    if (c >= 0xc2 && c <= 0xdf)
        suite = 1;
    else if (c >= 0xe0 && c <= 0xef)
    {
        suite = 2;
        min = c == 0xe0 ? 0xa0 : 0x80;
        max = c == 0xed ? 0x9f : 0xbf;
    }
    else if (c >= 0xf0 && c <= 0xf4)
    {
        suite = 3;
        min = c == 0xf0 ? 0x90 : 0x80;
        max = c == 0xf4 ? 0x8f : 0xbf;
    }
    else
        return 0;

    if (i + suite >= n || t[i + 1] < min || t[i + 1] > max)
        return 0;
    for (int k = 2; k <= suite; ++k)
        if (t[i + k] < 0x80 || t[i + k] > 0xbf)
            return 0;
    return suite + 1;
}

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
            const int longueur = sequenceUtf8(texte, i, n);
            if (longueur == 0)
                return false;
            i += longueur - 1;
            continue;
        }
        if (texte[i] != '<')
            continue;
        if (++balises > balisesMax)
            return false;
        if (i + 2 < n && texte[i + 1] == '!' && std::isalpha(texte[i + 2]))
            return false;
    }
    return true;
}

} // namespace sorvelin
