#pragma once

#include "engine/Lissage.h"
#include "engine/Poids.h"
#include "engine/Reglages.h"
#include "engine/Termes.h"

#include <vector>

namespace sorvelin
{

// The correction curve of a frame: its terms and the settings in, the gain
// of each bin and the level compensation out. The curve is limited to
// -15..+6 dB, shaped by the processed zone and smoothed over a twelfth of an
// octave; the compensation gives the zone back, over about 2 s, the power
// the curve takes from it (at most 3 dB either way).
class Courbe
{
  public:
    // Frames of 2^ordre samples at `frequence`; the zone whole, no
    // compensation.
    void preparer(double frequence, int ordre);

    // One frame.
    void calculer(const Termes& termes, const Reglages& reglages);

    // The linear factor of each bin, the curve's amplitude times the
    // compensation's, given twice (real and imaginary parts): computed when
    // asked, from the last frame's curve.
    const float* facteurs();

    // Takes over the level compensation of another curve, dB, when the
    // engine switches how it splits the channels.
    void reprendre(float compensationEnCours) { niveau = compensationEnCours; }

    const std::vector<float>& gain() const { return brut; }            // before its smoothing, dB
    const std::vector<float>& gainLisse() const { return lisse; }      // the applied curve, dB
    float compensation() const { return niveau; }                      // dB, applied across the zone
    float coupeMaximale() const { return coupe; }                      // deepest cut of the curve, dB (<= 0)
    float coefCompensation() const { return coef; }                    // its one-pole coefficient per frame
    const std::vector<float>& zone() const { return ponderationZone; } // 0..1 by bin
    float zoneBas() const { return bas; }
    float zoneHaut() const { return haut; }

  private:
    void calculerZone(float bas, float haut);
    // `p`: the frame's power by bin.
    void compenser(bool actif, const float* p);

    double echantillonnage = 48000.0;
    int taille = 2048;
    int cases = 1025;
    Poids poids;
    Lissage lissage12;
    std::vector<double> cumul;

    std::vector<float> ponderationZone;
    int debutPlein = 0, finPlein = 0; // the bins [debutPlein, finPlein) where the zone is 1
    float bas = -1.0f;
    float haut = -1.0f;

    std::vector<float> brut;
    std::vector<float> lisse;
    std::vector<float> amplitudes; // 10^(gainLisse / 20)
    std::vector<float> lineaires;  // the factors, twice per bin
    float niveau = 0.0f;
    float coef = 0.0f;
    float coupe = 0.0f;
};

} // namespace sorvelin
