#include "aides/Attente.h"
#include "aides/Hote.h"
#include "quendal/Texte.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct Format
{
    const char* nom;
    const char* chemin;
    const char* uri;
};

void PrintTo(const Format& f, std::ostream* flux)
{
    *flux << f.nom;
}

// LV2 fixes its ports at stereo, so only VST3 can offer the mono layout.
bool accepteLeMono(const Format& f)
{
    return juce::String(f.nom) == "VST3";
}

const Format formats[] = {{"VST3", SORVELIN_VST3, ""}, {"LV2", SORVELIN_LV2, SORVELIN_LV2_URI}};

// The plug-in's own parameters, without the bypass that formats add.
juce::Array<juce::AudioProcessorParameter*> parametresDuPlugin(juce::AudioPluginInstance& p)
{
    juce::Array<juce::AudioProcessorParameter*> liste;
    for (auto* param : p.getParameters())
        if (param != p.getBypassParameter())
            liste.add(param);
    return liste;
}

juce::AudioProcessor::BusesLayout disposition(const juce::AudioChannelSet& entree, const juce::AudioChannelSet& sortie)
{
    juce::AudioProcessor::BusesLayout l;
    l.inputBuses.add(entree);
    l.outputBuses.add(sortie);
    return l;
}

class HoteTest : public ::testing::TestWithParam<Format>
{
  protected:
    std::unique_ptr<juce::AudioPluginInstance> charger(double frequence, int tailleBloc = 512)
    {
        const auto types = hote.decrire(GetParam().chemin, GetParam().nom, GetParam().uri);
        if (types.size() != 1)
        {
            ADD_FAILURE() << GetParam().nom << " : " << types.size() << " type(s) dans " << GetParam().chemin;
            return {};
        }
        juce::String erreur;
        auto instance = hote.charger(*types[0], frequence, tailleBloc, erreur);
        EXPECT_NE(instance, nullptr) << erreur;
        return instance;
    }

    // Plays one block of noise so that every format reports its latency.
    static void jouer(juce::AudioPluginInstance& p, int taille, juce::Random& hasard)
    {
        juce::AudioBuffer<float> b(std::max(p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), taille);
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int s = 0; s < taille; ++s)
                b.setSample(c, s, (hasard.nextFloat() * 2.0f - 1.0f) * 0.5f);
        juce::MidiBuffer midi;
        p.processBlock(b, midi);
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int s = 0; s < taille; ++s)
                ASSERT_TRUE(std::isfinite(b.getSample(c, s))) << "canal " << c << " échantillon " << s;
    }

    aides::Hote hote;
};
} // namespace

TEST_P(HoteTest, trouveLePlugin)
{
    const auto types = hote.decrire(GetParam().chemin, GetParam().nom, GetParam().uri);
    ASSERT_EQ(types.size(), 1);
    EXPECT_EQ(types[0]->name, "Sorvelin");
    EXPECT_EQ(types[0]->manufacturerName, "Quendal");
    if (juce::String(GetParam().nom) == "VST3") // LV2 descriptions carry no version
    {
        EXPECT_EQ(types[0]->version, SORVELIN_VERSION);
    }
    EXPECT_FALSE(types[0]->isInstrument);
}

TEST_P(HoteTest, latenceSelonLaFrequence)
{
    // One fresh instance per rate: hosts prepare once per rate change.
    struct Cas
    {
        double frequence;
        int latence;
    };
    for (auto [frequence, latence] : {Cas{44100, 2048}, Cas{48000, 2048}, Cas{96000, 4096}})
    {
        SCOPED_TRACE(frequence);
        auto p = charger(frequence);
        ASSERT_NE(p, nullptr);
        p->prepareToPlay(frequence, 512);
        juce::Random hasard(1);
        jouer(*p, 512, hasard);
        aides::pomper(50); // the format's own events (latency changes among them) reach the host
        EXPECT_EQ(p->getLatencySamples(), latence);
        p->releaseResources();
    }
}

TEST_P(HoteTest, dispositions)
{
    auto p = charger(48000);
    ASSERT_NE(p, nullptr);
    using E = juce::AudioChannelSet;
    EXPECT_TRUE(p->checkBusesLayoutSupported(disposition(E::stereo(), E::stereo())));
    EXPECT_EQ(p->checkBusesLayoutSupported(disposition(E::mono(), E::mono())), accepteLeMono(GetParam()));
    EXPECT_FALSE(p->checkBusesLayoutSupported(disposition(E::mono(), E::stereo())));
    EXPECT_FALSE(p->checkBusesLayoutSupported(disposition(E::create5point1(), E::create5point1())));
}

TEST_P(HoteTest, blocsDeTaillesImpaires)
{
    for (auto canaux : {juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono()})
    {
        SCOPED_TRACE(canaux.getDescription().toStdString());
        if (canaux == juce::AudioChannelSet::mono() && !accepteLeMono(GetParam()))
            continue;
        auto p = charger(44100, 1024);
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(p->setBusesLayout(disposition(canaux, canaux)));
        p->prepareToPlay(44100, 1024);
        juce::Random hasard(3);
        for (int i = 0; i < 300; ++i)
            jouer(*p, 1 + hasard.nextInt(1024), hasard);
        p->releaseResources();
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, HoteTest, ::testing::ValuesIn(formats),
                         [](const auto& cas) { return std::string(cas.param.nom); });

// Names, order and texts go through the VST3: the LV2 host of this
// framework version sorts parameters and mangles non-ASCII names.
TEST(HoteVST3, parametresNomsEtTextes)
{
    aides::Hote hote;
    const auto types = hote.decrire(SORVELIN_VST3, "VST3");
    ASSERT_EQ(types.size(), 1);
    juce::String erreur;
    auto p = hote.charger(*types[0], 48000, 512, erreur);
    ASSERT_NE(p, nullptr) << erreur;

    struct Attendu
    {
        const char* nom;
        const char* texte;
    };
    const Attendu attendus[] = {
        {"Résonances", "60"},
        {"Équilibre", "60"},
        {"Brillance", "0"},
        {"Écouter ce qui est retiré", "Off"},
        {"Onglet", "Voix"},
        {"Profondeur", "100"},
        {"Zone traitée : début", "20 Hz"},
        {"Zone traitée : fin", "20 kHz"},
    };
    const auto parametres = parametresDuPlugin(*p);
    ASSERT_EQ(parametres.size(), 8);
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(parametres[i]->getName(100), quendal::fr(attendus[i].nom));
        EXPECT_EQ(parametres[i]->getCurrentValueAsText(), attendus[i].texte);
    }
    EXPECT_EQ(parametres[5]->getLabel(), "%");
    // "bas" at half its normalised range: the geometric mean, snapped.
    parametres[6]->setValue(0.5f);
    EXPECT_EQ(parametres[6]->getCurrentValueAsText(), "316 Hz");
    parametres[7]->setValue(parametres[7]->getValueForText("2500"));
    EXPECT_EQ(parametres[7]->getCurrentValueAsText(), "2,5 kHz");
}

TEST(HoteLV2, huitParametres)
{
    aides::Hote hote;
    const auto types = hote.decrire(SORVELIN_LV2, "LV2", SORVELIN_LV2_URI);
    ASSERT_EQ(types.size(), 1);
    juce::String erreur;
    auto p = hote.charger(*types[0], 48000, 512, erreur);
    ASSERT_NE(p, nullptr) << erreur;
    EXPECT_EQ(parametresDuPlugin(*p).size(), 8);
}

// What a user types into a zone edge in a host reads back as the edge's own
// text; anything else stays inside the range.
TEST(HoteVST3, bordsDeZoneTapes)
{
    aides::Hote hote;
    const auto types = hote.decrire(SORVELIN_VST3, "VST3");
    ASSERT_EQ(types.size(), 1);
    juce::String erreur;
    auto p = hote.charger(*types[0], 48000, 512, erreur);
    ASSERT_NE(p, nullptr) << erreur;
    const auto parametres = parametresDuPlugin(*p);
    ASSERT_EQ(parametres.size(), 8);
    auto* bas = parametres[6];
    auto* haut = parametres[7];

    struct Cas
    {
        juce::AudioProcessorParameter* bord;
        const char* tape;
        const char* lu;
    };
    const Cas cas[] = {
        {haut, "12 kHz", "12 kHz"},
        {haut, "12,5 kHz", "12,5 kHz"},
        {haut, "12.5 KHZ", "12,5 kHz"},
        {haut, "5,0 kHz", "5,0 kHz"},
        {haut, " 20 kHz ", "20 kHz"},
        {haut, "50 kHz", "20 kHz"},
        {bas, "250 Hz", "250 Hz"},
        {bas, "1,2 kHz", "1,2 kHz"},
        {bas, "800", "800 Hz"},
        {bas, "-5 kHz", "20 Hz"},
        {bas, "", "20 Hz"},
        {bas, "beaucoup", "20 Hz"},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.tape);
        c.bord->setValue(c.bord->getValueForText(quendal::fr(c.tape)));
        EXPECT_EQ(c.bord->getCurrentValueAsText(), quendal::fr(c.lu));
    }
    for (const char* hostile : {"nan", "inf", "-inf kHz", "1e9", "0x1p20", ",", "12 345"})
        for (auto* bord : {bas, haut})
        {
            const float v = bord->getValueForText(hostile);
            EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << hostile;
        }
}

// An LV2 host keeps its own copy of each value and learns the plug-in's only
// from its reports. After a restore that leaves the plug-in's values as they
// were, the host's copies still come to read what the plug-in holds: here the
// host sent values between steps, which the plug-in snapped.
TEST(HoteLV2, copiesDeLHoteAJourApresRestauration)
{
    aides::Hote hote;
    const auto types = hote.decrire(SORVELIN_LV2, "LV2", SORVELIN_LV2_URI);
    ASSERT_EQ(types.size(), 1);
    juce::String erreur;
    auto p = hote.charger(*types[0], 48000, 512, erreur);
    ASSERT_NE(p, nullptr) << erreur;
    const auto parametres = parametresDuPlugin(*p);
    ASSERT_EQ(parametres.size(), 8);

    juce::AudioBuffer<float> bloc(2, 512);
    juce::MidiBuffer midi;
    const auto jouer = [&]
    {
        bloc.clear();
        p->processBlock(bloc, midi);
    };
    // The host's copies are plain values over each range (this host sorts
    // them, so they are found by identifier).
    const auto parId = [&](const char* id) -> juce::AudioProcessorParameter*
    {
        for (auto* q : parametres)
            if (auto* h = dynamic_cast<juce::HostedAudioProcessorParameter*>(q))
                if (h->getParameterID().endsWith(juce::String(":") + id))
                    return q;
        return nullptr;
    };
    struct Cas
    {
        const char* id;
        float envoye;
        const char* tenu;
    };
    const Cas cas[] = {{"resonances", 0.333f, "33"}, {"equilibre", 0.777f, "78"}, {"brillance", 0.5013f, "0"},
                       {"profondeur", 0.25f, "94"},  {"bas", 0.333f, "1680"},     {"haut", 0.3337f, "7340"}};
    for (const auto& c : cas)
    {
        ASSERT_NE(parId(c.id), nullptr) << c.id;
        parId(c.id)->setValueNotifyingHost(c.envoye);
    }
    jouer();
    juce::MemoryBlock etat;
    p->getStateInformation(etat);
    p->setStateInformation(etat.getData(), (int) etat.getSize());

    const auto aJour = [&]
    {
        jouer();
        for (const auto& c : cas)
            if (parId(c.id)->getCurrentValueAsText() != c.tenu)
                return false;
        return true;
    };
    EXPECT_TRUE(aides::attendre(aJour, 5000));
    for (const auto& c : cas)
        EXPECT_EQ(parId(c.id)->getCurrentValueAsText(), juce::String(c.tenu)) << c.id;
}

// The LV2 bundle's description: its one preset has a name (hosts list it).
TEST(HoteLV2, presetNomme)
{
    const auto bundle = juce::File(SORVELIN_LV2);
    juce::String turtle;
    for (const auto& f : bundle.findChildFiles(juce::File::findFiles, false, "*.ttl"))
        turtle << f.loadFileAsString();
    int presets = 0;
    for (int i = turtle.indexOf("a pset:Preset"); i >= 0; i = turtle.indexOf(i + 1, "a pset:Preset"))
    {
        ++presets;
        const auto bloc = turtle.substring(i, turtle.indexOf(i, " ."));
        EXPECT_TRUE(bloc.contains(quendal::fr("rdfs:label \"Réglages par défaut\""))) << bloc;
    }
    EXPECT_EQ(presets, 1);
    EXPECT_FALSE(turtle.contains("rdfs:label \"\""));
}
