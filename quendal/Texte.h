#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <locale>
#include <sstream>

namespace quendal
{

// Every user-facing text is French and written in UTF-8 in the sources;
// juce::String reads a bare char* as ASCII, so such literals go through here.
inline juce::String fr(const char* texteUtf8)
{
    return juce::String::fromUTF8(texteUtf8);
}

// A number as French text writes it: `decimales` places after a decimal
// comma ("2,5").
inline juce::String texteDecimal(double v, int decimales)
{
    return juce::String(v, decimales).replaceCharacter('.', ',');
}

// A finite number typed by a user, with a decimal point or comma whatever the
// machine's locale, surrounding spaces ignored. False, `valeur` untouched,
// when the text is anything else.
inline bool lireNombre(const juce::String& texte, double& valeur)
{
    std::istringstream flux(texte.trim().replaceCharacter(',', '.').toStdString());
    flux.imbue(std::locale::classic());
    double v = 0.0;
    flux >> v;
    if (flux.fail() || !flux.eof() || !std::isfinite(v))
        return false;
    valeur = v;
    return true;
}

} // namespace quendal
