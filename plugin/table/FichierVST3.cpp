/*
 * Builds and parses preset files as byte blocks in memory. For writing, code packs four letters
 * into a number, classe joins two such numbers into the 32-digit class ID, infoXml makes the
 * metadata, and ecrireFichier lays the whole out. lireFichier takes the same layout apart,
 * checking each offset against the block's size before following it. Both directions rest on the
 * size constants below, so the writer and the reader must change together.
 */
#include "plugin/table/FichierVST3.h"

namespace sorvelin::vst3
{

namespace
{
constexpr int tailleClasse = 32;
// 48 bytes: the tag at 0, the version at 4, the class ID at 8, the list's offset at 40. Chunk data
// starts right after.
constexpr int tailleEntete = 4 + 4 + tailleClasse + 8;
constexpr int tailleEntree = 4 + 8 + 8;

// Pads to eight digits, so 0xAB gives "000000AB"; classe needs this to reach 32 characters.
juce::String hex8(juce::uint32 v)
{
    return juce::String::toHexString((juce::int64) v).paddedLeft('0', 8).toUpperCase();
}

struct Morceau
{
    const char* id;
    juce::MemoryBlock donnees;
};
} // namespace

juce::uint32 code(const char* quatreCaracteres)
{
    juce::uint32 c = 0;
    // The first character takes the top byte: "Qndl" gives 0x516E646C. The unsigned char cast
    // keeps a byte above 127 from sign-extending over the others.
    for (int i = 0; i < 4 && quatreCaracteres[i] != '\0'; ++i)
        c |= (juce::uint32)(unsigned char) quatreCaracteres[i] << (8 * (3 - i));
    return c;
}

juce::String classe(juce::uint32 codeFabricant, juce::uint32 codePlugin)
{
    // The wrapper's processor class ID: two constants of the framework's,
    // then the two codes, each written most significant byte first.
    return hex8(0xABCDEF01) + hex8(0x9182FAEB) + hex8(codeFabricant) + hex8(codePlugin);
}

juce::String infoXml(const juce::String& nom, const juce::String& plugin, const juce::String& fabricant,
                     const juce::String& categorie)
{
    juce::XmlElement meta("MetaInfo");
    const auto attribut = [&meta](const char* id, const juce::String& valeur)
    {
        auto* a = meta.createNewChildElement("Attribute");
        a->setAttribute("id", id);
        a->setAttribute("value", valeur);
        a->setAttribute("type", "string");
        a->setAttribute("flags", "writeProtected");
    };
    attribut("MediaType", "VstPreset");
    attribut("PlugInName", plugin);
    attribut("PlugInVendor", fabricant);
    attribut("PlugInCategory", categorie);
    attribut("Name", nom);
    juce::XmlElement::TextFormat format;
    format.customEncoding = "utf-8";
    return meta.toString(format);
}

juce::MemoryBlock ecrireFichier(const juce::String& classe, const juce::MemoryBlock& composant,
                                const juce::String& info)
{
    // 32 bytes are copied below whatever the text's length, so the caller must pass a full ID.
    jassert(classe.length() == tailleClasse);
    const Morceau morceaux[] = {{"Comp", composant},
                                {"Info", juce::MemoryBlock(info.toRawUTF8(), info.getNumBytesAsUTF8())}};

    juce::MemoryOutputStream flux;
    flux.write("VST3", 4);
    flux.writeInt(1);
    flux.write(classe.toRawUTF8(), tailleClasse);
    // The header holds the list's offset, so it is summed before any data is written: 100 bytes of
    // state and 300 of XML give 48 + 400 = 448.
    juce::int64 liste = tailleEntete;
    for (const auto& m : morceaux)
        liste += (juce::int64) m.donnees.getSize();
    flux.writeInt64(liste);

    for (const auto& m : morceaux)
        flux.write(m.donnees.getData(), m.donnees.getSize());

    flux.write("List", 4);
    flux.writeInt((int) std::size(morceaux));
    // Retraces the offsets in the order the data was written: with those sizes, "Comp" at 48 and
    // "Info" at 148.
    juce::int64 position = tailleEntete;
    for (const auto& m : morceaux)
    {
        flux.write(m.id, 4);
        flux.writeInt64(position);
        flux.writeInt64((juce::int64) m.donnees.getSize());
        position += (juce::int64) m.donnees.getSize();
    }
    return flux.getMemoryBlock();
}

std::optional<Contenu> lireFichier(const juce::MemoryBlock& fichier)
{
    const auto taille = (juce::int64) fichier.getSize();
    const auto* octets = static_cast<const char*>(fichier.getData());
    if (taille < tailleEntete || std::memcmp(octets, "VST3", 4) != 0)
        return std::nullopt;

    const auto liste = (juce::int64) juce::ByteOrder::littleEndianInt64(octets + 40);
    // Eight bytes must remain for the tag and the count.
    if (liste < tailleEntete || liste > taille - 8 || std::memcmp(octets + liste, "List", 4) != 0)
        return std::nullopt;
    const auto nombre = (juce::int64)(juce::int32) juce::ByteOrder::littleEndianInt(octets + liste + 4);
    // Dividing the room left, rather than multiplying the count, bounds every entry read below.
    if (nombre <= 0 || nombre > (taille - liste - 8) / tailleEntree)
        return std::nullopt;

    Contenu c;
    bool composant = false;
    for (juce::int64 i = 0; i < nombre; ++i)
    {
        const char* e = octets + liste + 8 + i * tailleEntree;
        const bool estComposant = std::memcmp(e, "Comp", 4) == 0;
        // Other chunks are skipped before their offsets are looked at; if an id repeats, the last
        // one wins.
        if (!estComposant && std::memcmp(e, "Info", 4) != 0)
            continue;
        const auto debut = (juce::int64) juce::ByteOrder::littleEndianInt64(e + 4);
        const auto longueur = (juce::int64) juce::ByteOrder::littleEndianInt64(e + 12);
        // Compared by subtraction because debut + longueur could overflow. A start beyond the list
        // makes the right side negative, so it is refused too.
        if (debut < tailleEntete || longueur < 0 || longueur > liste - debut)
            return std::nullopt;
        if (estComposant)
        {
            c.composant = juce::MemoryBlock(octets + debut, (size_t) longueur);
            composant = true;
        }
        else
            c.info = juce::String::fromUTF8(octets + debut, (int) longueur);
    }
    // A missing "Info" is accepted, and so is a "Comp" of zero length; only a missing "Comp" entry
    // fails.
    if (!composant)
        return std::nullopt;
    c.classe = juce::String::fromUTF8(octets + 8, tailleClasse);
    return c;
}

} // namespace sorvelin::vst3
