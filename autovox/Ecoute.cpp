/*
 * Listens to the capture in two passes. The first measures the energy of every whole frame, since
 * the selection threshold depends on the loudest one; the second analyses the selected frames in
 * ascending order and adds them up in a Cumuls. Pitch steps and timbre comparisons rely on that
 * order. A final step turns the sums into means, fractions and percentiles, and it runs only when
 * at least one frame was selected.
 */
#include "autovox/Ecoute.h"

#include "autovox/Hauteur.h"
#include "autovox/Statistiques.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace sorvelin::autovox
{

namespace
{
// A frame is heard when its energy is within 30 dB of the loudest one.
constexpr double partSelection = 0.001;

constexpr double grilleDebut = 40.0;
constexpr double grilleFinMax = 16000.0;
constexpr double grillePartDeFrequence = 0.3;
constexpr int grillePointsParOctave = 48;

// A grid point lies on harmonic k of f0 within ±0.06 octave, k = 1 … 6.
constexpr double ecartHarmonique = 0.06;
constexpr int harmoniquesTestees = 6;

// Sibilance: an unvoiced frame with more than 30 % of its 80 Hz … fmax energy
// above 4 kHz.
constexpr double sifflanteDebut = 4000.0;
constexpr double sifflantePart = 0.3;
constexpr double bandeUtileDebut = 80.0;

// Timbre profile: twelve third-octave bands from 315 Hz.
constexpr int bandesProfil = 12;
constexpr double profilPremierCentre = 315.0;

// Pitch steps between consecutive voiced frames, cents: longer ones are
// jumps, not steps; shorter than 1.5 a steady pitch.
constexpr double sautMax = 100.0;
constexpr double sautStable = 1.5;

constexpr double centreDemiLargeur = 0.08; // octave, of a grid point's centre band

using Profil = std::array<double, bandesProfil>;

// Running sums over the selected frames.
struct Cumuls
{
    std::vector<double> somme;
    std::vector<double> harmoniques;
    std::vector<double> clartes;
    std::vector<double> fondamentales;
    std::vector<double> sauts;
    std::vector<std::pair<int, Profil>> profils;
    int voisees = 0;
    int sifflantes = 0;
    // Together with the zero pitch below, marks that no frame has been analysed yet, so the first
    // one yields no pitch step.
    int debutPrecedente = -1;
    double f0Precedente = 0.0;
};

// Returns the starts of the frames loud enough to count, using p as a scratch buffer. Samples left
// after the last whole frame are ignored, and a capture shorter than one frame selects nothing.
std::vector<int> selectionner(const juce::AudioBuffer<float>& capture, Spectres& spectres, std::vector<double>& p)
{
    std::vector<int> debuts;
    std::vector<double> energies;
    for (long debut = 0; debut + spectres.taille <= capture.getNumSamples(); debut += spectres.pas)
    {
        spectres.puissance(capture, (int) debut, p);
        double e = 0.0;
        for (double v : p)
            e += v;
        debuts.push_back((int) debut);
        energies.push_back(e);
    }
    double emax = 0.0;
    for (double e : energies)
        emax = std::max(emax, e);

    std::vector<int> choisies;
    // In pure silence the threshold would be 0 and every frame would pass it; an empty list is
    // returned instead.
    if (!(emax > 0.0))
        return choisies;
    for (size_t i = 0; i < debuts.size(); ++i)
        if (energies[i] >= partSelection * emax)
            choisies.push_back(debuts[i]);
    return choisies;
}

// Band levels in dB with their own mean subtracted, so that a plain change of loudness between two
// frames does not count as a change of timbre.
Profil profilTiers(const Spectre& s)
{
    Profil niveaux{};
    double moyenne = 0.0;
    for (int k = 0; k < bandesProfil; ++k)
    {
        const double f = profilPremierCentre * std::pow(2.0, k / 3.0);
        niveaux[(size_t) k] = enDecibels(s.energie(f * std::pow(2.0, -1.0 / 6.0), f * std::pow(2.0, 1.0 / 6.0)));
        moyenne += niveaux[(size_t) k];
    }
    moyenne /= bandesProfil;
    for (auto& n : niveaux)
        n -= moyenne;
    return niveaux;
}

// Adds at most 1 per grid point and frame, which lets conclure divide by the frame count to get a
// fraction. For a pitch of 200 Hz, the second harmonic marks the points from about 384 to 417 Hz.
void marquerHarmoniques(const std::vector<double>& grille, double f0, std::vector<double>& harmoniques)
{
    for (size_t i = 0; i < grille.size(); ++i)
        for (int k = 1; k <= harmoniquesTestees; ++k)
            if (std::abs(std::log2(grille[i] / (k * f0))) <= ecartHarmonique)
            {
                harmoniques[i] += 1.0;
                break;
            }
}

void analyserTrame(int debut, const std::vector<double>& p, Spectres& spectres, const std::vector<double>& grille,
                   Cumuls& c)
{
    for (size_t k = 0; k < p.size(); ++k)
        c.somme[k] += p[k];

    const auto hauteur = hauteurDeTrame(spectres.autocorrelation(p), spectres);
    const Spectre propre(p, spectres.hzParCase);

    if (hauteur.voisee())
    {
        ++c.voisees;
        c.clartes.push_back(hauteur.clarte);
        c.fondamentales.push_back(hauteur.f0);
        marquerHarmoniques(grille, hauteur.f0, c.harmoniques);
        // Selected frames may have gaps between them; a step is taken only when the previous one
        // started exactly one hop earlier, so a pause never counts as a pitch movement.
        if (c.debutPrecedente == debut - spectres.pas && c.f0Precedente > 0.0)
        {
            // In cents, 1200 to the octave: 220 to 222 Hz is about 16 and is kept, 220 to 247 Hz
            // about 200 and is left out as a jump.
            const double saut = std::abs(1200.0 * std::log2(hauteur.f0 / c.f0Precedente));
            if (saut < sautMax)
                c.sauts.push_back(saut);
        }
    }
    else
    {
        // At 44.1 kHz the 16 kHz limit applies; at 32 kHz the rate lowers it to 14.4 kHz. Both
        // energies share this upper edge, so their ratio compares like with like.
        const double fmax = std::min(0.45 * spectres.frequence, grilleFinMax);
        if (propre.energie(sifflanteDebut, fmax) > sifflantePart * propre.energie(bandeUtileDebut, fmax))
            ++c.sifflantes;
    }

    c.profils.emplace_back(debut, profilTiers(propre));
    // Updated last, because the step above needs the values of the preceding frame.
    c.debutPrecedente = debut;
    c.f0Precedente = hauteur.f0;
}

// Median, over the frames one frame length apart, of how much their timbre
// profiles differ.
double variationDuTimbre(const std::vector<std::pair<int, Profil>>& profils, int ecart)
{
    std::vector<double> ecarts;
    size_t j = 0;
    for (const auto& [debut, profil] : profils)
    {
        // Starts are ascending, so j never has to move back and one sweep pairs all the frames.
        while (j < profils.size() && profils[j].first < debut + ecart)
            ++j;
        // The frame exactly one length later may not have been selected; this one then has no
        // partner and adds nothing to the median.
        if (j == profils.size() || profils[j].first != debut + ecart)
            continue;
        double somme = 0.0;
        for (int k = 0; k < bandesProfil; ++k)
            somme += std::abs(profil[(size_t) k] - profils[j].second[(size_t) k]);
        ecarts.push_back(somme / bandesProfil);
    }
    return mediane(std::move(ecarts), 0.0);
}

// Needs at least one selected frame, as n divides everything here; ecouter returns before this
// call when there is none.
void conclure(Cumuls& c, const Spectres& spectres, Ecoute& e)
{
    const double n = (double) e.trames.size();
    for (auto& v : c.somme)
        v /= n;
    e.spectre = Spectre(c.somme, spectres.hzParCase);
    for (auto& h : c.harmoniques)
        h /= n;
    e.harmoniques = std::move(c.harmoniques);

    // Uses the same ±0.08 octave band as the level test in choisirBosses, so its 40 dB limit
    // compares equal widths.
    for (double g : e.grille)
        e.crete = std::max(
            e.crete, e.spectre.niveau(g * std::pow(2.0, -centreDemiLargeur), g * std::pow(2.0, centreDemiLargeur)));

    // Both shares are taken over all selected frames, so the sibilant one is not a share of the
    // unvoiced frames alone.
    e.partVoisee = c.voisees / n;
    e.partSifflante = c.sifflantes / n;
    e.clarteMediane = mediane(c.clartes, e.clarteMediane);
    e.variationTimbre = variationDuTimbre(c.profils, spectres.taille);
    e.f0Median = rang(c.fondamentales, 1, 2, e.f0Median);
    e.f0Bas = rang(c.fondamentales, 1, 10, e.f0Bas);
    e.f0Haut = rang(c.fondamentales, 9, 10, e.f0Haut);
    // Without any step the stable share keeps its default of 1, which voixDuSon reads as a pitch
    // that does not move.
    if (!c.sauts.empty())
    {
        const auto stables = std::count_if(c.sauts.begin(), c.sauts.end(), [](double s) { return s < sautStable; });
        e.partStable = (double) stables / (double) c.sauts.size();
    }
    e.sautMedian = mediane(c.sauts, e.sautMedian);
}
} // namespace

std::vector<double> grilleAnalyse(double frequence)
{
    std::vector<double> grille;
    const double fin = std::min(grillePartDeFrequence * frequence, grilleFinMax);
    for (int i = 0;; ++i)
    {
        // Computed from the index rather than by repeated multiplication, so rounding does not
        // build up: point 48 is 80 Hz, point 96 is 160 Hz.
        const double g = grilleDebut * std::pow(2.0, (double) i / grillePointsParOctave);
        if (!(g <= fin))
            break;
        grille.push_back(g);
    }
    return grille;
}

Ecoute ecouter(const juce::AudioBuffer<float>& capture, Spectres& spectres)
{
    Ecoute e;
    std::vector<double> p;
    e.trames = selectionner(capture, spectres, p);
    e.grille = grilleAnalyse(spectres.frequence);

    Cumuls c;
    c.somme.assign((size_t) (spectres.taille / 2 + 1), 0.0);
    c.harmoniques.assign(e.grille.size(), 0.0);
    // Gives the field one zero per grid point even when no frame is selected, so that
    // choisirBosses can index it along with the grid.
    e.harmoniques = c.harmoniques;
    if (e.trames.empty())
        return e;

    for (int debut : e.trames)
    {
        // The power spectrum is computed again because the selection kept only the frame starts,
        // not a spectrum for each frame.
        spectres.puissance(capture, debut, p);
        analyserTrame(debut, p, spectres, e.grille, c);
    }
    conclure(c, spectres, e);
    return e;
}

} // namespace sorvelin::autovox
