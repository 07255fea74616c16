#include "plugin/table/Prereglages.h"

#include "quendal/Texte.h"

namespace sorvelin
{

namespace
{
ValeursPrereglage defauts()
{
    ValeursPrereglage v{};
    for (size_t i = 0; i < parametresPrereglage.size(); ++i)
        v[i] = description(parametresPrereglage[i]).defaut;
    return v;
}

// The starting points are what the Auto chooses on typical takes of each
// kind, named as such tracks are (scripts/prereglages-auto.sh: the median of
// its choices over four takes, the zone edges on their steps); "equilibre"
// and "brillance", which the Auto leaves alone, keep their defaults.
// clang-format off
//                                    resonances equilibre brillance retrait mode profondeur bas  haut
const std::array<Prereglage, nombrePrereglages> table{{
    {"defaut", "Réglages par défaut", defauts()},
    {"voix-parlee", "Voix parlée",               {60, 60, 0, 0, 0,  78, 120, 16000}},
    {"voix-chantee", "Voix chantée",             {60, 60, 0, 0, 0,  70, 230, 13750}},
    {"podcast", "Podcast / voix off",            {60, 60, 0, 0, 0,  80, 100, 16000}},
    {"guitare-acoustique", "Guitare acoustique", {50, 60, 0, 0, 1, 100, 150, 10300}},
    {"vent", "Instrument à vent",                {60, 60, 0, 0, 1, 145, 510, 18000}},
    {"cordes", "Cordes",                         {50, 60, 0, 0, 1, 100, 340, 14500}},
}};
// clang-format on
} // namespace

const std::array<Prereglage, nombrePrereglages>& tablePrereglages()
{
    return table;
}

juce::MemoryBlock etatPrereglage(const Prereglage& p)
{
    juce::XmlElement racine("SORVELIN");
    racine.setAttribute(marquePrereglage, p.id);
    for (size_t i = 0; i < parametresPrereglage.size(); ++i)
    {
        auto* e = racine.createNewChildElement("PARAM");
        e->setAttribute("id", id(parametresPrereglage[i]));
        e->setAttribute("value", (double) p.valeurs[i]);
    }

    // As the framework's copyXmlToBinary writes a state.
    juce::MemoryBlock blob;
    {
        juce::MemoryOutputStream flux(blob, false);
        flux.writeInt(0x21324356);
        flux.writeInt(0);
        racine.writeTo(flux, juce::XmlElement::TextFormat().singleLine());
        flux.writeByte(0);
    }
    // Then the text's length, little-endian.
    const auto longueur = (juce::uint32) blob.getSize() - 9;
    auto* octets = static_cast<juce::uint8*>(blob.getData());
    for (int k = 0; k < 4; ++k)
        octets[4 + k] = (juce::uint8)(longueur >> (8 * k));
    return blob;
}

juce::String nomDeFichier(const Prereglage& p)
{
    auto nom = quendal::fr(p.nom);
    for (const char* c : {"/", "\\", ":", "*", "?", "\"", "<", ">", "|"})
        nom = nom.replace(c, "-");
    return nom.trim();
}

} // namespace sorvelin
