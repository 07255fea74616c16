#include "aides/Hote.h"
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
        blob.append(static_cast<const char*>(composant.getData()) + tailleBlob(), composant.getSize() - tailleBlob());
        juce::XmlElement copie(*tete);
        copie.getChildByName("IComponent")->deleteAllChildElements();
        copie.getChildByName("IComponent")->addTextElement(blob.toBase64Encoding());
        juce::MemoryBlock resultat;
        juce::AudioProcessor::copyXmlToBinary(copie, resultat);
        return resultat;
    }
};

juce::MemoryBlock sauver(juce::AudioPluginInstance& p)
{
    juce::MemoryBlock b;
    p.getStateInformation(b);
    return b;
}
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
