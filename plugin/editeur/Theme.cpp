/*
 * Defines the two palettes, the pointer to the current one and a store of fonts shared by police()
 * and mono(). Both functions go through policeGardee(), which returns a kept font or makes and
 * keeps a new one.
 */
#include "plugin/editeur/Theme.h"

#include <mutex>
#include <vector>

namespace sorvelin
{

namespace
{
using C = juce::Colour;

// The first three fields are the lookup key, compared exactly, for the font kept beside them.
struct PoliceFaite
{
    bool monospace;
    float hauteur;
    bool gras;
    juce::Font font;
};

// A copy of a kept font shares its typeface and layout data: no allocation.
juce::Font policeGardee(bool monospace, float hauteur, bool gras)
{
    static std::mutex verrou;
    // Entries are not removed, so the list grows with each distinct height; heights computed
    // continuously would keep enlarging it.
    static std::vector<PoliceFaite> faites;

    // Held through both search and insertion, so two threads cannot add the same font twice.
    const std::lock_guard<std::mutex> garde(verrou);
    for (const auto& p : faites)
        if (p.monospace == monospace && p.hauteur == hauteur && p.gras == gras)
            return p.font;

    juce::Font f = monospace ? juce::Font(juce::Font::getDefaultMonospacedFontName(), "Regular", hauteur)
                             : juce::Font(hauteur, gras ? juce::Font::bold : juce::Font::plain);
    f.getTypefacePtr(); // resolve the face now, once, rather than at each paint
    faites.push_back({monospace, hauteur, gras, f});
    return f;
}
} // namespace

// Values are positional and must follow the field order of Palette.
const Palette CLAIR{C(0xFFF4F3F8), C(0xFFFFFFFF), C(0xFFDDDBE6), C(0xFFCBC8D8), C(0xFF17151F), C(0xFF4B485E),
                    C(0xFF6D6A80), C(0xFF1D8F50), C(0xFFC93A45), C(0xFF17151F), C(0xFFE11D48), C(0xFFEA580C),
                    C(0xFFA8A5BA), C(0xC7ECEAF2), C(0xFFFFFFFF), C(0xFF17151F), C(0xFFC6C3D3), C(0xFFA8A5BA)};

const Palette SOMBRE{C(0xFF0A0A0A), C(0xFF141414), C(0xFF262626), C(0xFF333333), C(0xFFE8E4DC), C(0xFFC8C4BC),
                     C(0x8CE8E4DC), C(0xFF22C55E), C(0xFFEF4444), C(0xFFFFFFFF), C(0xFFFB7185), C(0xFFF97316),
                     C(0xFF515151), C(0x990A0A0A), C(0x00000000), C(0x00000000), C(0x00000000), C(0x00000000)};

const Palette* paletteActuelle = &CLAIR;

juce::Font police(float hauteur, bool gras)
{
    return policeGardee(false, hauteur, gras);
}

juce::Font mono(float hauteur, bool)
{
    // The weight is ignored, so bold and plain requests share one entry.
    return policeGardee(true, hauteur, false);
}

} // namespace sorvelin
