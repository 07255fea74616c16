#pragma once

#include "engine/Moteur.h"
#include "plugin/AnalyseAuto.h"
#include "plugin/Parametres.h"
#include "quendal/autoreglage/Auto.h"
#include "quendal/parametres/Ecrivain.h"
#include "quendal/reseau/Membre.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <mutex>

// The object a host creates for each instance: parameters, correction
// engine, controller link and Auto controller.
class SorvelinProcessor : public juce::AudioProcessor
{
  public:
    // Where an instance runs. A host's plug-in takes the defaults; an
    // offline render asks for no link and drives the Auto controller's time.
    struct Environnement
    {
        bool lien = true;                            // announce the instance to the controller program
        quendal::autoreglage::Auto::Horloge horloge; // the Auto controller's clock; empty: the system's
        sorvelin::TemoinAuto temoin;                 // told of each Auto run's account
    };

    SorvelinProcessor();
    explicit SorvelinProcessor(Environnement environnement);
    ~SorvelinProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    // The same, saying whether the state was taken (false: refused, nothing
    // changed). A preset's state (sorvelin::etatPrereglage: a VST3 preset
    // file's, the standalone application's menu) only sets the values it
    // gives, as host gestures, and keeps the A/B memories.
    bool restaurerEtat(const void* data, int sizeInBytes);
    void updateTrackProperties(const TrackProperties& properties) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // Frequency text with a decimal comma: "250 Hz", "2,5 kHz".
    static juce::String texteHz(float hz);

    // A/B memories, message thread. A memory is the snapshot text of the
    // normalised values (all but "retrait", which no switch changes).
    juce::String instantane() const;
    // The active memory: 0 for A, 1 for B.
    int emplacementAB() const;
    // Leaves the active memory (storing the live setting in it) and recalls
    // memory s, if it holds a setting, as host gestures.
    void choisirAB(int s);
    // Stores the live setting in the memory that is not active.
    void copierAB();

    // What the window shows: the engine's display curves (copied under the
    // engine's lock), the sample rate they were measured at (0 before the
    // host prepares the instance) and the delay it adds, in milliseconds.
    void copierCourbes(sorvelin::Moteur::Courbes& courbes) const;
    double frequence() const { return moteur.frequence(); }
    double retardMs() const;

    // Auto: the button's click; one tick of the controller, for a caller
    // that drives its time (see Environnement::horloge) instead of the
    // message loop's timer; and the controller, read-only: what it shows.
    void cliquerAuto();
    void avancerAuto();
    const quendal::autoreglage::Auto& controleurAuto() const { return autoReglage; }

    // The audio path with the plain values given, in host index order,
    // instead of the parameters' own: for a format whose host hands its
    // values with each block (LV2's control ports). Not `corriger`: the host's
    // own bypass, the track passed through with the same delay, the engine
    // still listening. Audio thread.
    void traiter(juce::AudioBuffer<float>& buffer, const sorvelin::Valeurs& valeurs, bool corriger = true);

    // A parameter's plain value, as the audio path reads it.
    float brut(sorvelin::Parametre p) const { return valeursBrutes[(size_t) p]->load(std::memory_order_relaxed); }

    // This instance's end of the link, read-only: its identity and whether
    // it is connected.
    const quendal::reseau::Membre& lien() const { return membre; }

    // The track name the host last gave (empty until it gives one). Any thread.
    juce::String piste() const;

    // The one writer of the plug-in's own parameter changes (Auto, the link,
    // the A/B memories, the zone edges, the offline renderer). Message thread.
    quendal::parametres::Ecrivain& ecrivain() { return ecriture; }

    juce::AudioProcessorValueTreeState parametres;

  private:
    using Pointeurs = std::array<std::atomic<float>*, sorvelin::nombreParametres>;
    static Pointeurs pointeurs(juce::AudioProcessorValueTreeState& parametres);
    bool appliquerPrereglage(const juce::XmlElement& xml);

    quendal::parametres::Ecrivain ecriture;
    sorvelin::Moteur moteur;
    // Guards `nomPiste`, which the host's thread writes and the link's and
    // the Auto worker's read.
    mutable std::mutex verrouPiste;
    juce::String nomPiste;
    quendal::reseau::Membre membre;
    // Plain values read by the audio path, looked up once, in host order.
    const Pointeurs valeursBrutes;
    quendal::autoreglage::Auto autoReglage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SorvelinProcessor)
};
