#include "plugin/PluginProcessor.h"

#include "plugin/EtatAdmissible.h"
#include "plugin/PluginEditor.h"
#include "quendal/Geste.h"
#include "quendal/Texte.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

using quendal::fr;

namespace
{
constexpr int versionParametres = 1;

// Logarithmic range for the zone edges: whole Hz below 1 kHz, 10 Hz steps
// from 1 kHz up, so that what the user sees is exactly what is stored.
juce::NormalisableRange<float> plageLog(float min, float max)
{
    return { min, max,
             [](float s, float e, float p) { return s * std::pow(e / s, p); },
             [](float s, float e, float v) { return std::log(juce::jlimit(s, e, v) / s) / std::log(e / s); },
             [](float s, float e, float v) {
                 const float r = v < 1000.0f ? std::round(v) : std::round(v / 10.0f) * 10.0f;
                 return juce::jlimit(s, e, r);
             } };
}

juce::ParameterID identifiant(const char* id)
{
    return { id, versionParametres };
}

juce::AudioProcessorValueTreeState::ParameterLayout reglages()
{
    using Float = juce::AudioParameterFloat;
    using Attributs = juce::AudioParameterFloatAttributes;
    const auto lineaire = [](float debut, float fin) { return juce::NormalisableRange<float>(debut, fin, 1.0f); };
    const auto texteZone = [](float valeur, int) { return SorvelinProcessor::texteHz(valeur); };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add(std::make_unique<Float>(identifiant("resonances"), fr("Résonances"), lineaire(0, 100), 60.0f));
    layout.add(std::make_unique<Float>(identifiant("equilibre"), fr("Équilibre"), lineaire(0, 100), 60.0f));
    layout.add(std::make_unique<Float>(identifiant("brillance"), "Brillance", lineaire(-100, 100), 0.0f));
    layout.add(std::make_unique<juce::AudioParameterBool>(identifiant("retrait"), fr("Écouter ce qui est retiré"),
                                                          false));
    layout.add(std::make_unique<juce::AudioParameterChoice>(identifiant("mode"), "Onglet",
                                                            juce::StringArray { "Voix", "Instrument" }, 0));
    layout.add(std::make_unique<Float>(identifiant("profondeur"), "Profondeur", lineaire(25, 300), 100.0f,
                                       Attributs().withLabel("%")));
    layout.add(std::make_unique<Float>(identifiant("bas"), fr("Zone traitée : début"), plageLog(20, 5000), 20.0f,
                                       Attributs().withStringFromValueFunction(texteZone)));
    layout.add(std::make_unique<Float>(identifiant("haut"), fr("Zone traitée : fin"), plageLog(1000, 20000),
                                       20000.0f, Attributs().withStringFromValueFunction(texteZone)));
    return layout;
}

// The parameters a memory holds, in snapshot order.
const char* const ordreMemoire[] = { "resonances", "equilibre", "brillance", "profondeur", "bas", "haut", "mode" };

const juce::Identifier proprieteActive { "ab" };

const juce::Identifier& proprieteMemoire(int s)
{
    static const juce::Identifier a { "abA" }, b { "abB" };
    return s == 0 ? a : b;
}

// Hosts of this framework version report a missing name as an empty one.
bool aUnNom(const juce::AudioProcessor::TrackProperties& proprietes)
{
    return proprietes.name.isNotEmpty();
}
} // namespace

SorvelinProcessor::SorvelinProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Entree", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Sortie", juce::AudioChannelSet::stereo(), true)),
      parametres(*this, nullptr, "SORVELIN", reglages()),
      resonances(parametres.getRawParameterValue("resonances")),
      equilibre(parametres.getRawParameterValue("equilibre")),
      brillance(parametres.getRawParameterValue("brillance")),
      retrait(parametres.getRawParameterValue("retrait")),
      mode(parametres.getRawParameterValue("mode")),
      profondeur(parametres.getRawParameterValue("profondeur")),
      bas(parametres.getRawParameterValue("bas")),
      haut(parametres.getRawParameterValue("haut"))
{
    membre.plugin = "Sorvelin";
    membre.role = "plugin";
    membre.version = "1.0.0";
    membre.id = juce::Uuid().toString();
    membre.surFilMessages = true;
    membre.logiciel = juce::PluginHostType().getHostDescription();
    quendal::reseau::brancher(membre, parametres);
    membre.startThread(juce::Thread::Priority::low);
}

SorvelinProcessor::~SorvelinProcessor() = default;

const juce::String SorvelinProcessor::getName() const
{
    return "Sorvelin";
}

void SorvelinProcessor::prepareToPlay(double sampleRate, int)
{
    const int canaux = getTotalNumInputChannels() >= 2 ? 2 : 1;
    moteur.preparer(sampleRate, canaux);
    setLatencySamples(moteur.latence);
    autoReglage.preparer(sampleRate, canaux);
}

void SorvelinProcessor::releaseResources() {}

void SorvelinProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals pasDeDenormaux;

    autoReglage.capturer(buffer);

    const int c = std::min(getTotalNumInputChannels(), buffer.getNumChannels());
    if (c <= 0 || buffer.getNumSamples() <= 0)
        return;
    const int canaux = c >= 2 ? 2 : 1;
    for (int ch = canaux; ch < buffer.getNumChannels(); ++ch)
        buffer.clear(ch, 0, buffer.getNumSamples());

    sorvelin::Reglages r;
    r.resonances = resonances->load(std::memory_order_relaxed);
    r.equilibre = equilibre->load(std::memory_order_relaxed);
    r.brillance = brillance->load(std::memory_order_relaxed);
    r.retrait = retrait->load(std::memory_order_relaxed) > 0.5f;
    r.instrument = mode->load(std::memory_order_relaxed) > 0.5f;
    r.profondeur = profondeur->load(std::memory_order_relaxed);
    r.bas = bas->load(std::memory_order_relaxed);
    r.haut = haut->load(std::memory_order_relaxed);

    moteur.traiter(buffer.getArrayOfWritePointers(), canaux, buffer.getNumSamples(), r);
}

double SorvelinProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool SorvelinProcessor::acceptsMidi() const
{
    return false;
}

bool SorvelinProcessor::producesMidi() const
{
    return false;
}

bool SorvelinProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* SorvelinProcessor::createEditor()
{
    return new SorvelinEditor(*this);
}

bool SorvelinProcessor::hasEditor() const
{
    return true;
}

int SorvelinProcessor::getNumPrograms()
{
    return 1;
}

int SorvelinProcessor::getCurrentProgram()
{
    return 0;
}

void SorvelinProcessor::setCurrentProgram(int) {}

const juce::String SorvelinProcessor::getProgramName(int)
{
    return {};
}

void SorvelinProcessor::changeProgramName(int, const juce::String&) {}

void SorvelinProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    const auto etat = parametres.copyState();
    if (!etat.isValid())
        return;
    if (const auto xml = etat.createXml())
        copyXmlToBinary(*xml, destData);
}

void SorvelinProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    if (!sorvelin::etatAdmissible(data, sizeInBytes))
        return;
    const auto xml = getXmlFromBinary(data, sizeInBytes);
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase(parametres.state.getType().toString()))
        return;

    auto etat = juce::ValueTree::fromXml(*xml);
    // "nan" reads as a number that no range can bound; such a value counts
    // as missing, so the parameter takes its default.
    static const juce::Identifier valeur { "value" };
    for (auto enfant : etat)
        if (enfant.hasProperty(valeur) && std::isnan((double) enfant.getProperty(valeur)))
            enfant.removeProperty(valeur, nullptr);

    // A parameter the state does not mention keeps its value: this framework
    // version would otherwise reset it when it adds the missing child.
    static const juce::Identifier id { "id" }, type { "PARAM" };
    for (auto* p : getParameters())
        if (auto* parametre = dynamic_cast<juce::RangedAudioParameter*>(p))
            if (!etat.getChildWithProperty(id, parametre->paramID).isValid())
                etat.appendChild(juce::ValueTree(type, { { id, parametre->paramID },
                                                         { valeur, parametre->convertFrom0to1(parametre->getValue()) } }),
                                 nullptr);
    parametres.replaceState(etat);
}

void SorvelinProcessor::updateTrackProperties(const TrackProperties& properties)
{
    if (!aUnNom(properties))
        return;
    {
        const std::lock_guard<std::mutex> garde(membre.verrou);
        if (membre.piste == properties.name)
            return;
        membre.piste = properties.name;
    }
    membre.envoyer(quendal::reseau::objet({ { "type", "piste" }, { "piste", properties.name } }));
}

bool SorvelinProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto entree = layouts.getMainInputChannelSet();
    return entree == layouts.getMainOutputChannelSet() && !entree.isDisabled()
           && (entree == juce::AudioChannelSet::mono() || entree == juce::AudioChannelSet::stereo());
}

juce::String SorvelinProcessor::texteHz(float hz)
{
    if (hz < 1000.0f)
        return juce::String((int) std::round(hz)) + " Hz";

    // Formatted with the classic locale so that a host's locale never
    // changes the text; the decimal point then becomes a comma.
    const float khz = hz / 1000.0f;
    std::ostringstream flux;
    flux.imbue(std::locale::classic());
    if (hz < 10000.0f)
        flux << std::fixed << std::setprecision(1);
    flux << (double) khz;
    return juce::String(flux.str()).replaceCharacter('.', ',') + " kHz";
}

juce::String SorvelinProcessor::instantane() const
{
    // Classic locale: the snapshot is data, its decimal point never changes.
    std::ostringstream flux;
    flux.imbue(std::locale::classic());
    flux << std::fixed << std::setprecision(6);
    const char* separateur = "";
    for (const char* id : ordreMemoire)
    {
        if (const auto* p = parametres.getParameter(id))
        {
            flux << separateur << id << '=' << (double) p->getValue();
            separateur = ";";
        }
    }
    return flux.str();
}

int SorvelinProcessor::emplacementAB() const
{
    return (int) parametres.state.getProperty(proprieteActive, 0);
}

void SorvelinProcessor::choisirAB(int s)
{
    if (s != 0 && s != 1)
        return;
    const int a = emplacementAB();
    if (a == s)
        return;

    parametres.state.setProperty(proprieteMemoire(a), instantane(), nullptr);

    const auto memoire = parametres.state.getProperty(proprieteMemoire(s)).toString();
    if (memoire.isNotEmpty())
    {
        for (const auto& jeton : juce::StringArray::fromTokens(memoire, ";", ""))
        {
            auto* p = parametres.getParameter(jeton.upToFirstOccurrenceOf("=", false, false));
            if (p == nullptr)
                continue;
            // Anything that is not a number in 0..1 would leave the range
            // the host was promised: read it as 0, or bound it.
            const float lu = jeton.fromFirstOccurrenceOf("=", false, false).getFloatValue();
            const float valeur = std::isfinite(lu) ? juce::jlimit(0.0f, 1.0f, lu) : 0.0f;
            quendal::poserEnGeste(*p, valeur);
        }
    }

    parametres.state.setProperty(proprieteActive, s, nullptr);
}

void SorvelinProcessor::copierAB()
{
    parametres.state.setProperty(proprieteMemoire(emplacementAB() == 0 ? 1 : 0), instantane(), nullptr);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SorvelinProcessor();
}
