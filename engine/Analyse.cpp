#include "engine/Analyse.h"

#include "engine/Decibels.h"
#include "engine/ParCase.h"
#include "engine/Trame.h"
#include "engine/Vectoriel.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>

namespace sorvelin
{

namespace
{
// Levels (`enDb`) are 10·log10 of a power on the scale of the unnormalised
// transform; the floor keeps digital silence at -200 dB.

// Activity gate: a frame counts when it is above an absolute floor and
// within a margin of the recent loudest frame, whose memory decays slowly.
constexpr float chuteCreteParTrame = 0.02f;
constexpr float niveauPlancher = -90.0f;
constexpr float margeActivite = 25.0f;

// Pitch search: first autocorrelation peak reaching 85 % of the strongest one.
constexpr float correlationMinimale = 0.5f;
constexpr float seuilPremierPic = 0.85f;
constexpr float energieMinimale = 1e-12f;

// Harmonic bumps: about a semitone either side, at least 4 bins wide.
constexpr int harmoniquesInstrument = 12;
constexpr double demiTon = 0.029302236643492074; // 2^(1/24) - 1
constexpr double demiLargeurMinimale = 2.0;

// The excess of the fine spectrum over its third-octave neighbourhood is
// bounded before it is averaged over time.
constexpr float excesMin = -6.0f;
constexpr float excesMax = 12.0f;

// The balance's deepest cut, dB, and how far below the frame's loudest bin
// a resonance may still be cut.
constexpr float coupeEquilibreMax = 8.0f;
constexpr float margeResonances = 45.0f;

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
} // namespace

void Analyse::preparer(double frequence, int ordre, int nombreCanaux, const std::vector<float>& fenetre)
{
    echantillonnage = frequence;
    taille = 1 << ordre;
    cases = taille / 2 + 1;
    canaux = nombreCanaux < 2 ? 1 : 2;
    const auto n = (size_t) taille;
    const auto nc = (size_t) cases;
    const int pas = taille / 4;

    for (auto* v : {&puissance, &fin, &tiers, &niveauxFins, &niveauxTiers, &moyenneLongue, &large, &sixte, &fondamental,
                    &harmoniques, &harmoniquesLisses, &fondamentalLisse, &excesLong, &excesTiers, &termeEquilibre,
                    &ecartResonance, &persistance})
        v->assign(nc, 0.0f);
    correlateur.preparer(ordre);
    autocorrelation.assign(n / 2 + 1, 0.0f);
    correlationNormalisee.assign(n / 2 + 1, 0.0f);
    const auto& autocorrelationConnue = autocorrelationDeFenetre(fenetre);
    correlationFenetre.assign(autocorrelationConnue.begin(), autocorrelationConnue.end());
    cumul.assign(nc + 1 + Lissage::marge, 0.0);

    const double hzParCase = echantillonnage / taille;
    ponderations.preparer(cases, hzParCase);
    lissage24.preparer(cases, hzParCase, 1.0 / 24.0);
    lissage3.preparer(cases, hzParCase, 1.0 / 3.0);
    lissage15.preparer(cases, hzParCase, 1.5);
    lissage6.preparer(cases, hzParCase, 1.0 / 6.0);

    // Per-frame smoothing coefficients: 2 s for the harmonic masks (as for
    // the level compensation), 3 s for the excess and the long-term average.
    coefMasq = (float) std::exp(-pas / (2.0 * echantillonnage));
    coefEx = coefMoy = (float) std::exp(-pas / (3.0 * echantillonnage));

    hauteur = 0.0f;
    debutMasques = finMasques = debutLisses = finLisses = 0;
    niveauCrete = -300.0f;
    pret = false;
    partReprise = 0.0f;
    niveauTrame = -300.0f;
    active = false;
    mesure = false;

    termes.equilibre = termeEquilibre.data();
    termes.ecart = ecartResonance.data();
    termes.masque = fondamental.data();
    termes.persistance = persistance.data();
    termes.masqueLisse = fondamentalLisse.data();
    termes.puissance = puissance.data();
}

const Termes& Analyse::analyser(const SpectresTrame& spectres, const Reglages& reglages)
{
    mesurer(spectres);
    mesure = mesure || active;
    if (active)
        moyenner();
    chercherFondamentale();
    if (hauteur > 0.0f)
        marquerHarmoniques(reglages.instrument);
    if (active)
        lisserMasquesEtExces();
    preparerTermes(reglages);
    return termes;
}

void Analyse::reprendre(const Analyse& a, const Analyse* b, float k)
{
    const auto nc = (size_t) cases;
    if (a.cases != cases || (b != nullptr && b->cases != cases))
        return;
    niveauCrete = -300.0f;
    mesure = false;

    // Of two, those that measured something since they took over.
    const Analyse* premiere = &a;
    const Analyse* seconde = b;
    if (seconde != nullptr && !premiere->mesure && !seconde->mesure)
        return;
    if (seconde != nullptr && !premiere->mesure)
        std::swap(premiere, seconde);
    if (seconde != nullptr && !seconde->mesure)
        seconde = nullptr;

    const Analyse& p = *premiere;
    if (seconde == nullptr)
    {
        for (size_t i = 0; i < nc; ++i)
            moyenneLongue[i] = p.moyenneLongue[i] * k;
        std::copy(p.excesLong.begin(), p.excesLong.end(), excesLong.begin());
        std::copy(p.harmoniquesLisses.begin(), p.harmoniquesLisses.end(), harmoniquesLisses.begin());
        std::copy(p.fondamentalLisse.begin(), p.fondamentalLisse.end(), fondamentalLisse.begin());
        pret = p.pret;
        partReprise = 1.0f;
        debutLisses = p.debutLisses;
        finLisses = p.finLisses;
        return;
    }

    // Both still hold this one's average, each with its own weight: their
    // weighted sum holds it with k times the sum of the weights, of which
    // only the larger weight belongs, the rest counted twice.
    const Analyse& q = *seconde;
    const float deuxFois = std::max(0.0f, k * (p.partReprise + q.partReprise) - std::max(p.partReprise, q.partReprise));
    partReprise = 0.0f;
    for (size_t i = 0; i < nc; ++i)
    {
        moyenneLongue[i] = std::max(0.0f, (p.moyenneLongue[i] + q.moyenneLongue[i]) * k - deuxFois * moyenneLongue[i]);
        excesLong[i] = 0.5f * (p.excesLong[i] + q.excesLong[i]);
        harmoniquesLisses[i] = 0.5f * (p.harmoniquesLisses[i] + q.harmoniquesLisses[i]);
        fondamentalLisse[i] = 0.5f * (p.fondamentalLisse[i] + q.fondamentalLisse[i]);
    }
    pret = p.pret || q.pret;
    // The smoothed masks may be non-zero wherever either's were.
    const bool dansP = p.finLisses > p.debutLisses, dansQ = q.finLisses > q.debutLisses;
    debutLisses = dansP && dansQ ? std::min(p.debutLisses, q.debutLisses) : dansP ? p.debutLisses : q.debutLisses;
    finLisses = std::max(p.finLisses, q.finLisses);
    if (!dansP && !dansQ)
        debutLisses = finLisses = 0;
}

SORVELIN_VECTORIEL void Analyse::mesurer(const SpectresTrame& spectres)
{
    const auto nc = (size_t) cases;
    // The mean power of the channels (one or two), in one pass.
    float* __restrict p = puissance.data();
    const float* __restrict s0 = spectres.canal[0];
    if (canaux == 1)
        for (size_t k = 0; k < nc; ++k)
            p[k] = s0[2 * k] * s0[2 * k] + s0[2 * k + 1] * s0[2 * k + 1];
    else
    {
        const float* __restrict s1 = spectres.canal[1];
        for (size_t k = 0; k < nc; ++k)
            p[k] = (s0[2 * k] * s0[2 * k] + s0[2 * k + 1] * s0[2 * k + 1] +
                    (s1[2 * k] * s1[2 * k] + s1[2 * k + 1] * s1[2 * k + 1])) /
                   2.0f;
    }
    // Both widths over the same prefix sums.
    Lissage::cumuler(puissance, cumul);
    lissage24.moyenner(cumul, fin);
    lissage3.moyenner(cumul, tiers);

    for (size_t k = 0; k < nc; ++k)
    {
        niveauxFins[k] = enDb(fin[k]);
        niveauxTiers[k] = enDb(tiers[k]);
    }
    const float l = parCase::maximum(niveauxFins.data(), nc, -300.0f);
    niveauTrame = l;
    // A frame whose power overflowed (a corrupt, absurdly large sample) would
    // pin the peak at +inf and freeze every long-term statistic for good: it
    // counts as inactive and leaves the peak alone.
    if (!std::isfinite(l))
    {
        niveauCrete -= chuteCreteParTrame;
        active = false;
        return;
    }
    niveauCrete = std::max(niveauCrete - chuteCreteParTrame, l);
    active = l > niveauPlancher && l > niveauCrete - margeActivite;
}

SORVELIN_VECTORIEL void Analyse::moyenner()
{
    // The first active frame seeds the average instead of fading in from zero.
    const float c = pret ? coefMoy : 0.0f;
    for (size_t k = 0; k < (size_t) cases; ++k)
        moyenneLongue[k] = c * moyenneLongue[k] + (1.0f - c) * fin[k];
    pret = true;
    partReprise *= c;
}

void Analyse::lisserMoyenne(bool fine)
{
    // Both smoothings over the same prefix sums; the sixth-octave one serves
    // instrument mode only.
    Lissage::cumuler(moyenneLongue, cumul);
    lissage15.moyenner(cumul, large);
    if (fine)
        lissage6.moyenner(cumul, sixte);
}

void Analyse::chercherFondamentale()
{
    // Last frame's masks are zero but for the bins its bumps covered.
    std::fill(fondamental.begin() + debutMasques, fondamental.begin() + finMasques, 0.0f);
    std::fill(harmoniques.begin() + debutMasques, harmoniques.begin() + finMasques, 0.0f);
    debutMasques = finMasques = 0;
    hauteur = 0.0f;

    const int lagMin = std::max((int) (echantillonnage / fondamentaleMax), 2);
    const int lagMax = std::min((int) (echantillonnage / fondamentaleMin), taille / 2 - 1);

    // The inverse transform of the power spectrum: N times the frame's
    // circular autocorrelation. The scores below are ratios, and N a power
    // of two, so only the energy threshold needs scaling.
    float* r = autocorrelation.data();
    correlateur.calculer(puissance.data(), std::max(lagMax, 0), r);
    if (r[0] <= energieMinimale * (float) taille)
        return;

    if (lagMin > lagMax)
        return;

    // Dividing by the window's own autocorrelation removes its taper, so a
    // periodic signal scores close to 1 at its period; each lag's score is
    // computed once.
    const float* a = correlationFenetre.data();
    float* rho = correlationNormalisee.data();
    parCase::normaliserCorrelation(r, a, rho, (size_t) lagMin, (size_t) lagMax + 1);
    const float maximum = parCase::maximum(rho + lagMin, (size_t) (lagMax - lagMin + 1), 0.0f);
    if (maximum < correlationMinimale || lagMin + 1 >= lagMax)
        return;

    // The first peak that reaches the threshold wins, even when a later one
    // is higher: that avoids locking onto a sub-harmonic.
    const float seuil = seuilPremierPic * maximum;
    for (int l = lagMin + 1; l <= lagMax - 1; ++l)
    {
        const float avant = rho[l - 1], ici = rho[l], apres = rho[l + 1];
        if (ici >= seuil && ici >= avant && ici >= apres)
        {
            const float q = avant - 2.0f * ici + apres;
            float delta = 0.0f;
            if (std::abs(q) > 1e-9f)
                delta = juce::jlimit(-0.5f, 0.5f, 0.5f * (avant - apres) / q);
            hauteur = (float) (echantillonnage / ((double) l + (double) delta));
            return;
        }
    }
}

void Analyse::marquerHarmoniques(bool instrument)
{
    const int nombre = instrument ? harmoniquesInstrument : 1;
    const int protegees = instrument ? 3 : 1;
    const double hzParCase = echantillonnage / taille;
    for (int h = 1; h <= nombre; ++h)
    {
        const double y = (double) hauteur * h / hzParCase;
        const double z = 2.0 * std::max(y * demiTon, demiLargeurMinimale);
        const int lo = std::max((int) std::floor(y - z), 0);
        const int hi = std::min((int) std::ceil(y + z), cases - 1);
        if (lo > hi)
            continue;
        debutMasques = finMasques > debutMasques ? std::min(debutMasques, lo) : lo;
        finMasques = std::max(finMasques, hi + 1);
        for (int k = lo; k <= hi; ++k)
        {
            const double x = (k - y) / z;
            const float v =
                x < -1.0 ? 0.0f : (float) (0.5 + 0.5 * std::cos(juce::MathConstants<double>::pi * std::min(x, 1.0)));
            auto& harmonique = harmoniques[(size_t) k];
            harmonique = std::max(harmonique, v);
            if (h <= protegees)
            {
                auto& f = fondamental[(size_t) k];
                f = std::max(f, v);
            }
        }
    }
}

void Analyse::lisserMasquesEtExces()
{
    // The smoothed masks are zero, and stay so, outside every bin a bump
    // has covered in an active frame since the preparation.
    if (finMasques > debutMasques)
    {
        debutLisses = finLisses > debutLisses ? std::min(debutLisses, debutMasques) : debutMasques;
        finLisses = std::max(finLisses, finMasques);
    }
    const auto debut = (size_t) debutLisses;
    parCase::lisserMasques(coefMasq, harmoniques.data() + debut, harmoniquesLisses.data() + debut,
                           fondamental.data() + debut, fondamentalLisse.data() + debut,
                           (size_t) (finLisses - debutLisses));
    parCase::moyennerExces(coefEx, excesMin, excesMax, niveauxFins.data(), niveauxTiers.data(), excesLong.data(),
                           (size_t) cases);
}

SORVELIN_VECTORIEL void Analyse::preparerTermes(const Reglages& reglages)
{
    const auto nc = (size_t) cases;
    const float b = juce::jlimit(0.0f, 1.0f, reglages.equilibre / 100.0f);
    const bool instrument = reglages.instrument;
    const float* __restrict poidsEquilibre = ponderations.equilibre(instrument).data();
    const float* __restrict poidsResonances = ponderations.resonances(instrument).data();
    const std::vector<float>& reference = instrument ? sixte : moyenneLongue;
    const float* __restrict limite = ponderations.limite(instrument).data();

    // Balance: pull the long-term spectrum towards its broad trend. Each
    // term in a loop of its own, without branches, over arrays the compiler
    // knows apart, so that it runs on vector registers.
    float* __restrict equilibre = termeEquilibre.data();
    if (b > 0.0f && pret)
    {
        lisserMoyenne(instrument);
        const float* __restrict lointain = large.data();
        const float* __restrict ref = reference.data();
        const float* __restrict h0 = harmoniquesLisses.data();
        for (size_t k = 0; k < nc; ++k)
        {
            // Every value read whichever way the choices go: a load made
            // under a condition would cost a masked load.
            const float h = h0[k], wB = poidsEquilibre[k];
            const float ecart = ecartDb(lointain[k], ref[k]);
            float v = std::min(ecart, limite[k]);
            v = ecart < -coupeEquilibreMax ? -coupeEquilibreMax : v;
            // Cuts spare the harmonics of the tone.
            v = v < 0.0f ? v * (1.0f - h) : v;
            equilibre[k] = wB > 0.0f ? v * b * wB : 0.0f;
        }
    }
    else
        std::fill(termeEquilibre.begin(), termeEquilibre.end(), 0.0f);

    // Resonances may be cut only where the fine spectrum is within reach
    // of the frame's loudest bin.
    const float seuilResonance = niveauTrame - margeResonances;
    constexpr float rien = -std::numeric_limits<float>::infinity();
    float* __restrict ecart = ecartResonance.data();
    const float* __restrict f0 = niveauxFins.data();
    const float* __restrict t0 = niveauxTiers.data();
    for (size_t k = 0; k < nc; ++k)
    {
        const float f = f0[k], t = t0[k];
        ecart[k] = (poidsResonances[k] > 0.0f) & (f > seuilResonance) ? f - t : rien;
    }
    if (instrument)
    {
        // The excess's smoothing, taken from its current values.
        lissage3.appliquer(excesLong, excesTiers, cumul);
        float* __restrict persistant = persistance.data();
        const float* __restrict e = excesLong.data();
        const float* __restrict eLisse = excesTiers.data();
        for (size_t k = 0; k < nc; ++k)
            persistant[k] = e[k] - eLisse[k];
    }
}

} // namespace sorvelin
