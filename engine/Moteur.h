#pragma once

#include "engine/Allocateurs.h"
#include "engine/Autocorrelation.h"
#include "engine/Reglages.h"
#include "engine/Transformee.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

// Tests only.
struct SondeMoteur;

namespace sorvelin
{

// Short-time Fourier transform corrector: 75 % overlap, square-root Hann
// window on both sides, one real gain per bin. It measures the track frame by
// frame, builds a correction curve from the settings and applies it; with
// neutral settings it returns its input delayed by exactly `latence()`
// samples.
//
// Everything is sized in `preparer`; `traiter` allocates nothing and takes no
// lock but the display record's, which `copierCourbes` takes too.
class Moteur
{
  public:
    // What the editor draws, rewritten once per frame.
    struct Courbes
    {
        std::vector<float> spectre;      // peak-hold fine spectrum, dB
        std::vector<float> correction;   // applied curve, dB (-15..+6)
        float correctionMaximale = 0.0f; // deepest cut, dB (0 when none)
        double hzParCase = 0.0;
    };

    // Mean over a band of bins whose half-width is fixed in octaves, computed
    // from prefix sums so its cost does not depend on the width.
    class Lissage
    {
      public:
        void preparer(int n, double hzParCase, double demiLargeur);
        void appliquer(const std::vector<float>& entree, std::vector<float>& sortie, std::vector<double>& cumul) const;

        // `appliquer` in its two halves, for several widths over one input:
        // the prefix sums of the input (n + 1 values), then the means. Sums
        // sized `marge` entries beyond n + 1 let the means read them by
        // whole vectors.
        static constexpr size_t marge = 16;
        static void cumuler(const std::vector<float>& entree, std::vector<double>& cumul);
        // Same results with or without the margin; with it, eight at a time
        // where the processor allows.
        void moyenner(const std::vector<double>& cumul, std::vector<float>& sortie) const;

        // The band averaged into output bin i: bins `debut(i)` to `fin(i)`,
        // both ascending with i.
        int debut(size_t i) const { return debuts[i]; }
        int fin(size_t i) const { return fins[i]; }
        size_t taille() const { return debuts.size(); }

      private:
        std::vector<int> debuts;
        std::vector<int> fins;
        std::vector<double> inverseLargeur; // 1 / (fin - debut + 1)
        // Per block of four outputs: 1 where both edges of the band move
        // one bin per output, so that the block's means are read in order.
        std::vector<unsigned char> contigus;
    };

    // Offline trials of several amounts over the same input. A first run
    // records, frame by frame, all that the amounts ("resonances" and
    // "profondeur") do not change; later runs replay it and only rebuild the
    // curve, the level compensation and, where resynthesis is on, the output,
    // which comes out bit for bit as in a full run. Every other setting, the
    // input and the block sizes must be those of the recording.
    class Enregistrement
    {
      private:
        friend class Moteur;
        friend struct ::SondeMoteur;

        int cases = 0;
        int canaux = 0;
        int taille = 0;
        int trames = 0;
        bool instrument = false;
        using Lignes = std::vector<float, AllocateurGrand<float>>;
        // One row of `cases` values per frame.
        Lignes equilibre;   // the curve's balance term, dB
        Lignes ecart;       // fine minus third-octave level where a peak may be cut, else -inf
        Lignes masque;      // protection of the fundamental
        Lignes persistance; // lasting excess over its neighbourhood (instrument mode)
        Lignes masqueLisse; // its protection (instrument mode)
        Lignes puissance;   // frame power
        // The spectra of the frames that were resynthesised: -1 for the others.
        std::vector<int> indexSpectres;
        Lignes spectres; // `canaux` × (taille + 2) per resynthesised frame
    };

    // What an offline trial asks of the engine; a live engine keeps the
    // defaults.
    struct OptionsHorsLigne
    {
        // When false, frames still analyse the signal and follow the settings
        // (every long-term statistic and the level compensation evolve
        // exactly as usual) but neither resynthesise nor publish: the output
        // means nothing and the display record stays as it was. Set back to
        // true, the output is bit for bit what it would have been from the
        // fifth hop on. For trials that read only the end of what they
        // process.
        bool resynthese = true;
        Enregistrement* enregistrer = nullptr;   // each frame appends to it
        const Enregistrement* rejouer = nullptr; // each frame replays it instead of analysing
    };

    Moteur() = default;
    ~Moteur();

    Moteur(const Moteur&) = delete;
    Moteur& operator=(const Moteur&) = delete;

    void preparer(double frequence, int canaux);
    void traiter(float* const* blocs, int nbCanaux, int nbEchantillons, const Reglages& reglages);
    // Offline trials only; read from the next frame on.
    void reglerHorsLigne(const OptionsHorsLigne& options) { horsLigne = options; }

    // The delay the engine adds, samples: its frame length once prepared, 0
    // before.
    int latence() const { return retards.empty() ? 0 : taille; }
    // The sample rate it was prepared for, Hz.
    double frequence() const { return echantillonnage; }
    // Copies the display record under its lock, into vectors whose memory is
    // reused when they already have the size.
    void copierCourbes(Courbes& copie) const;

    // Memory, bytes, that a recording of this preparation takes when a run
    // analyses `analyses` samples and resynthesises `resynthetises`.
    double octetsEnregistrement(double analyses, double resynthetises, bool instrument) const;
    // Reserves that memory in `e` before a run records into it, so that the
    // recording grows without moving what it holds.
    void reserverEnregistrement(Enregistrement& e, double analyses, double resynthetises, bool instrument) const;

  private:
    void trame(const Reglages& reglages);

    // The frame's steps, in the order `trame` runs them.
    void transformer();
    void analyser(const Reglages& reglages);
    // The spectra to correct come from `sources` (one per channel) when
    // given, else from `spectres`; either way they are corrected into
    // `spectres`, which the inverse transforms then use up, and added into
    // the accumulators.
    void resynthetiser(const Reglages& reglages, const float* const* sources = nullptr);
    void publier();

    // Analysis steps (MoteurAnalyse.cpp).
    void mesurer();
    void moyenner();
    void lisserMoyenne(bool fine);
    void chercherFondamentale();
    void marquerHarmoniques(bool instrument);
    void lisserMasquesEtExces();
    void calculerZone(float bas, float haut);
    void calculerGain(const Reglages& reglages);
    // `p`: the frame's power by bin.
    void compenser(bool actif, const float* p);

    // The curve in two halves: what the analysis gives it, then what the
    // amounts make of it (the replay of a recorded run starts there).
    void preparerTermes(const Reglages& reglages);
    void appliquerTermes(const Reglages& reglages, const float* equilibre, const float* ecart, const float* masque,
                         const float* persistance, const float* masqueLisse);
    void enregistrer(const Reglages& reglages);
    void rejouer(const Reglages& reglages);

    // Configuration
    double echantillonnage = 48000.0; // sample rate, Hz
    int taille = 2048;
    int pas = 512;
    int cases = 1025;
    int canaux = 2;
    std::unique_ptr<Transformee> fft;
    std::vector<float> fenetre;
    float normalisation = 1.0f; // the overlap-add's gain: 0.5 for this window at a hop of N / 4
    // The synthesis window times `normalisation` and the inverse transforms' 1/N.
    std::vector<float> fenetreSortie;

    // Streaming state, one vector per channel. The input frames and the
    // overlap-add accumulators are rings of N samples: a hop moves an index,
    // not the samples.
    std::vector<std::vector<float>> trames;  // the last N input samples
    std::vector<int> debutsTrame;            // per channel: its oldest sample, where the next hop goes
    std::vector<std::vector<float>> entrees; // the hop being collected
    std::vector<std::vector<float>> sorties; // overlap-add of the frames resynthesised so far
    int debutSortie = 0;                     // the accumulators' oldest sample, first to come out
    std::vector<TableauAligne> spectres;     // N + 2 floats per channel
    TableauAligne signal;                    // N samples: the windowed frame, then each resynthesised one
    // Two channels whose transforms go in pairs (`Transformee::paires`):
    // their windowed frames interleaved, then their resynthesised ones, 2N
    // samples.
    TableauAligne signauxPaires;
    std::vector<std::vector<float>> blocsSortie;
    std::vector<std::vector<float>> retards;
    int position = 0;
    int indexRetard = 0;

    float compensation = 0.0f;
    float coefCompensation = 0.0f;

    // Analysis, one value per bin
    std::vector<float> zone;
    int debutPlein = 0, finPlein = 0; // the bins [debutPlein, finPlein) where `zone` is 1
    float zoneBas = -1.0f;
    float zoneHaut = -1.0f;
    std::vector<float> puissance;
    std::vector<float> spectreFin;
    std::vector<float> spectreTiers;
    std::vector<float> moyenne;
    std::vector<float> moyenneLarge; // broad smoothing of `moyenne`, current only while `largeAJour`
    std::vector<float> gain;
    std::vector<float> gainLisse;
    std::vector<float> poidsVoix;
    std::vector<float> poidsResonancesInstrument;
    std::vector<float> poidsEquilibreInstrument;
    std::vector<float> moyenneFine; // sixth-octave smoothing of `moyenne`, current only while `fineAJour`
    std::vector<float> masqueFondamental;
    std::vector<float> masqueHarmoniques;
    std::vector<float> masqueHarmoniquesLisse;
    int debutMasques = 0, finMasques = 0; // the bins the masks' bumps cover (zero elsewhere)
    int debutLisses = 0, finLisses = 0;   // the bins the smoothed masks may be non-zero in
    Autocorrelation correlateur;
    // N times the frame's circular autocorrelation by lag, 0..N/2 (the lags searched written).
    std::vector<float> autocorrelation;
    std::vector<float> autocorrelationFenetre;
    std::vector<float> correlationNormalisee; // by lag, tapering removed
    std::vector<float> exces;
    std::vector<float> excesLisse; // third-octave smoothing of `exces`, current only while `excesLisseAJour`
    std::vector<float> masqueFondamentalLisse;
    float coefExces = 0.0f;
    std::vector<double> cumul; // prefix sums of the smoothings, `Lissage::marge` entries beyond n + 1
    Lissage lissage24, lissageTiers, lissageLarge, lissage12, lissage6;
    float coefMoyenne = 0.0f;
    float crete = -300.0f;
    float coefMasques = 0.0f;
    float fondamentale = 0.0f;
    bool moyennePrete = false;
    bool largeAJour = false; // `moyenneLarge` smoothed from the current `moyenne`
    bool fineAJour = false;  // `moyenneFine` likewise
    bool excesLisseAJour = false;

    // Display record shared with the editor
    mutable juce::SpinLock verrou;
    Courbes courbes;

    OptionsHorsLigne horsLigne;
    int trameRejouee = 0;

    // Per-frame results shared between the steps; sized with the bins.
    std::vector<float> niveauFin;        // dB of `spectreFin`
    std::vector<float> niveauTiers;      // dB of `spectreTiers`
    std::vector<float> facteurs;         // linear gain applied to each bin, twice (real and imaginary parts)
    std::vector<float> amplitudesCourbe; // 10^(gainLisse / 20)
    std::vector<float> termeEquilibre;   // the curve's balance term, dB
    std::vector<float> ecartResonance;   // fine minus third-octave level, -inf where nothing may be cut
    std::vector<float> persistance;      // exces minus excesLisse
    std::vector<float> inclinaison;      // the brightness tilt per unit of T, by bin
    std::vector<float> limiteVoix;       // the balance's largest boost, dB, by bin (voice mode)
    std::vector<float> limiteInstrument; // the same in instrument mode
    float niveauTrame = -300.0f;         // loudest bin of the fine spectrum, dB
    bool trameActive = false;
    float coupeMaximale = 0.0f; // deepest cut of `gainLisse`, dB (<= 0)

    // Tests look inside through this one probe.
    friend struct ::SondeMoteur;
};

} // namespace sorvelin
