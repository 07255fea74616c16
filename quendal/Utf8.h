#pragma once

#include <cstddef>

namespace quendal
{

// Length of the well-formed UTF-8 sequence that starts at t[i], or 0 when it
// is malformed or cut by the end of the text (n bytes). Strict: no overlong
// forms, no surrogates, nothing above U+10FFFF. The framework's decoder reads
// malformed bytes leniently (an overlong form or a stray continuation byte
// can come out as '<', '[' or '{'), so a text is scanned byte by byte for
// markup only once it has passed this.
inline int longueurUtf8(const unsigned char* t, size_t i, size_t n)
{
    const unsigned char c = t[i];
    if (c < 0x80)
        return 1;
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

    if (i + (size_t) suite >= n || t[i + 1] < min || t[i + 1] > max)
        return 0;
    for (int k = 2; k <= suite; ++k)
        if (t[i + (size_t) k] < 0x80 || t[i + (size_t) k] > 0xbf)
            return 0;
    return suite + 1;
}

// True when the n bytes at `texte` are strict UTF-8 throughout.
inline bool utf8Strict(const void* texte, size_t n)
{
    const auto* t = static_cast<const unsigned char*>(texte);
    for (size_t i = 0; i < n;)
    {
        const int longueur = longueurUtf8(t, i, n);
        if (longueur == 0)
            return false;
        i += (size_t) longueur;
    }
    return true;
}

} // namespace quendal
