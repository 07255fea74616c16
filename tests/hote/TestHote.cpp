#include "aides/Attente.h"
#include "aides/Hote.h"
#include "plugin/table/Prereglages.h"
#include "quendal/Texte.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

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

// The LV2 plug-in named here fixes its ports at stereo (mono is a plug-in of
// its own), so only VST3 can offer both layouts.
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

// Texts go through the VST3: the LV2 host of this framework version shows
// its own numbers for control ports.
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
        {"Écouter ce qui est retiré", "Non"},
        {"Onglet", "Voix"},
        {"Profondeur", "100"},
        {"Zone traitée : début", "20 Hz"},
        {"Zone traitée : fin", "20 kHz"},
        {"Stéréo", "Liée"}, // after the first release's eight, whose indices stay
    };
    const auto parametres = parametresDuPlugin(*p);
    ASSERT_EQ(parametres.size(), 9);
    for (int i = 0; i < 9; ++i)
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
    // The switch, typed in French or as the framework's words, shown in French.
    for (const auto& [tape, montre] : {std::pair{"oui", "Oui"}, {"off", "Non"}, {"On", "Oui"}, {"NON", "Non"}})
    {
        parametres[3]->setValue(parametres[3]->getValueForText(tape));
        EXPECT_EQ(parametres[3]->getCurrentValueAsText(), montre) << tape;
    }
    // A choice of three, automatable, its steps the choices.
    EXPECT_TRUE(parametres[8]->isAutomatable());
    EXPECT_EQ(parametres[8]->getNumSteps(), 3);
    parametres[8]->setValue(0.5f);
    EXPECT_EQ(parametres[8]->getCurrentValueAsText(), quendal::fr("Milieu / côtés"));
    parametres[8]->setValue(1.0f);
    EXPECT_EQ(parametres[8]->getCurrentValueAsText(), quendal::fr("Gauche / droite"));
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
    ASSERT_EQ(parametres.size(), 9);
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

namespace
{
std::unique_ptr<juce::AudioPluginInstance> chargerLV2(aides::Hote& hote)
{
    const auto types = hote.decrire(SORVELIN_LV2, "LV2", SORVELIN_LV2_URI);
    if (types.size() != 1)
    {
        ADD_FAILURE() << types.size() << " type(s) LV2";
        return {};
    }
    juce::String erreur;
    auto p = hote.charger(*types[0], 48000, 512, erreur);
    EXPECT_NE(p, nullptr) << erreur;
    return p;
}

float normalise(const sorvelin::DescriptionParametre& d, float brut)
{
    return (brut - d.debut) / (d.fin - d.debut);
}

// The plug-in's own values in the host's saved state: its one property (the
// state text of earlier builds), read back; empty when absent.
std::map<juce::String, float> valeursSauvees(juce::AudioPluginInstance& p)
{
    juce::MemoryBlock etat;
    p.getStateInformation(etat);
    const auto turtle = etat.toString();
    const auto texte = turtle.fromFirstOccurrenceOf("StateString>", false, false)
                           .fromFirstOccurrenceOf("\"", false, false)
                           .upToFirstOccurrenceOf("\"", false, false);
    juce::MemoryBlock blob;
    std::map<juce::String, float> valeurs;
    if (texte.isEmpty() || !blob.fromBase64Encoding(texte))
        return valeurs;
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int) blob.getSize()))
        for (const auto* e : xml->getChildWithTagNameIterator("PARAM"))
            valeurs[e->getStringAttribute("id")] = (float) e->getDoubleAttribute("value");
    return valeurs;
}

void jouerVoix(juce::AudioPluginInstance& p, juce::AudioBuffer<float>& sortie, int blocs)
{
    sortie.setSize(2, blocs * 512);
    juce::AudioBuffer<float> b(2, 512);
    juce::MidiBuffer midi;
    double phase = 0.0;
    for (int k = 0; k < blocs; ++k)
    {
        for (int s = 0; s < 512; ++s)
        {
            phase += 180.0 / 48000.0;
            phase -= std::floor(phase);
            const float x = 0.2f * (float) (2.0 * phase - 1.0) * (float) std::sin(0.01 * (k * 512 + s));
            b.setSample(0, s, x);
            b.setSample(1, s, 0.5f * x);
        }
        p.processBlock(b, midi);
        for (int c = 0; c < 2; ++c)
            sortie.copyFrom(c, k * 512, b, c, 0, 512);
    }
}
} // namespace

// The framework's LV2 host finds the eight parameters on their ports, in host
// order, with the table's names and defaults, "retrait" a switch, "mode" its
// two choices; the host's bypass is its own switch, not one of them.
TEST(HoteLV2, parametresParLesPorts)
{
    aides::Hote hote;
    auto p = chargerLV2(hote);
    ASSERT_NE(p, nullptr);
    const auto parametres = parametresDuPlugin(*p);
    ASSERT_EQ(parametres.size(), sorvelin::nombreParametres);
    for (const auto& d : sorvelin::tableParametres())
    {
        SCOPED_TRACE(d.id);
        auto* q = dynamic_cast<juce::HostedAudioProcessorParameter*>(parametres[(int) d.quoi]);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->getParameterID(), juce::String("sym:") + d.id);
        EXPECT_EQ(q->getName(100), quendal::fr(d.nom));
        EXPECT_NEAR(q->getDefaultValue(), normalise(d, d.defaut), 1e-6);
        EXPECT_EQ(q->isBoolean(), d.genre == sorvelin::Genre::interrupteur);
    }
    EXPECT_EQ(parametres[(int) sorvelin::Parametre::mode]->getAllValueStrings(),
              (juce::StringArray{"Voix", "Instrument"}));
    ASSERT_NE(p->getBypassParameter(), nullptr);
    EXPECT_FALSE(parametres.contains(p->getBypassParameter()));
}

// The factory presets are the host's programs, under their French names;
// each one chosen sets the parameters it gives to its values.
TEST(HoteLV2, prereglagesCommeProgrammes)
{
    aides::Hote hote;
    auto p = chargerLV2(hote);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->getNumPrograms(), sorvelin::nombrePrereglages);
    const auto parametres = parametresDuPlugin(*p);
    ASSERT_EQ(parametres.size(), sorvelin::nombreParametres);

    for (const auto& pr : sorvelin::tablePrereglages())
    {
        SCOPED_TRACE(pr.id);
        int programme = -1;
        for (int i = 0; i < p->getNumPrograms(); ++i)
            if (p->getProgramName(i) == quendal::fr(pr.nom))
                programme = i;
        ASSERT_GE(programme, 0) << pr.nom;
        p->setCurrentProgram(programme);
        const auto appliques = [&]
        {
            for (size_t i = 0; i < sorvelin::parametresPrereglage.size(); ++i)
            {
                const auto& d = sorvelin::description(sorvelin::parametresPrereglage[i]);
                if (std::abs(parametres[(int) d.quoi]->getValue() - normalise(d, pr.valeurs[i])) > 1e-6f)
                    return false;
            }
            return true;
        };
        EXPECT_TRUE(aides::attendre(appliques, 5000));
    }
}

// A state the host saves (its port values and the plug-in's property) and
// restores into a new instance gives that instance the same values and the
// same sound as an instance set to them by the host.
TEST(HoteLV2, etatSauveEtRestaureParLHote)
{
    aides::Hote hote;
    auto source = chargerLV2(hote);
    auto cible = chargerLV2(hote);
    auto reglee = chargerLV2(hote);
    ASSERT_TRUE(source != nullptr && cible != nullptr && reglee != nullptr);
    // resonances equilibre brillance retrait mode profondeur bas haut
    const sorvelin::Valeurs valeurs{20, 70, -30, 0, 1, 80, 150, 9000};
    for (auto* p : {source.get(), reglee.get()})
    {
        p->prepareToPlay(48000, 512);
        const auto parametres = parametresDuPlugin(*p);
        for (const auto& d : sorvelin::tableParametres())
            parametres[(int) d.quoi]->setValueNotifyingHost(normalise(d, valeurs[(size_t) d.quoi]));
    }
    juce::AudioBuffer<float> jouee;
    jouerVoix(*source, jouee, 4);
    // The plug-in makes the ports' values its parameters' on its own message
    // thread: saved once they are.
    const auto tenues = [&]
    {
        const auto lues = valeursSauvees(*source);
        for (const auto& d : sorvelin::tableParametres())
            if (lues.count(d.id) == 0 || lues.at(d.id) != valeurs[(size_t) d.quoi])
                return false;
        return true;
    };
    ASSERT_TRUE(aides::attendre(tenues, 10000));
    juce::MemoryBlock etat;
    source->getStateInformation(etat);

    cible->prepareToPlay(48000, 512);
    cible->setStateInformation(etat.getData(), (int) etat.getSize());
    const auto parametresSource = parametresDuPlugin(*source);
    const auto parametresCible = parametresDuPlugin(*cible);
    for (int i = 0; i < parametresSource.size(); ++i)
        EXPECT_NEAR(parametresCible[i]->getValue(), parametresSource[i]->getValue(), 1e-6) << i;

    juce::AudioBuffer<float> restauree, parLHote;
    jouerVoix(*cible, restauree, 40);
    jouerVoix(*reglee, parLHote, 40);
    float ecart = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < restauree.getNumSamples(); ++s)
            ecart = std::max(ecart, std::abs(restauree.getSample(c, s) - parLHote.getSample(c, s)));
    EXPECT_EQ(ecart, 0.0f);
    EXPECT_GT(parLHote.getRMSLevel(0, 0, parLHote.getNumSamples()), 1e-3f);
}
