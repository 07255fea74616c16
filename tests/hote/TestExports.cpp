#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <set>
#include <string>

// A plug-in binary lives in the host's process beside other plug-ins and
// the host's own libraries: anything it exports beyond its format's entry
// points can be bound by them, or bind theirs to ours.

namespace
{
// The defined symbols of a shared object's dynamic symbol table.
std::set<std::string> exportes(const juce::File& objet)
{
    juce::ChildProcess nm;
    const juce::StringArray commande{"nm", "-D", "--defined-only", "--format=posix", objet.getFullPathName()};
    if (!nm.start(commande))
    {
        ADD_FAILURE() << "nm introuvable";
        return {};
    }
    const auto sortie = nm.readAllProcessOutput();
    EXPECT_EQ(nm.getExitCode(), 0u) << sortie;

    std::set<std::string> noms;
    for (const auto& ligne : juce::StringArray::fromLines(sortie))
        if (ligne.isNotEmpty())
            noms.insert(ligne.upToFirstOccurrenceOf(" ", false, false).toStdString());
    return noms;
}

juce::File seulObjetPartage(const char* bundle)
{
    const auto objets = juce::File(bundle).findChildFiles(juce::File::findFiles, true, "*.so");
    EXPECT_EQ(objets.size(), 1) << bundle;
    return objets.isEmpty() ? juce::File() : objets.getFirst();
}

std::string liste(const std::set<std::string>& noms)
{
    std::string texte;
    for (const auto& n : noms)
        texte += "\n  " + n;
    return texte;
}
} // namespace

TEST(Exports, chaqueFormatNExporteQueSesPointsDEntree)
{
    struct Cas
    {
        const char* bundle;
        std::set<std::string> attendus;
    };
    const Cas cas[] = {
        {SORVELIN_VST3, {"GetPluginFactory", "ModuleEntry", "ModuleExit"}},
        {SORVELIN_LV2, {"lv2_descriptor", "lv2ui_descriptor"}},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.bundle);
        const auto objet = seulObjetPartage(c.bundle);
        const auto noms = exportes(objet);
        EXPECT_EQ(noms, c.attendus) << "exportés :" << liste(noms);
    }
}
