#pragma once

#include "engine/Autocorrelation.h"
#include "engine/Flux.h"
#include "engine/Lissage.h"
#include "engine/Poids.h"
#include "engine/Reglages.h"
#include "engine/Termes.h"

#include <vector>

namespace sorvelin
{

// The analysis of a frame: its spectra in, the terms the curve is made of
// out. It follows the track over time: the activity gate, the long-term
// average, the pitch and its harmonic masks, the lasting excess of the fine
// spectrum over its neighbourhood.
class Analyse
{
  public:
    // Frames of 2^ordre samples at `frequence`, analysed through `fenetre`;
    // every statistic starts from zero.
    void preparer(double frequence, int ordre, int canaux, const std::vector<float>& fenetre);

    // One frame. The terms point into this stage and hold until the next
    // call.
    const Termes& analyser(const SpectresTrame& spectres, const Reglages& reglages);

    // Takes over the long-term statistics of another analysis (`a`), or of
    // two combined (`a` and `b`: their average powers summed with the weight
    // `k`, the mean of the rest), in place of its own: the long-term
    // average, the lasting excess, the smoothed masks. Two have both taken
    // over from this one: what is left in their averages of the one it gave
    // them is counted once, not once for each (a sum of two would otherwise
    // double it at every round trip). Of two, one that has measured nothing
    // since it took over holds only what it was given, and gives nothing
    // back: it counts as silent; when neither has, this one keeps its own.
    // The activity gate's peak starts over: it follows a signal's own level,
    // which the other one need not share. Allocates nothing.
    void reprendre(const Analyse& a, const Analyse* b = nullptr, float k = 1.0f);
    // Whether an active frame has been measured since the last `reprendre`
    // (or `preparer`).
    bool aMesure() const { return mesure; }

    // What the last frame measured.
    const std::vector<float>& niveauFin() const { return niveauxFins; } // dB of the fine spectrum
    const std::vector<float>& spectreFin() const { return fin; }        // its power
    float fondamentale() const { return hauteur; }                      // Hz, 0 when none
    float crete() const { return niveauCrete; }                         // the activity gate's recent peak, dB
    const std::vector<float>& masqueHarmoniques() const { return harmoniques; }
    const std::vector<float>& masqueFondamental() const { return fondamental; }

    // The long-term statistics.
    bool moyennePrete() const { return pret; }
    const std::vector<float>& moyenne() const { return moyenneLongue; }
    const std::vector<float>& exces() const { return excesLong; }
    const std::vector<float>& masqueHarmoniquesLisse() const { return harmoniquesLisses; }
    const std::vector<float>& masqueFondamentalLisse() const { return fondamentalLisse; }
    // Their smoothings as the last frame's terms read them: the average's
    // broad and sixth-octave ones, the excess's third-octave one.
    const std::vector<float>& moyenneLarge() const { return large; }
    const std::vector<float>& moyenneFine() const { return sixte; }
    const std::vector<float>& excesLisse() const { return excesTiers; }
    const Lissage& lissageLarge() const { return lissage15; }
    const Lissage& lissageFin() const { return lissage6; }
    const Lissage& lissageTiers() const { return lissage3; }

    // Per-frame coefficients of the one-pole smoothings.
    float coefMoyenne() const { return coefMoy; }
    float coefExces() const { return coefEx; }
    float coefMasques() const { return coefMasq; }
    // The window's own autocorrelation by lag, 0..N/2.
    const std::vector<float>& autocorrelationFenetre() const { return correlationFenetre; }
    const Poids& poids() const { return ponderations; }

  private:
    void mesurer(const SpectresTrame& spectres);
    void moyenner();
    void lisserMoyenne(bool fine);
    void chercherFondamentale();
    void marquerHarmoniques(bool instrument);
    void lisserMasquesEtExces();
    void preparerTermes(const Reglages& reglages);

    double echantillonnage = 48000.0;
    int taille = 2048;
    int cases = 1025;
    int canaux = 2;
    Poids ponderations;

    std::vector<float> puissance;
    std::vector<float> fin;   // fine (1/24 octave) spectrum, power
    std::vector<float> tiers; // third-octave spectrum, power
    std::vector<float> niveauxFins;
    std::vector<float> niveauxTiers;
    float niveauTrame = -300.0f; // loudest bin of the fine spectrum, dB
    float niveauCrete = -300.0f;
    bool active = false;
    bool mesure = false;

    std::vector<float> moyenneLongue;
    bool pret = false;
    // The weight the average taken over at the last `reprendre` still has in
    // the long-term one: 1 then, times the average's coefficient at each
    // active frame.
    float partReprise = 0.0f;
    float coefMoy = 0.0f;
    std::vector<float> large; // broad smoothing of the average
    std::vector<float> sixte; // sixth-octave smoothing of the average

    std::vector<float> fondamental; // this frame's protection of the fundamental
    std::vector<float> harmoniques; // this frame's harmonic bumps
    std::vector<float> harmoniquesLisses;
    std::vector<float> fondamentalLisse;
    int debutMasques = 0, finMasques = 0; // the bins the masks' bumps cover (zero elsewhere)
    int debutLisses = 0, finLisses = 0;   // the bins the smoothed masks may be non-zero in
    float coefMasq = 0.0f;
    float hauteur = 0.0f;
    Autocorrelation correlateur;
    // N times the frame's circular autocorrelation by lag, 0..N/2 (the lags searched written).
    std::vector<float> autocorrelation;
    std::vector<float> correlationFenetre;
    std::vector<float> correlationNormalisee; // by lag, tapering removed

    std::vector<float> excesLong;
    std::vector<float> excesTiers;
    float coefEx = 0.0f;

    std::vector<double> cumul; // prefix sums of the smoothings, `Lissage::marge` entries beyond n + 1
    Lissage lissage24, lissage3, lissage15, lissage6;

    // The terms.
    std::vector<float> termeEquilibre;
    std::vector<float> ecartResonance;
    std::vector<float> persistance;
    Termes termes;
};

} // namespace sorvelin
