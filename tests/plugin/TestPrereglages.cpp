#include "aides/Etat.h"
#include "aides/Gestes.h"
#include "aides/Processeur.h"
#include "plugin/autonome/MenuPrereglages.h"
#include "plugin/table/FichierVST3.h"
#include "plugin/table/Prereglages.h"
#include "quendal/Texte.h"

#include <gtest/gtest.h>

namespace
{
using aides::brut;
using aides::regler;
using aides::sauver;
using aides::valeurs;

bool restaurer(SorvelinProcessor& p, const juce::MemoryBlock& b)
{
    return p.restaurerEtat(b.getData(), (int) b.getSize());
}

juce::MemoryBlock blob(const juce::String& xml)
{
    juce::MemoryBlock b;
    juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(xml), b);
    return b;
}

// Nothing at a preset's value, both memories filled, B active, the removed
// part heard.
void personnaliser(SorvelinProcessor& p)
{
    regler(p, "resonances", 33);
    regler(p, "profondeur", 180);
    p.choisirAB(1);
    regler(p, "equilibre", 12);
    regler(p, "brillance", 45);
    regler(p, "bas", 250);
    regler(p, "haut", 7500);
    p.choisirAB(0);
    p.choisirAB(1);
    regler(p, "retrait", 1);
}

juce::String memoires(SorvelinProcessor& p)
{
    const auto& e = p.parametres.state;
    return e.getProperty("ab").toString() + "|" + e.getProperty("abA").toString() + "|" +
           e.getProperty("abB").toString();
}

// The plain values a processor holds after the preset, from `avant`.
std::map<std::string, float> avec(std::map<std::string, float> avant, const sorvelin::Prereglage& pr)
{
    for (size_t i = 0; i < sorvelin::parametresPrereglage.size(); ++i)
        avant[sorvelin::id(sorvelin::parametresPrereglage[i])] = pr.valeurs[i];
    return avant;
}

std::vector<std::string> gestesDuPrereglage()
{
    std::vector<std::string> attendu;
    for (const auto quoi : sorvelin::parametresPrereglage)
        for (const auto& e : aides::Gestes::unParParametre({(int) quoi}))
            attendu.push_back(e);
    return attendu;
}
} // namespace

// Each starting point given as a state: its values, one host gesture each;
// the memories, the active one and the single program stay.
TEST(Prereglages, etatAppliqueEnGestesSansToucherAuxMemoires)
{
    for (const auto& pr : sorvelin::tablePrereglages())
    {
        SCOPED_TRACE(pr.id);
        SorvelinProcessor p;
        personnaliser(p);
        const auto memoiresAvant = memoires(p);
        const auto attendues = avec(valeurs(p), pr);
        aides::Gestes gestes(p);

        EXPECT_TRUE(restaurer(p, sorvelin::etatPrereglage(pr)));
        EXPECT_EQ(valeurs(p), attendues);
        EXPECT_EQ(gestes.evenements, gestesDuPrereglage());
        EXPECT_EQ(memoires(p), memoiresAvant);
        EXPECT_FALSE(p.parametres.state.hasProperty(sorvelin::marquePrereglage));
        EXPECT_EQ(p.getNumPrograms(), 1);
    }
}

// A preset sets the parameters it names and no other; one this version does
// not have is skipped.
TEST(Prereglages, seulesSesValeurs)
{
    SorvelinProcessor p;
    personnaliser(p);
    auto attendues = valeurs(p);
    attendues["bas"] = 400;
    EXPECT_TRUE(restaurer(p, blob(R"(<SORVELIN prereglage="essai"><PARAM id="futur" value="2"/>)"
                                  R"(<PARAM id="bas" value="400"/></SORVELIN>)")));
    EXPECT_EQ(valeurs(p), attendues);
}

// A preset's state cut short, with a value that is not a number or with no
// value this plug-in knows changes nothing and says so.
TEST(Prereglages, etatsRefusesSansRienChanger)
{
    SorvelinProcessor p;
    personnaliser(p);
    const auto avant = sauver(p);
    const auto bon = sorvelin::etatPrereglage(sorvelin::tablePrereglages()[2]);
    aides::Gestes gestes(p);

    std::vector<juce::MemoryBlock> refuses;
    for (const size_t n : {(size_t) 0, (size_t) 8, (size_t) 60, bon.getSize() / 2, bon.getSize() - 12})
        refuses.emplace_back(bon.getData(), n);
    refuses.push_back(blob(R"(<SORVELIN prereglage="x"><PARAM id="bas" value="400"/>)"
                           R"(<PARAM id="haut" value="beaucoup"/></SORVELIN>)"));
    refuses.push_back(blob(R"(<SORVELIN prereglage="x"><PARAM id="bas"/></SORVELIN>)"));
    refuses.push_back(blob(R"(<SORVELIN prereglage="x"><PARAM id="autre" value="1"/></SORVELIN>)"));
    refuses.push_back(blob(R"(<AUTRE prereglage="x"><PARAM id="bas" value="400"/></AUTRE>)"));
    for (size_t i = 0; i < refuses.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FALSE(restaurer(p, refuses[i]));
        EXPECT_EQ(sauver(p), avant);
    }
    EXPECT_TRUE(gestes.evenements.empty());
}

// The application's "Préréglages" menu lists the table's starting points
// under their names; choosing one applies it as a preset.
TEST(MenuPrereglages, listeEtApplique)
{
    const auto menu = sorvelin::menuPrereglages();
    juce::StringArray noms, attendus;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        noms.add(it.getItem().text + "=" + juce::String(it.getItem().itemID));
    for (size_t i = 0; i < sorvelin::tablePrereglages().size(); ++i)
        attendus.add(quendal::fr(sorvelin::tablePrereglages()[i].nom) + "=" + juce::String(i + 1));
    EXPECT_EQ(noms, attendus);

    SorvelinProcessor p;
    personnaliser(p);
    const auto memoiresAvant = memoires(p);
    const auto& pr = sorvelin::tablePrereglages()[4];
    const auto attendues = avec(valeurs(p), pr);
    EXPECT_FALSE(sorvelin::choisirPrereglage(p, 0));
    EXPECT_TRUE(sorvelin::choisirPrereglage(p, 5));
    EXPECT_EQ(valeurs(p), attendues);
    EXPECT_EQ(memoires(p), memoiresAvant);
}

// Opening a file in the application: a saved state or one of this plug-in's
// VST3 preset files is taken; anything else is refused with a French
// sentence, and nothing changes.
TEST(MenuPrereglages, ouvrirUnFichier)
{
    SorvelinProcessor source;
    personnaliser(source);
    const auto sauve = sauver(source);

    const auto& pr = sorvelin::tablePrereglages()[1];
    const auto classe = sorvelin::vst3::classe(JucePlugin_ManufacturerCode, JucePlugin_PluginCode);
    const auto info = sorvelin::vst3::infoXml("x", "Sorvelin", "Quendal", "Fx|EQ");
    const auto fichier = sorvelin::vst3::ecrireFichier(classe, sorvelin::etatPrereglage(pr), info);

    SorvelinProcessor p;
    EXPECT_EQ(sorvelin::ouvrirReglage(p, sauve), "");
    EXPECT_EQ(sauver(p), sauve);
    const auto attendues = avec(valeurs(p), pr);
    EXPECT_EQ(sorvelin::ouvrirReglage(p, fichier), "");
    EXPECT_EQ(valeurs(p), attendues);
    EXPECT_EQ(memoires(p), memoires(source));

    const auto avant = sauver(p);
    const struct
    {
        juce::MemoryBlock contenu;
        const char* message;
    } refuses[] = {
        {juce::MemoryBlock(fichier.getData(), fichier.getSize() - 30),
         "Ce préréglage VST3 est incomplet ou abîmé : rien n'a changé."},
        {sorvelin::vst3::ecrireFichier("0123456789ABCDEF0123456789ABCDEF", sorvelin::etatPrereglage(pr), info),
         "Ce préréglage VST3 est celui d'un autre greffon : rien n'a changé."},
        {sorvelin::vst3::ecrireFichier(classe, juce::MemoryBlock(sauve.getData(), 40), info),
         "Ce fichier n'est pas un réglage de Sorvelin, ou il est abîmé : rien n'a changé."},
        {juce::MemoryBlock(sauve.getData(), sauve.getSize() / 2),
         "Ce fichier n'est pas un réglage de Sorvelin, ou il est abîmé : rien n'a changé."},
        {juce::MemoryBlock("RIFF....WAVEfmt ", 16),
         "Ce fichier n'est pas un réglage de Sorvelin, ou il est abîmé : rien n'a changé."},
    };
    for (const auto& r : refuses)
    {
        SCOPED_TRACE(r.message);
        EXPECT_EQ(sorvelin::ouvrirReglage(p, r.contenu), quendal::fr(r.message));
        EXPECT_EQ(sauver(p), avant);
    }
}
