#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// VST3 preset files (".vstpreset", Steinberg's format): a header ("VST3",
// the format's version, the processor's class ID in 32 ASCII hexadecimal
// digits, the offset of the chunk list), the chunks' data, then the chunk
// list ("List", a count, and for each chunk its four-letter id, offset and
// size, 64-bit little-endian). This plug-in's files hold the component's
// state ("Comp") and the preset's name as XML meta information ("Info").
namespace sorvelin::vst3
{

// A four-character code ("Qndl") as the number the framework makes of it.
juce::uint32 code(const char* quatreCaracteres);

// The processor's class ID as the framework's VST3 wrapper makes it from the
// manufacturer's and the plug-in's four-character codes, written as a preset
// file writes it.
juce::String classe(juce::uint32 codeFabricant, juce::uint32 codePlugin);

// The meta information a host shows of a preset: the preset's name, the
// plug-in's name, maker and category.
juce::String infoXml(const juce::String& nom, const juce::String& plugin, const juce::String& fabricant,
                     const juce::String& categorie);

// A whole preset file.
juce::MemoryBlock ecrireFichier(const juce::String& classe, const juce::MemoryBlock& composant,
                                const juce::String& info);

struct Contenu
{
    juce::String classe;
    juce::MemoryBlock composant;
    juce::String info; // the meta information's XML, empty without it
};

// The class ID, the component's state and the meta information of a preset
// file; nothing when the
// bytes are not a whole preset file with a component's state (cut short,
// another kind of file).
std::optional<Contenu> lireFichier(const juce::MemoryBlock& fichier);

} // namespace sorvelin::vst3
