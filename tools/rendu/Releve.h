#pragma once

#include "engine/Moteur.h"
#include "quendal/analyseur/Analyseur.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace sorvelin::rendu
{

// What a render measured, for the summary and the report.
struct Mesures
{
    // Integrated loudness (LUFS, -infinity when nothing passes the gates)
    // and true peak (dBTP) of the input and of the output.
    double sonieAvant = 0.0, sonieApres = 0.0;
    double creteAvant = 0.0, creteApres = 0.0;

    // Long-term mean power spectra of the mid signal, before and after, one
    // value per `pasHz` from 0 Hz.
    std::vector<double> spectreAvant, spectreApres;
    double pasHz = 0.0;

    // The applied correction over time: `colonnes` columns of `lignes` dB
    // values (the deepest cut of each band over the column's span), bands
    // spaced evenly in log frequency from `frequenceBasse` to
    // `frequenceHaute`; column-major.
    int colonnes = 0, lignes = 0;
    std::vector<float> correction;
    double frequenceBasse = 20.0, frequenceHaute = 20000.0;
    double duree = 0.0; // seconds the columns cover (the file and the latency's tail)

    bool valides() const { return !spectreAvant.empty(); }
};

// Gathers `Mesures` while a file is rendered: the input and the aligned
// output through two loudness analysers, and the engine's correction curve
// after every block. The analysers run on threads of their own, beside the
// render (copies of the blocks are handed to them); `resultat` waits for them.
class Releve
{
  public:
    Releve() = default;
    Releve(const Releve&) = delete;
    Releve& operator=(const Releve&) = delete;

    // `duree`: seconds the render is expected to last (the columns' span); 0
    // when unknown. Without `spectres`, loudness and true peak only.
    void preparer(double frequence, int canaux, double duree, bool spectres = true);
    void entree(const juce::AudioBuffer<float>& tampon, int n);
    void sortie(const juce::AudioBuffer<float>& tampon, int debut, int n);
    // After a block of `n` samples; the curves as the engine published them.
    void courbes(const Moteur::Courbes& c, int n);
    // Once the render has handed every block.
    Mesures resultat();

  private:
    static constexpr int lignesCarte = 96;
    static constexpr int colonnesMax = 480;
    static constexpr size_t enAttenteMax = 16; // slices queued before the render waits
    static constexpr int parEnvoi = 16384;     // samples per slice

    // One analyser and the thread that feeds it copies of the blocks.
    struct Voie
    {
        quendal::Analyseur analyseur;
        std::thread fil;
        std::mutex verrou;
        std::condition_variable signal;
        std::deque<juce::AudioBuffer<float>> file;      // waiting to be measured
        std::vector<juce::AudioBuffer<float>> recycles; // measured, their memory kept for the next copies
        bool fin = false;                               // no more blocks
        juce::AudioBuffer<float> enCours;               // the slice being gathered

        // Hands the slice gathered to the thread (or measures it here).
        void envoyer();

        void demarrer();
        // Adds a copy of `n` samples from `debut` (non-finite ones as
        // silence when `propre`) to the slice being gathered.
        void confier(const juce::AudioBuffer<float>& tampon, int debut, int n, bool propre);
        void boucle();
        void arreter();
        ~Voie() { arreter(); }
    };

    std::unique_ptr<Voie> avant, apres;
    double frequence = 0.0;
    juce::int64 parColonne = 1; // samples each column covers
    juce::int64 position = 0;
    std::vector<float> carte; // column-major, grows by one column at a time
    std::vector<float> colonne;
    bool colonneNourrie = false;     // a block has fed the open column
    std::vector<int> casesDesLignes; // for each row, the bin range [debut, fin)
};

} // namespace sorvelin::rendu
