#pragma once

#include "quendal/analyseur/Reechantillonneur.h"

#include <vector>

// Tests only.
struct SondeAnalyseur;

namespace quendal
{

// Loudness and spectrum meter after ITU-R BS.1770-4 / EBU R 128: K-weighting,
// 400 ms blocks every 100 ms, absolute gate at -70 LUFS and a relative gate.
// Besides the gated loudness it keeps 3 s short-term energies, a true-peak
// estimate, long-term and exponentially averaged spectra of the mid and side
// signals and stereo energy sums.
//
// Any rate is analysed at the nearest of 12, 24, 48, 96 or 192 kHz when a
// small rational ratio reaches it (44.1 kHz → 48 kHz by 160/147); otherwise
// at its own rate with K-weighting designed for it.
//
// Built, prepared and fed for one measurement on a worker thread; `preparer`
// resets everything. Not for the audio thread: `ajouter` grows its buffers.
class Analyseur
{
  public:
    struct Gating
    {
        double sonie = 0.0;       // LUFS, -infinity when no block passes
        std::vector<int> retenus; // indices of the blocks kept
    };

    // What a measurement found.
    struct Bilan
    {
        double sonie = 0.0;         // integrated loudness, LUFS
        double energieBandes = 0.0; // total energy of the six bands
        double parts[6] = {};       // band shares in dB (-40 at the lowest)
        bool muet = true;           // nothing measurable was heard
        double crete = 0.0;         // highest true-peak estimate, linear (1 = full scale)
    };

    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

        double traiter(double x)
        {
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }
    };

    // Energies of the mid, side, L·R, L·L and R·R signals.
    struct SommesStereo
    {
        double milieu = 0.0, cote = 0.0, produit = 0.0, gauche = 0.0, droite = 0.0;
    };

    // What a measurement keeps. `tout`: everything above. `sonieEtMilieu`:
    // the gated loudness, the true peak and the long-term mid spectrum only,
    // that spectrum from one frame every N samples rather than every N / 2
    // (for whole files, at a fraction of the cost). `sonie`: no spectrum
    // either. What is kept is computed as with `tout`, but the spectrum's
    // frames.
    enum class Portee
    {
        tout,
        sonieEtMilieu,
        sonie
    };

    Analyseur() = default;
    Analyseur(const Analyseur&) = delete;
    Analyseur& operator=(const Analyseur&) = delete;

    void preparer(double frequence, int canaux, Portee portee = Portee::tout);

    // n samples per channel at `frequence`; `droite` may be null (channel 0
    // is then used for both).
    void ajouter(const float* gauche, const float* droite, int n);

    // In-place complex forward FFT; the length must be a power of two no
    // larger than the analyser's own. Shorter than 2 (or malformed) is left
    // as is.
    void fft(std::vector<double>& re, std::vector<double>& im) const;

    // Two-stage gating of mean-square block energies.
    static Gating gating(const std::vector<double>& energies, double seuilRelatif);

    Bilan bilan() const;

    // Long-term mean power of the mid signal per FFT bin, bins `pasHz` apart
    // from 0 Hz; empty before the first FFT frame.
    struct Spectre
    {
        std::vector<double> puissance;
        double pasHz = 0.0;
    };
    Spectre spectreLongTerme() const;

  private:
    // n samples per channel at `frequenceAnalyse`.
    void ajouterInterne(const float* gauche, const float* droite, int n);
    // The same for the lighter reaches, channel by channel between the
    // events (block ends, frames): the kept results are those of
    // `ajouterInterne`, to the bit.
    void ajouterLeger(const float* gauche, const float* droite, int n);
    std::vector<double> cretesEchantillons; // work buffer of `ajouterLeger`
    // The lighter reaches transform two frames at once (one as the real
    // part, the next as the imaginary part); a frame waiting for its pair
    // sits windowed in `im`.
    bool trameEnAttente = false;
    void trameLegere();
    // The mid spectrum's sums and their frame count, the waiting frame
    // included.
    std::vector<double> sommesDuMilieu(long& trames) const;
    // Block energies of the lighter reaches, from quarter-block sums of the
    // K-weighted squares (when a block is exactly four hops).
    double partielQuart[2] = {};
    std::vector<double> quarts[2]; // the last four quarters, per channel, circular
    long indexQuart = 0, quartsVus = 0;
    long prochainQuart = 0;
    bool parQuarts = false;

    // Input
    double frequence = 48000.0;
    bool reechantillonne = false;
    Reechantillonneur reechantillonneurs[2];
    std::vector<float> tampons[2];

    // FFT twiddles: stage of half-size m at m - 1 … 2m - 2.
    std::vector<double> cosinus, sinus;

    double frequenceAnalyse = 48000.0;
    int canaux = 2;
    Portee portee = Portee::tout;
    long tramesMax = 0;

    // K-weighting: stage 1 channel 0, stage 1 channel 1, stage 2 channel 0,
    // stage 2 channel 1.
    Biquad filtres[4];

    // Gating blocks and short-term windows, in samples at frequenceAnalyse.
    long bloc = 0;
    long pasBloc = 0;
    long court = 0;
    long pasCourt = 0;
    std::vector<float> anneaux[2];
    long ecritureAnneau = 0;
    std::vector<double> energiesBlocs;
    std::vector<double> energiesCourtes;

    // True peak
    float historiqueCrete[2][4] = {};
    double crete = 0.0;
    std::vector<double> cretesParPas;
    long indexCretes = 0;
    double cretePas = 0.0;

    // Stereo sums: since preparation, over the FFT hop in progress, and
    // exponentially averaged per hop.
    SommesStereo sommesStereo, sommesPas, moyennesStereo;

    // Spectra
    int tailleFft = 0;
    int pasFft = 0;
    std::vector<float> fenetre;
    std::vector<float> anneauMilieu, anneauCote;
    long indexFft = 0;
    std::vector<double> re, im;
    std::vector<double> sommeMilieu, sommeCote;
    std::vector<double> moyenneMilieu, moyenneCote;
    long tramesSommees = 0;
    bool fige = false;
    double coefMoyenne = 0.95;
    long tramesTotales = 0;
    long echantillons = 0;

    // Sample counts at which the next block, short-term window and FFT frame
    // end.
    long prochainBloc = 0;
    long prochainCourt = 0;
    long prochaineTrame = 0;

    void concevoirPonderation();
    double energieAnneaux(long longueur) const;
    void trameFft();

    // Tests look inside through this one probe.
    friend struct ::SondeAnalyseur;
};

} // namespace quendal
