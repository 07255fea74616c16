// Saved-state blobs as a host hands them back: the plug-in's checks, then the
// framework's parse exactly as AudioProcessor::getXmlFromBinary does it (its
// module is far heavier than the parse itself), then the check on the tree.
#include "plugin/EtatAdmissible.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace
{
// "VC2!", the framework's mark on a state saved as XML.
constexpr juce::uint32 magieXml = 0x21324356;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    if (taille > (std::size_t) std::numeric_limits<int>::max())
        return 0;
    const int n = (int) taille;
    if (!sorvelin::etatAdmissible(donnees, n))
        return 0;
    if (juce::ByteOrder::littleEndianInt(donnees) != magieXml)
        return 0;
    const auto longueur = (int) juce::ByteOrder::littleEndianInt(donnees + 4);
    if (longueur <= 0)
        return 0;
    const auto xml =
        juce::parseXML(juce::String::fromUTF8(reinterpret_cast<const char*>(donnees) + 8, std::min(n - 8, longueur)));
    if (xml != nullptr)
        sorvelin::xmlAdmissible(*xml);
    return 0;
}
