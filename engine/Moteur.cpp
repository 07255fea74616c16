#include "engine/Moteur.h"

#include "engine/Trame.h"
#include "engine/Vectoriel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

namespace sorvelin
{

namespace
{
// Where the displayed peak-hold spectrum starts, dB.
constexpr float niveauVide = -120.0f;

template <typename Tableau> void dimensionner(std::vector<Tableau>& parCanal, int canaux, int longueur)
{
    parCanal.resize((size_t) canaux);
    for (auto& v : parCanal)
        v.assign((size_t) longueur, 0.0f);
}

// Piecewise-linear frequency weights: zero at the bottom, a ramp up to 1,
// 1 through the mids, then a slow fall towards a floor in the top octave.
float poidsVoixA(double f)
{
    if (f < 120.0)
        return 0.0f;
    if (f < 260.0)
        return (float) ((f - 120.0) / 140.0);
    if (f <= 9000.0)
        return 1.0f;
    return (float) std::max(2.0 - f / 9000.0, 0.45);
}

// The window's autocorrelation at lags 0..N/2, N²/4 products: computed once
// per frame size for the whole process (each Auto trial prepares an engine)
// and kept.
const std::vector<float>& autocorrelationDeFenetre(const std::vector<float>& fenetre)
{
    static std::mutex verrou;
    static std::map<size_t, std::vector<float>> parTaille;
    const size_t n = fenetre.size();
    const std::lock_guard<std::mutex> garde(verrou);
    auto& a = parTaille[n];
    if (a.empty())
    {
        a.resize(n / 2 + 1);
        for (size_t l = 0; l <= n / 2; ++l)
        {
            double s = 0.0;
            for (size_t i = 0; i + l < n; ++i)
                s += (double) fenetre[i] * fenetre[i + l];
            a[l] = (float) s;
        }
    }
    return a;
}

// Samples in and out of one channel, over a stretch where the delay line
// does not wrap: each input sample goes to the hop being collected and to
// the delay line, each output sample is the corrected signal (or, when the
// removed part is heard, the delayed input minus it). The arrays never
// overlap (the host's block is not ours), so the loop runs on vector
// registers.
SORVELIN_VECTORIEL void echanger(float* __restrict bloc, float* __restrict entree, const float* __restrict sortie,
                                 float* __restrict ligne, int m, bool retrait)
{
    for (int j = 0; j < m; ++j)
    {
        // A sample that is not a number is heard as silence, so that one bad
        // sample cannot spread through the transforms and the long-term
        // statistics. Infinities and NaNs have every exponent bit set.
        std::uint32_t bits;
        std::memcpy(&bits, &bloc[j], sizeof bits);
        const float x = (bits & 0x7f800000u) != 0x7f800000u ? bloc[j] : 0.0f;
        entree[j] = x;
        // The delay line is read before it is written: the dry signal comes
        // out exactly `taille` samples late, like the corrected one.
        const float y = retrait ? ligne[j] - sortie[j] : sortie[j];
        ligne[j] = x;
        bloc[j] = y;
    }
}

float poidsInstrumentA(double f, double debut, double largeurRampe)
{
    if (f < debut)
        return 0.0f;
    if (f < debut + largeurRampe)
        return (float) ((f - debut) / largeurRampe);
    if (f <= 12000.0)
        return 1.0f;
    return (float) std::max(1.0 - (f - 12000.0) / 20000.0, 0.6);
}
} // namespace

Moteur::~Moteur() = default;

void Moteur::preparer(double nouvelleFrequence, int nouveauxCanaux)
{
    echantillonnage = nouvelleFrequence > 0.0 ? nouvelleFrequence : 48000.0;
    canaux = nouveauxCanaux < 2 ? 1 : 2;

    const int ordre = ordreTrame(echantillonnage);
    taille = 1 << ordre;
    pas = taille / 4;
    cases = taille / 2 + 1;
    const auto n = (size_t) taille;

    fft = std::make_unique<Transformee>(ordre, canaux == 2);

    fenetre.resize(n);
    for (size_t i = 0; i < n; ++i)
        fenetre[i] = std::sqrt(0.5f - 0.5f * std::cos(juce::MathConstants<float>::twoPi * (float) i / (float) taille));

    double somme = 0.0;
    for (int k = 0; k * pas < taille; ++k)
    {
        const double w = fenetre[(size_t) (k * pas)];
        somme += w * w;
    }
    normalisation = (float) (1.0 / somme);
    // The inverse transforms leave their samples N times too large; 1/N is a
    // power of two, and so is the overlap-add's gain: folded into the
    // synthesis window, they change no rounding.
    const float gainSortie = normalisation / (float) taille;
    fenetreSortie.resize(n);
    for (size_t i = 0; i < n; ++i)
        fenetreSortie[i] = fenetre[i] * gainSortie;

    dimensionner(trames, canaux, taille);
    debutsTrame.assign((size_t) canaux, 0);
    dimensionner(entrees, canaux, pas);
    dimensionner(sorties, canaux, taille);
    debutSortie = 0;
    dimensionner(spectres, canaux, taille + 2); // N samples in, N / 2 + 1 bins out
    signal.assign(n, 0.0f);
    signauxPaires.assign(fft->paires() ? 2 * n : 0, 0.0f);
    dimensionner(blocsSortie, canaux, pas);
    dimensionner(retards, canaux, taille);

    const auto nc = (size_t) cases;
    for (auto* v : {&zone, &puissance, &spectreFin, &spectreTiers, &moyenne, &moyenneLarge, &gain, &gainLisse,
                    &poidsVoix, &poidsResonancesInstrument, &poidsEquilibreInstrument, &moyenneFine, &masqueFondamental,
                    &masqueHarmoniques, &masqueHarmoniquesLisse, &exces, &excesLisse, &masqueFondamentalLisse})
        v->assign(nc, 0.0f);
    facteurs.assign(2 * nc, 0.0f);
    for (auto* v : {&niveauFin, &niveauTiers, &termeEquilibre, &ecartResonance, &persistance, &inclinaison, &limiteVoix,
                    &limiteInstrument})
        v->assign(nc, 0.0f);
    amplitudesCourbe.assign(nc, 0.0f);
    correlateur.preparer(ordre);
    autocorrelation.assign(n / 2 + 1, 0.0f);
    autocorrelationFenetre.assign(n / 2 + 1, 0.0f);
    correlationNormalisee.assign(n / 2 + 1, 0.0f);
    cumul.assign(nc + 1 + Lissage::marge, 0.0);

    const double hzParCase = echantillonnage / taille;
    lissage24.preparer(cases, hzParCase, 1.0 / 24.0);
    lissageTiers.preparer(cases, hzParCase, 1.0 / 3.0);
    lissageLarge.preparer(cases, hzParCase, 1.5);
    lissage12.preparer(cases, hzParCase, 1.0 / 12.0);
    lissage6.preparer(cases, hzParCase, 1.0 / 6.0);

    const auto& autocorrelationConnue = autocorrelationDeFenetre(fenetre);
    std::copy(autocorrelationConnue.begin(), autocorrelationConnue.end(), autocorrelationFenetre.begin());

    // Per-frame smoothing coefficients: 2 s for the level compensation and
    // the harmonic masks, 3 s for the excess and the long-term average.
    coefCompensation = coefMasques = (float) std::exp(-pas / (2.0 * echantillonnage));
    coefExces = coefMoyenne = (float) std::exp(-pas / (3.0 * echantillonnage));

    std::fill(zone.begin(), zone.end(), 1.0f);
    zoneBas = zoneHaut = -1.0f;
    debutPlein = 0;
    finPlein = cases;

    for (size_t k = 0; k < nc; ++k)
    {
        const double f = (double) k * hzParCase;
        poidsVoix[k] = poidsVoixA(f);
        poidsResonancesInstrument[k] = poidsInstrumentA(f, 100.0, 100.0);
        poidsEquilibreInstrument[k] = poidsInstrumentA(f, 60.0, 60.0);
        // Brightness: a tilt linear in log-frequency from 100 Hz to 10 kHz.
        inclinaison[k] = (float) juce::jlimit(-1.0, 1.0, std::log2(std::max(f, 20.0) / 1000.0) / 3.32);
        // Balance: no boost at the bottom, at most 4 dB (voice below 6 kHz)
        // or 2 dB above.
        limiteVoix[k] = f < 200.0 ? 0.0f : (f > 6000.0 ? 2.0f : 4.0f);
        limiteInstrument[k] = f < 100.0 ? 0.0f : 2.0f;
    }

    // Every buffer above starts from zero; the display record is sized here so
    // that `traiter` never has to, and restarts from the floor only when the
    // bin count changes.
    if (courbes.spectre.size() != nc)
    {
        const juce::SpinLock::ScopedLockType garde(verrou);
        courbes.spectre.assign(nc, niveauVide);
        courbes.correction.assign(nc, 0.0f);
    }

    fondamentale = 0.0f;
    debutMasques = finMasques = debutLisses = finLisses = 0;
    position = 0;
    indexRetard = 0;
    compensation = 0.0f;
    crete = -300.0f;
    moyennePrete = false;
    largeAJour = fineAJour = excesLisseAJour = false;
    niveauTrame = -300.0f;
    trameActive = false;
    coupeMaximale = 0.0f;
    trameRejouee = 0;
}

void Moteur::copierCourbes(Courbes& copie) const
{
    const juce::SpinLock::ScopedLockType garde(verrou);
    copie.spectre.assign(courbes.spectre.begin(), courbes.spectre.end());
    copie.correction.assign(courbes.correction.begin(), courbes.correction.end());
    copie.correctionMaximale = courbes.correctionMaximale;
    copie.hzParCase = courbes.hzParCase;
}

double Moteur::octetsEnregistrement(double analyses, double resynthetises, bool instrument) const
{
    // Rows of bins per frame analysed, spectra per frame resynthesised.
    const double analysees = analyses / pas;
    const double lignes = instrument ? 6.0 : 4.0;
    const double resynthetisees = resynthetises / pas;
    return sizeof(float) * (analysees * lignes * cases + resynthetisees * canaux * (taille + 2));
}

void Moteur::reserverEnregistrement(Enregistrement& e, double analyses, double resynthetises, bool instrument) const
{
    // One frame more than the hops, for a partial last block.
    const auto analysees = (size_t) std::ceil(analyses / pas) + 1;
    const auto resynthetisees = (size_t) std::ceil(resynthetises / pas) + 1;
    const auto ligne = analysees * (size_t) cases;
    for (auto* v : {&e.equilibre, &e.ecart, &e.masque, &e.puissance})
        v->reserve(ligne);
    if (instrument)
        for (auto* v : {&e.persistance, &e.masqueLisse})
            v->reserve(ligne);
    e.indexSpectres.reserve(analysees);
    e.spectres.reserve(resynthetisees * (size_t) canaux * (size_t) (taille + 2));
}

void Moteur::traiter(float* const* blocs, int nbCanaux, int nbEchantillons, const Reglages& reglages)
{
    // An engine that was never prepared has nothing to stream through.
    if (nbEchantillons <= 0 || retards.empty())
        return;

    // Decaying tails would otherwise slow every transform to a crawl.
    const juce::ScopedNoDenormals pasDeDenormaux;

    const int n = blocs == nullptr ? 0 : juce::jlimit(0, canaux, nbCanaux);
    const bool retrait = reglages.retrait;
    int i = 0;
    while (i < nbEchantillons)
    {
        const int m = std::min(nbEchantillons - i, pas - position);

        // The delay line advances with the hop being collected, and the hop
        // divides the frame: these m samples never run past the line's end.
        jassert(indexRetard + m <= taille);
        for (int c = 0; c < n; ++c)
            echanger(blocs[c] + i, entrees[(size_t) c].data() + position, blocsSortie[(size_t) c].data() + position,
                     retards[(size_t) c].data() + indexRetard, m, retrait);
        indexRetard = (indexRetard + m) % taille;

        position += m;
        i += m;

        if (position == pas)
        {
            // The hop replaces the oldest samples of the frame ring. A
            // channel missing from this block keeps its last frame.
            for (int c = 0; c < n; ++c)
            {
                auto& debut = debutsTrame[(size_t) c];
                std::copy(entrees[(size_t) c].begin(), entrees[(size_t) c].end(), trames[(size_t) c].begin() + debut);
                debut = (debut + pas) % taille;
            }

            trame(reglages);

            // Every prepared channel advances, even one missing from this
            // block: its accumulator would otherwise keep summing the same
            // frame and burst out when the channel comes back. The oldest
            // hop of each accumulator is complete: it comes out, and its
            // place starts the next frame's tail at zero.
            for (int c = 0; c < canaux; ++c)
            {
                auto& s = sorties[(size_t) c];
                const auto premier = s.begin() + debutSortie;
                std::copy(premier, premier + pas, blocsSortie[(size_t) c].begin());
                std::fill(premier, premier + pas, 0.0f);
            }
            debutSortie = (debutSortie + pas) % taille;
            position = 0;
        }
    }
}

} // namespace sorvelin
