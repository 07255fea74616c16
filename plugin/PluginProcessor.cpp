#include "plugin/PluginProcessor.h"

#include "plugin/EtatAdmissible.h"
#include "plugin/Parametres.h"
#include "plugin/PluginEditor.h"
#include "plugin/table/Prereglages.h"
#include "quendal/Texte.h"
#include "quendal/parametres/Brancher.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>
#include <utility>
#include <vector>

namespace
{
// These three properties sit on the root of the parameter tree, beside the parameters' own
// children: the active memory's number and the two snapshot texts.
const juce::Identifier proprieteActive{"ab"};

const juce::Identifier& proprieteMemoire(int s)
{
    static const juce::Identifier a{"abA"}, b{"abB"};
    return s == 0 ? a : b;
}

// Who this instance tells the controller program it is.
quendal::reseau::Identite identite()
{
    // The identifier is drawn anew for each instance, so two copies of the plug-in in one session
    // are told apart, and a reopened session gets new ones.
    quendal::reseau::Identite moi;
    moi.plugin = "Sorvelin";
    moi.role = "plugin";
    moi.version = SORVELIN_VERSION;
    moi.id = juce::Uuid().toString();
    moi.surFilMessages = true;
    moi.logiciel = juce::PluginHostType().getHostDescription();
    return moi;
}

// Hosts of this framework version report a missing name as an empty one.
bool aUnNom(const juce::AudioProcessor::TrackProperties& proprietes)
{
    return proprietes.name.isNotEmpty();
}
} // namespace

SorvelinProcessor::SorvelinProcessor() : SorvelinProcessor(Environnement{}) {}

SorvelinProcessor::SorvelinProcessor(Environnement environnement)
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Entree", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Sortie", juce::AudioChannelSet::stereo(), true)),
      parametres(*this, nullptr, "SORVELIN", sorvelin::reglages()), ecriture(parametres), membre(identite()),
      valeursBrutes(pointeurs(parametres)),
      // The analysis, on the controller's worker: the knobs it leaves alone and
      // the track name are read when it starts; it never touches a parameter.
      autoReglage(ecriture,
                  sorvelin::analyseAuto(
                      *valeursBrutes[(size_t) sorvelin::Parametre::equilibre],
                      *valeursBrutes[(size_t) sorvelin::Parametre::brillance], [this] { return piste(); },
                      std::move(environnement.temoin)),
                  std::move(environnement.horloge))
{
    quendal::parametres::brancher(membre, ecriture, parametres, [this] { return piste(); });
    if (environnement.lien)
        membre.demarrer();
}

SorvelinProcessor::Pointeurs SorvelinProcessor::pointeurs(juce::AudioProcessorValueTreeState& etat)
{
    Pointeurs p{};
    // Filled by the enum's value and not by table position, so brut() can index with the enum. It
    // never tests for null: a parameter missing from the table, or an identifier absent from the
    // layout, would leave a null pointer there. The pointers stay valid through a restore, which
    // changes the values and not the parameters.
    for (const auto& d : sorvelin::tableParametres())
        p[(size_t) d.quoi] = etat.getRawParameterValue(d.id);
    return p;
}

SorvelinProcessor::~SorvelinProcessor() = default;

const juce::String SorvelinProcessor::getName() const
{
    return "Sorvelin";
}

void SorvelinProcessor::prepareToPlay(double sampleRate, int)
{
    // The engine works on one or two channels; processBlock() applies the same rule to each
    // buffer.
    const int canaux = getTotalNumInputChannels() >= 2 ? 2 : 1;
    moteur.preparer(sampleRate, canaux);
    // Read after the engine is prepared, so that the host is told the latency for this sample
    // rate.
    setLatencySamples(moteur.latence());
    autoReglage.preparer(sampleRate, canaux);
}

void SorvelinProcessor::releaseResources() {}

void SorvelinProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    sorvelin::Valeurs valeurs;
    for (size_t i = 0; i < valeurs.size(); ++i)
        valeurs[i] = valeursBrutes[i]->load(std::memory_order_relaxed);
    traiter(buffer, valeurs);
}

void SorvelinProcessor::traiter(juce::AudioBuffer<float>& buffer, const sorvelin::Valeurs& valeurs, bool corriger)
{
    juce::ScopedNoDenormals pasDeDenormaux;

    autoReglage.capturer(buffer);

    const int c = std::min(getTotalNumInputChannels(), buffer.getNumChannels());
    if (c <= 0 || buffer.getNumSamples() <= 0)
        return;
    const int canaux = c >= 2 ? 2 : 1;
    for (int ch = canaux; ch < buffer.getNumChannels(); ++ch)
        buffer.clear(ch, 0, buffer.getNumSamples());

    using sorvelin::Parametre;
    const auto valeur = [&valeurs](Parametre p) { return valeurs[(size_t) p]; };
    sorvelin::Reglages r;
    r.resonances = valeur(Parametre::resonances);
    r.equilibre = valeur(Parametre::equilibre);
    r.brillance = valeur(Parametre::brillance);
    r.retrait = sorvelin::actif(valeur(Parametre::retrait));
    r.instrument = sorvelin::actif(valeur(Parametre::mode));
    r.profondeur = valeur(Parametre::profondeur);
    r.bas = valeur(Parametre::bas);
    r.haut = valeur(Parametre::haut);
    // The engine's ways stand in the order of the parameter's choices.
    r.stereo = (sorvelin::ModeStereo) sorvelin::indiceChoix(sorvelin::description(Parametre::stereo),
                                                            valeur(Parametre::stereo));
    if (!corriger)
    {
        r.actif = false;
        r.retrait = false;
    }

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
    // One and not zero, because some hosts cope badly with a plug-in that has no program.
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
    // The copy first takes in the live parameter values. The A/B properties come along, being part
    // of the same tree.
    const auto etat = parametres.copyState();
    if (!etat.isValid())
        return;
    if (const auto xml = etat.createXml())
        copyXmlToBinary(*xml, destData);
}

void SorvelinProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    restaurerEtat(data, sizeInBytes);
}

bool SorvelinProcessor::restaurerEtat(const void* data, int sizeInBytes)
{
    if (!sorvelin::etatAdmissible(data, sizeInBytes))
        return false;
    const auto xml = getXmlFromBinary(data, sizeInBytes);
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase(parametres.state.getType().toString()) ||
        !sorvelin::xmlAdmissible(*xml))
        return false;
    if (xml->hasAttribute(sorvelin::marquePrereglage))
        return appliquerPrereglage(*xml);

    auto etat = juce::ValueTree::fromXml(*xml);
    // "nan" reads as a number that no range can bound; such a value counts
    // as missing, so the parameter takes its default.
    static const juce::Identifier valeur{"value"};
    for (auto enfant : etat)
        if (enfant.hasProperty(valeur) && std::isnan((double) enfant.getProperty(valeur)))
            enfant.removeProperty(valeur, nullptr);

    // A parameter the state does not mention keeps its value: this framework
    // version would otherwise reset it when it adds the missing child. But a
    // parameter added after the first release (its version hint above 1,
    // "stereo") is missing only from states made before it existed, which
    // behaved as its default does ("Liée": both channels on one curve): such
    // a state sets it to its default.
    static const juce::Identifier id{"id"}, type{"PARAM"};
    for (auto* p : getParameters())
        if (auto* parametre = dynamic_cast<juce::RangedAudioParameter*>(p))
            if (!etat.getChildWithProperty(id, parametre->paramID).isValid())
            {
                const auto* d = sorvelin::trouverParametre(parametre->paramID);
                const bool plusRecent = d != nullptr && d->version > 1;
                const float garde = plusRecent ? parametre->getDefaultValue() : parametre->getValue();
                etat.appendChild(
                    juce::ValueTree(type, {{id, parametre->paramID}, {valeur, parametre->convertFrom0to1(garde)}}),
                    nullptr);
            }
    parametres.replaceState(etat);
    return true;
}

bool SorvelinProcessor::appliquerPrereglage(const juce::XmlElement& xml)
{
    // A preset gives values, nothing else: each is written as one gesture,
    // as a user's move; the memories, the active memory and any parameter it
    // does not give stay as they are. A parameter this version does not have
    // is skipped; a value that is not a number makes the preset damaged, and
    // it is refused whole.
    std::vector<std::pair<juce::String, float>> valeurs;
    for (const auto* e : xml.getChildWithTagNameIterator("PARAM"))
    {
        const auto id = e->getStringAttribute("id");
        if (parametres.getParameter(id) == nullptr)
            continue;
        double v = 0.0;
        if (!quendal::lireNombre(e->getStringAttribute("value"), v))
            return false;
        valeurs.emplace_back(id, (float) v);
    }
    if (valeurs.empty())
        return false;
    for (const auto& [id, v] : valeurs)
        ecriture.poserBrut(id, v);
    return true;
}

void SorvelinProcessor::updateTrackProperties(const TrackProperties& properties)
{
    if (!aUnNom(properties))
        return;
    {
        const std::lock_guard<std::mutex> garde(verrouPiste);
        if (nomPiste == properties.name)
            return;
        nomPiste = properties.name;
    }
    // Outside the lock: the link reads the name under its own lock while it
    // greets the controller, so a name stored here is either in that
    // greeting or reported after it.
    membre.signalerPiste(properties.name);
}

juce::String SorvelinProcessor::piste() const
{
    const std::lock_guard<std::mutex> garde(verrouPiste);
    return nomPiste;
}

bool SorvelinProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto entree = layouts.getMainInputChannelSet();
    // Input and output must match, both mono or both stereo, because the buffer is corrected in
    // place.
    return entree == layouts.getMainOutputChannelSet() && !entree.isDisabled() &&
           (entree == juce::AudioChannelSet::mono() || entree == juce::AudioChannelSet::stereo());
}

void SorvelinProcessor::copierCourbes(sorvelin::Moteur::Courbes& courbes) const
{
    moteur.copierCourbes(courbes);
}

double SorvelinProcessor::retardMs() const
{
    const double frequence = moteur.frequence();
    // A rate of zero gives 0 and not a division by zero. For example, 480 samples at 48000 Hz make
    // 10 ms.
    return frequence > 0.0 ? (double) moteur.latence() * 1000.0 / frequence : 0.0;
}

void SorvelinProcessor::cliquerAuto()
{
    autoReglage.cliquer();
}

void SorvelinProcessor::avancerAuto()
{
    autoReglage.avancer();
}

juce::String SorvelinProcessor::texteHz(float hz)
{
    return sorvelin::texteHz(hz);
}

juce::String SorvelinProcessor::instantane() const
{
    // Classic locale: the snapshot is data, its decimal point never changes.
    std::ostringstream flux;
    flux.imbue(std::locale::classic());
    flux << std::fixed << std::setprecision(6);
    const char* separateur = "";
    // Builds text such as "profondeur=0.500000", entries joined by semicolons with none at the
    // end. The values are normalised, 0 to 1, which is the form choisirAB() gives back to the
    // parameters.
    for (const auto quoi : sorvelin::ordreMemoire())
    {
        const char* id = sorvelin::id(quoi);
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
    // A tree without the property means A.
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
            // A memory's text that is not a number reads as 0; the writer
            // holds the rest to 0..1.
            const float lu = jeton.fromFirstOccurrenceOf("=", false, false).getFloatValue();
            ecriture.poserNormalise(jeton.upToFirstOccurrenceOf("=", false, false), std::isfinite(lu) ? lu : 0.0f);
        }
    }

    parametres.state.setProperty(proprieteActive, s, nullptr);
}

void SorvelinProcessor::copierAB()
{
    // Overwrites what the other memory held; the live values and the active memory do not change.
    parametres.state.setProperty(proprieteMemoire(emplacementAB() == 0 ? 1 : 0), instantane(), nullptr);
}

// The entry point the framework's plug-in wrappers call for a new instance; the caller owns the
// result.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SorvelinProcessor();
}
