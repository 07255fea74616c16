#pragma once

#include "engine/Allocateurs.h"
#include "engine/Analyse.h"
#include "engine/Courbe.h"
#include "engine/Flux.h"
#include "engine/Publication.h"
#include "engine/Reglages.h"
#include "engine/Voies.h"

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
// A chain of stages, each prepared here: the streaming (`Flux`) hands each
// frame's spectra to the analysis (`Analyse`), whose terms make the curve
// (`Courbe`); the streaming resynthesises the frame with the curve's factors
// and the display record (`Publication`) takes the frame's levels and curve.
// A stereo engine may instead split its channels into two signals, each
// analysed and corrected on its own (`Voies`), as `Reglages::stereo` asks.
//
// Everything is sized in `preparer`; `traiter` allocates nothing and takes no
// lock but the display record's, which `copierCourbes` takes too.
class Moteur
{
  public:
    using Courbes = CourbesAffichees;

    // Offline trials of several amounts over the same input. A first run
    // records, frame by frame, all that the amounts ("resonances" and
    // "profondeur") do not change: the analysis's terms and the spectra of
    // the frames resynthesised. Later runs replay it into the curve alone
    // and resynthesise the recorded spectra, which comes out bit for bit as
    // in a full run. Every other setting, the input and the block sizes must
    // be those of the recording.
    class Enregistrement
    {
      public:
        int nombreTrames() const { return trames; }

      private:
        friend class Moteur;

        int cases = 0;
        int canaux = 0;
        int taille = 0;
        int trames = 0;
        bool instrument = false;
        using Lignes = std::vector<float, AllocateurGrand<float>>;
        // One row of `cases` values per frame, as in `Termes`.
        Lignes equilibre;
        Lignes ecart;
        Lignes masque;
        Lignes persistance; // instrument mode
        Lignes masqueLisse; // instrument mode
        Lignes puissance;
        // The spectra of the frames that were resynthesised: -1 for the others.
        std::vector<int> indexSpectres;
        Lignes spectres; // `canaux` × (taille + 2) per resynthesised frame
    };

    // How an offline trial runs. Trials correct both channels with one curve,
    // whatever `Reglages::stereo` says.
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

    Moteur(const Moteur&) = delete;
    Moteur& operator=(const Moteur&) = delete;

    void preparer(double frequence, int canaux);
    void traiter(float* const* blocs, int nbCanaux, int nbEchantillons, const Reglages& reglages);

    // The delay the engine adds, samples: its frame length once prepared, 0
    // before.
    int latence() const { return flux.prepare() ? flux.taille() : 0; }
    // The sample rate it was prepared for, Hz.
    double frequence() const { return echantillonnage; }
    // Copies the display record under its lock, into vectors whose memory is
    // reused when they already have the size.
    void copierCourbes(Courbes& copie) const { publication.copier(copie); }

    // Offline trials: `traiter` as the options ask.
    void traiterHorsLigne(float* const* blocs, int nbCanaux, int nbEchantillons, const Reglages& reglages,
                          const OptionsHorsLigne& options);

    // Memory, bytes, that a recording of this preparation takes when a run
    // analyses `analyses` samples and resynthesises `resynthetises`.
    double octetsEnregistrement(double analyses, double resynthetises, bool instrument) const;
    // Reserves that memory in `e` before a run records into it, so that the
    // recording grows without moving what it holds.
    void reserverEnregistrement(Enregistrement& e, double analyses, double resynthetises, bool instrument) const;

  private:
    // A live frame: analysis, curve, resynthesis, publication.
    void trame(const Reglages& reglages);
    // The same with the channels split into two signals.
    void trameEnDeux(const Reglages& reglages, ModeStereo mode);
    // Hands the long-term statistics over to the analyses of a new way.
    void changerDeMode(ModeStereo mode);
    // The resynthesis with the curve's factors (none when inactive), from
    // the frame's own spectra or from `sources`.
    void resynthetiser(const Reglages& reglages, const float* const* sources = nullptr);
    // The frame's levels and curve into the display record.
    void publier();
    // A frame with the channels on one curve: analysed, and, offline, maybe
    // recorded and not resynthesised.
    void trameAnalysee(const Reglages& reglages, Enregistrement* e, bool resynthese);
    void enregistrer(Enregistrement& e, const Termes& termes, const SpectresTrame& spectres, const Reglages& reglages,
                     bool resynthese) const;
    // An offline frame replayed from a recording into the curve.
    void trameRejouee(const Reglages& reglages, const Enregistrement& e, bool resynthese);

    double echantillonnage = 48000.0; // sample rate, Hz
    Flux flux;
    Analyse analyse;
    Courbe courbe;
    Publication publication;
    Voies voies;                        // prepared for a stereo engine only
    ModeStereo mode = ModeStereo::liee; // the way of the last live frame
    int prochaineRejouee = 0;           // the next recorded frame a replay reads

    // Tests look at the stages through this one probe.
    friend struct ::SondeMoteur;
};

} // namespace sorvelin
