#include "aides/Etat.h"
#include "aides/Hote.h"
#include "plugin/table/FichierVST3.h"
#include "plugin/table/Prereglages.h"
#include "quendal/Texte.h"

#include <gtest/gtest.h>

namespace
{
std::unique_ptr<juce::AudioPluginInstance> chargerVST3(aides::Hote& hote)
{
    const auto types = hote.decrire(SORVELIN_VST3, "VST3");
    if (types.size() != 1)
        return {};
    juce::String erreur;
    auto p = hote.charger(*types[0], 48000, 512, erreur);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a pointer. Callers stop on null themselves.
    EXPECT_NE(p, nullptr) << erreur;
    return p;
}

// The VST3 host keeps the component's bytes in base64 under "IComponent";
// they begin with the plug-in's own blob, followed by the wrapper's data.
struct EtatVST3
{
    std::unique_ptr<juce::XmlElement> tete;
    juce::MemoryBlock composant;

    explicit EtatVST3(const juce::MemoryBlock& etatHote)
        : tete(juce::AudioProcessor::getXmlFromBinary(etatHote.getData(), (int) etatHote.getSize()))
    {
        if (auto* e = tete != nullptr ? tete->getChildByName("IComponent") : nullptr)
            composant.fromBase64Encoding(e->getAllSubText());
    }

    size_t tailleBlob() const
    {
        if (composant.getSize() < 8)
            return 0;
        // Four bytes of magic, four of length and a final zero surround the text: a declared
        // length of 100 gives 109 bytes, with the zero at index 108.
        return 9 + juce::ByteOrder::littleEndianInt(static_cast<const char*>(composant.getData()) + 4);
    }

    std::unique_ptr<juce::XmlElement> xml() const
    {
        return juce::AudioProcessor::getXmlFromBinary(composant.getData(), (int) tailleBlob());
    }

    // The same host state with the plug-in's XML replaced.
    juce::MemoryBlock avec(const juce::XmlElement& nouveau) const
    {
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary(nouveau, blob);
        // The wrapper's data must follow the new blob unchanged. With 300 component bytes and a
        // blob of 120, the last 180 are carried over, whatever the new XML's length.
        blob.append(static_cast<const char*>(composant.getData()) + tailleBlob(), composant.getSize() - tailleBlob());
        juce::XmlElement copie(*tete);
        // The base64 is itself a text child; left in place, it would be read back joined to the
        // new text.
        copie.getChildByName("IComponent")->deleteAllChildElements();
        copie.getChildByName("IComponent")->addTextElement(blob.toBase64Encoding());
        juce::MemoryBlock resultat;
        juce::AudioProcessor::copyXmlToBinary(copie, resultat);
        return resultat;
    }
};

using aides::sauver;
} // namespace

TEST(HoteEtat, sauverPuisRestaurerParLeVST3)
{
    aides::Hote hote;
    auto source = chargerVST3(hote);
    ASSERT_NE(source, nullptr);

    const auto parametres = source->getParameters();
    ASSERT_GE(parametres.size(), 9); // and the host's bypass after them
    const float valeurs[] = {0.25f, 0.8f, 0.1f, 1.0f, 1.0f, 0.6f, 0.3f, 0.7f, 1.0f};
    for (int i = 0; i < 9; ++i)
        parametres[i]->setValueNotifyingHost(valeurs[i]);

    // The memories are set in the plug-in's own blob, as a later session of
    // the editor would have left them.
    const EtatVST3 premier(sauver(*source));
    ASSERT_GT(premier.tailleBlob(), 9u);
    EXPECT_EQ(juce::String(static_cast<const char*>(premier.composant.getData()), 4), "VC2!");
    EXPECT_EQ(static_cast<const char*>(premier.composant.getData())[premier.tailleBlob() - 1], 0);
    auto xml = premier.xml();
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "SORVELIN");
    xml->setAttribute("ab", 1);
    xml->setAttribute("abA", "resonances=0.100000;equilibre=0.200000;brillance=0.300000;profondeur=0.400000;"
                             "bas=0.500000;haut=0.600000;mode=0.000000");
    xml->setAttribute("abB", "resonances=0.900000");
    const auto modifie = premier.avec(*xml);
    source->setStateInformation(modifie.getData(), (int) modifie.getSize());

    const auto sauve = sauver(*source);
    const EtatVST3 etatSource(sauve);
    auto xmlSource = etatSource.xml();
    ASSERT_NE(xmlSource, nullptr);
    EXPECT_EQ(xmlSource->getStringAttribute("ab"), "1");
    EXPECT_EQ(xmlSource->getStringAttribute("abB"), "resonances=0.900000");

    auto cible = chargerVST3(hote);
    ASSERT_NE(cible, nullptr);
    cible->setStateInformation(sauve.getData(), (int) sauve.getSize());
    const auto parametresCible = cible->getParameters();
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(parametresCible[i]->getValue(), parametres[i]->getValue(), 1e-6) << i;
    EXPECT_EQ(parametresCible[8]->getCurrentValueAsText(), quendal::fr("Gauche / droite"));

    auto xmlCible = EtatVST3(sauver(*cible)).xml();
    ASSERT_NE(xmlCible, nullptr);
    EXPECT_TRUE(xmlCible->isEquivalentTo(xmlSource.get(), false)) << xmlCible->toString().toStdString() << "\n"
                                                                  << xmlSource->toString().toStdString();
}

// A project saved by the first release: eight parameters, no "stereo". It
// comes back linked, whatever the instance held; the others as saved.
TEST(HoteEtat, etatDeLaPremiereVersionParLeVST3)
{
    aides::Hote hote;
    auto p = chargerVST3(hote);
    ASSERT_NE(p, nullptr);
    const auto parametres = p->getParameters();
    ASSERT_GE(parametres.size(), 9); // and the host's bypass after them
    parametres[0]->setValueNotifyingHost(0.3f);
    const EtatVST3 etat(sauver(*p));
    auto xml = etat.xml();
    ASSERT_NE(xml, nullptr);
    xml->removeChildElement(xml->getChildByAttribute("id", "stereo"), true);
    ASSERT_EQ(xml->getNumChildElements(), 8);

    parametres[0]->setValueNotifyingHost(0.9f);
    parametres[8]->setValueNotifyingHost(0.5f);
    const auto ancien = etat.avec(*xml);
    p->setStateInformation(ancien.getData(), (int) ancien.getSize());
    EXPECT_NEAR(parametres[0]->getValue(), 0.3f, 1e-6);
    EXPECT_EQ(parametres[8]->getCurrentValueAsText(), quendal::fr("Liée"));
}

TEST(HoteEtat, blobsInvalidesParLeVST3)
{
    aides::Hote hote;
    auto p = chargerVST3(hote);
    ASSERT_NE(p, nullptr);
    p->getParameters()[0]->setValueNotifyingHost(0.3f);
    const auto avant = sauver(*p);
    const EtatVST3 etat(avant);

    juce::XmlElement autre("AUTRE");
    juce::XmlElement profond("SORVELIN");
    // Each new child becomes the parent of the next, which gives 5000 nested levels under a root
    // whose name is the right one.
    auto* e = &profond;
    for (int i = 0; i < 5000; ++i)
        e = e->createNewChildElement("a");

    for (const auto* xml : {&autre, &profond})
    {
        const auto blob = etat.avec(*xml);
        p->setStateInformation(blob.getData(), (int) blob.getSize());
        EXPECT_EQ(EtatVST3(sauver(*p)).composant, etat.composant) << xml->getTagName();
    }
}

namespace
{
juce::File fichierPrereglage(const sorvelin::Prereglage& p)
{
    return juce::File(SORVELIN_VST3_PREREGLAGES).getChildFile(sorvelin::nomDeFichier(p) + ".vstpreset");
}

// What a VST3 host does with preset files, through the framework's hosting
// classes: loads one into the instance (false when it refuses it), or saves
// the instance's state as one.
bool chargerFichier(juce::AudioPluginInstance& p, const juce::MemoryBlock& fichier)
{
    struct Visiteur : juce::ExtensionsVisitor
    {
        explicit Visiteur(const juce::MemoryBlock& f) : fichier(f) {}
        void visitVST3Client(const VST3Client& client) override { pris = client.setPreset(fichier); }
        const juce::MemoryBlock& fichier;
        bool pris = false;
    } visiteur(fichier);
    p.getExtensions(visiteur);
    return visiteur.pris;
}

juce::MemoryBlock fichierDeLHote(juce::AudioPluginInstance& p)
{
    struct Visiteur : juce::ExtensionsVisitor
    {
        void visitVST3Client(const VST3Client& client) override { fichier = client.getPreset(); }
        juce::MemoryBlock fichier;
    } visiteur;
    p.getExtensions(visiteur);
    return visiteur.fichier;
}

juce::MemoryBlock lire(const juce::File& f)
{
    juce::MemoryBlock b;
    EXPECT_TRUE(f.loadFileAsData(b)) << f.getFullPathName();
    return b;
}

// An instance whose parameters are far from every preset, with both memories
// filled and B active, as a session would have left it; its plug-in blob.
juce::MemoryBlock personnaliser(juce::AudioPluginInstance& p)
{
    const auto parametres = p.getParameters();
    for (int i = 0; i < 8; ++i)
        parametres[i]->setValueNotifyingHost(i == 3 ? 1.0f : 0.93f);
    const EtatVST3 etat(sauver(p));
    auto xml = etat.xml();
    xml->setAttribute("ab", 1);
    xml->setAttribute("abA", "resonances=0.100000;equilibre=0.200000;brillance=0.300000;profondeur=0.400000;"
                             "bas=0.500000;haut=0.600000;mode=0.000000");
    xml->setAttribute("abB", "resonances=0.900000");
    const auto modifie = etat.avec(*xml);
    p.setStateInformation(modifie.getData(), (int) modifie.getSize());
    return EtatVST3(sauver(p)).composant;
}
} // namespace

// Each factory preset file, loaded as a host loads a ".vstpreset" into an
// instance: the parameters take its values, the memories and the active one
// stay, and what the instance saves next is an ordinary state.
TEST(HotePrereglages, fichiersAppliquesParLeVST3)
{
    aides::Hote hote;
    for (const auto& pr : sorvelin::tablePrereglages())
    {
        SCOPED_TRACE(pr.id);
        auto p = chargerVST3(hote);
        ASSERT_NE(p, nullptr);
        const auto avant = personnaliser(*p);
        ASSERT_TRUE(chargerFichier(*p, lire(fichierPrereglage(pr))));

        const auto parametres = p->getParameters();
        for (size_t i = 0; i < sorvelin::parametresPrereglage.size(); ++i)
        {
            const auto& d = sorvelin::description(sorvelin::parametresPrereglage[i]);
            EXPECT_NEAR(parametres[(int) d.quoi]->getValue(), sorvelin::plage(d).convertTo0to1(pr.valeurs[i]), 1e-6)
                << d.id;
        }
        const auto apres = EtatVST3(sauver(*p)).xml();
        ASSERT_NE(apres, nullptr);
        const auto xmlAvant = juce::AudioProcessor::getXmlFromBinary(avant.getData(), (int) avant.getSize());
        for (const char* propriete : {"ab", "abA", "abB"})
            EXPECT_EQ(apres->getStringAttribute(propriete), xmlAvant->getStringAttribute(propriete)) << propriete;
        EXPECT_FALSE(apres->hasAttribute(sorvelin::marquePrereglage));
    }
}

// The files carry the class ID of the built plug-in's processor (the one a
// host writes in a preset file it saves from an instance) and the preset's
// name.
TEST(HotePrereglages, classeDuPluginConstruit)
{
    aides::Hote hote;
    auto p = chargerVST3(hote);
    ASSERT_NE(p, nullptr);
    const auto fichier = fichierDeLHote(*p);
    ASSERT_GE(fichier.getSize(), 40u);
    const juce::String classeHote(static_cast<const char*>(fichier.getData()) + 8, 32);
    for (const auto& pr : sorvelin::tablePrereglages())
    {
        SCOPED_TRACE(pr.id);
        const auto nos = lire(fichierPrereglage(pr));
        ASSERT_GE(nos.getSize(), 40u);
        EXPECT_EQ(juce::String(static_cast<const char*>(nos.getData()) + 8, 32), classeHote);

        // Its meta information names the preset.
        const auto contenu = sorvelin::vst3::lireFichier(nos);
        ASSERT_TRUE(contenu.has_value());
        const auto info = juce::parseXML(contenu->info);
        ASSERT_NE(info, nullptr);
        juce::String nom;
        for (const auto* a : info->getChildWithTagNameIterator("Attribute"))
            if (a->getStringAttribute("id") == "Name")
                nom = a->getStringAttribute("value");
        EXPECT_EQ(nom, quendal::fr(pr.nom));
    }
}

// A preset file cut short, one whose component state is cut short, one of
// another plug-in and one whose state is another plug-in's: the instance's
// whole state stays as it was.
TEST(HotePrereglages, fichiersRefusesParLeVST3)
{
    aides::Hote hote;
    auto p = chargerVST3(hote);
    ASSERT_NE(p, nullptr);
    const auto avant = personnaliser(*p);

    const auto& pr = sorvelin::tablePrereglages()[1];
    const auto bon = lire(fichierPrereglage(pr));
    const auto vst3 = sorvelin::vst3::lireFichier(bon);
    ASSERT_TRUE(vst3.has_value());
    const auto info = sorvelin::vst3::infoXml("Voix parlée", "Sorvelin", "Quendal", "Fx|EQ");
    const auto coupe = [](const juce::MemoryBlock& b, size_t n) { return juce::MemoryBlock(b.getData(), n); };

    juce::MemoryBlock autre;
    juce::AudioProcessor::copyXmlToBinary(juce::XmlElement("AUTRE"), autre);
    const struct
    {
        const char* cas;
        juce::MemoryBlock fichier;
    } refuses[] = {
        {"coupé dans l'état", coupe(bon, 120)},
        {"coupé dans la liste", coupe(bon, bon.getSize() - 30)},
        {"état coupé", sorvelin::vst3::ecrireFichier(vst3->classe, coupe(vst3->composant, 200), info)},
        {"autre plug-in", sorvelin::vst3::ecrireFichier("0123456789ABCDEF0123456789ABCDEF", vst3->composant, info)},
        {"état d'un autre plug-in", sorvelin::vst3::ecrireFichier(vst3->classe, autre, info)},
    };
    for (const auto& r : refuses)
    {
        SCOPED_TRACE(r.cas);
        chargerFichier(*p, r.fichier);
        EXPECT_EQ(EtatVST3(sauver(*p)).composant, avant);
    }
}
