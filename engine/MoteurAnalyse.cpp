#include "engine/Moteur.h"

#include "engine/Decibels.h"
#include "engine/ParCase.h"
#include "engine/Trame.h"
#include "engine/Vectoriel.h"
#include "engine/ZoneEffective.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

// Processed zone: a third-octave raised-cosine skirt beyond its edges.
constexpr double tiersOctave = 1.2599210498948732; // 2^(1/3)

// Correction limits, dB.
constexpr float gainMin = -15.0f;
constexpr float gainMax = 6.0f;
constexpr float coupeEquilibreMax = 8.0f;
constexpr float margeResonances = 45.0f;

// Level compensation: at most 3 dB either way.
constexpr double compensationMax = 3.0;

// What the curve is made of for one frame, and where it goes.
struct Termes
{
    const float* equilibre = nullptr;   // the balance term, dB
    const float* ecart = nullptr;       // fine minus third-octave level, -inf where nothing may be cut
    const float* masque = nullptr;      // protection of the fundamental
    const float* persistance = nullptr; // lasting excess (instrument mode)
    const float* masqueLisse = nullptr; // its protection (instrument mode)
    const float* poidsResonances = nullptr;
    const float* inclinaison = nullptr;
    const float* zone = nullptr;
    float* gain = nullptr;
    size_t cases = 0;
    bool resonances = false; // some resonance amount
    bool incliner = false;   // some brightness
    float t = 0.0f, d = 1.0f;
    float margeExces = 0.0f, penteExces = 0.0f, margePersistance = 0.0f, pentePersistance = 0.0f, coupeMax = 0.0f;
};

// The curve bin by bin. Every value is computed and kept only where it
// applies, without branches, so that the loop runs on vector registers; the
// operations are those of the plain conditional form, in the same order.
template <bool instrument> SORVELIN_VECTORIEL void gainParCase(const Termes& p)
{
    const float* __restrict equilibre = p.equilibre;
    const float* __restrict ecart = p.ecart;
    const float* __restrict masque = p.masque;
    const float* __restrict persistance = p.persistance;
    const float* __restrict masqueLisse = p.masqueLisse;
    const float* __restrict poids = p.poidsResonances;
    const float* __restrict inclinaison = p.inclinaison;
    const float* __restrict zone = p.zone;
    float* __restrict gain = p.gain;
    // The settings in locals: read through `p` they would be reloaded after
    // every store, the compiler unable to tell they are not the curve.
    const bool resonances = p.resonances, incliner = p.incliner;
    const float t = p.t, d = p.d, coupeMax = p.coupeMax;
    const float margeExces = p.margeExces, penteExces = p.penteExces;
    const float margePersistance = p.margePersistance, pentePersistance = p.pentePersistance;
    const size_t cases = p.cases;
    for (size_t k = 0; k < cases; ++k)
    {
        // Resonances: narrow peaks above their third-octave neighbourhood.
        const float wR = poids[k];
        const bool coupable = resonances & (wR > 0.0f);
        const float e = ecart[k] - margeExces;
        float coupe = coupable & (e > 0.0f) ? std::min(e * penteExces, coupeMax) : 0.0f;
        coupe *= 1.0f - 0.8f * masque[k];

        // Instrument mode also cuts peaks that persist over seconds.
        if constexpr (instrument)
        {
            const float e2 = persistance[k] - margePersistance;
            const float coupe2 = (1.0f - 0.8f * masqueLisse[k]) * std::min(e2 * pentePersistance, coupeMax);
            coupe = coupable & (e2 > 0.0f) ? std::max(coupe, coupe2) : coupe;
        }

        float w = equilibre[k] - coupe * wR;
        w = incliner ? w + inclinaison[k] * t : w;
        gain[k] = juce::jlimit(gainMin, gainMax, w * d) * zone[k];
    }
}
} // namespace

SORVELIN_VECTORIEL void Moteur::mesurer()
{
    const auto nc = (size_t) cases;
    // The mean power of the channels (one or two), in one pass.
    float* __restrict p = puissance.data();
    const float* __restrict s0 = spectres[0].data();
    if (canaux == 1)
        for (size_t k = 0; k < nc; ++k)
            p[k] = s0[2 * k] * s0[2 * k] + s0[2 * k + 1] * s0[2 * k + 1];
    else
    {
        const float* __restrict s1 = spectres[1].data();
        for (size_t k = 0; k < nc; ++k)
            p[k] = (s0[2 * k] * s0[2 * k] + s0[2 * k + 1] * s0[2 * k + 1] +
                    (s1[2 * k] * s1[2 * k] + s1[2 * k + 1] * s1[2 * k + 1])) /
                   2.0f;
    }
    // Both widths over the same prefix sums.
    Lissage::cumuler(puissance, cumul);
    lissage24.moyenner(cumul, spectreFin);
    lissageTiers.moyenner(cumul, spectreTiers);

    for (size_t k = 0; k < nc; ++k)
    {
        niveauFin[k] = enDb(spectreFin[k]);
        niveauTiers[k] = enDb(spectreTiers[k]);
    }
    const float l = parCase::maximum(niveauFin.data(), nc, -300.0f);
    niveauTrame = l;
    // A frame whose power overflowed (a corrupt, absurdly large sample) would
    // pin the peak at +inf and freeze every long-term statistic for good: it
    // counts as inactive and leaves the peak alone.
    if (!std::isfinite(l))
    {
        crete -= chuteCreteParTrame;
        trameActive = false;
        return;
    }
    crete = std::max(crete - chuteCreteParTrame, l);
    trameActive = l > niveauPlancher && l > crete - margeActivite;
}

SORVELIN_VECTORIEL void Moteur::moyenner()
{
    // The first active frame seeds the average instead of fading in from zero.
    const float c = moyennePrete ? coefMoyenne : 0.0f;
    for (size_t k = 0; k < (size_t) cases; ++k)
        moyenne[k] = c * moyenne[k] + (1.0f - c) * spectreFin[k];
    moyennePrete = true;
    // Its smoothings are taken when the balance asks for them.
    largeAJour = fineAJour = false;
}

void Moteur::lisserMoyenne(bool fine)
{
    // The average changes on active frames only, and the sixth-octave one
    // serves instrument mode only: each is smoothed again only when it is
    // used and the average has moved since, which gives the same values as
    // smoothing it on every change.
    if (largeAJour && (fineAJour || !fine))
        return;
    Lissage::cumuler(moyenne, cumul);
    if (!largeAJour)
        lissageLarge.moyenner(cumul, moyenneLarge);
    if (fine && !fineAJour)
        lissage6.moyenner(cumul, moyenneFine);
    largeAJour = true;
    fineAJour = fineAJour || fine;
}

void Moteur::chercherFondamentale()
{
    // Last frame's masks are zero but for the bins its bumps covered.
    std::fill(masqueFondamental.begin() + debutMasques, masqueFondamental.begin() + finMasques, 0.0f);
    std::fill(masqueHarmoniques.begin() + debutMasques, masqueHarmoniques.begin() + finMasques, 0.0f);
    debutMasques = finMasques = 0;
    fondamentale = 0.0f;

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
    const float* a = autocorrelationFenetre.data();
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
            fondamentale = (float) (echantillonnage / ((double) l + (double) delta));
            return;
        }
    }
}

void Moteur::marquerHarmoniques(bool instrument)
{
    const int nombre = instrument ? harmoniquesInstrument : 1;
    const int protegees = instrument ? 3 : 1;
    const double hzParCase = echantillonnage / taille;
    for (int h = 1; h <= nombre; ++h)
    {
        const double y = (double) fondamentale * h / hzParCase;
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
            auto& harmonique = masqueHarmoniques[(size_t) k];
            harmonique = std::max(harmonique, v);
            if (h <= protegees)
            {
                auto& fondamental = masqueFondamental[(size_t) k];
                fondamental = std::max(fondamental, v);
            }
        }
    }
}

void Moteur::lisserMasquesEtExces()
{
    // The smoothed masks are zero, and stay so, outside every bin a bump
    // has covered in an active frame since the preparation.
    if (finMasques > debutMasques)
    {
        debutLisses = finLisses > debutLisses ? std::min(debutLisses, debutMasques) : debutMasques;
        finLisses = std::max(finLisses, finMasques);
    }
    const auto debut = (size_t) debutLisses;
    parCase::lisserMasques(coefMasques, masqueHarmoniques.data() + debut, masqueHarmoniquesLisse.data() + debut,
                           masqueFondamental.data() + debut, masqueFondamentalLisse.data() + debut,
                           (size_t) (finLisses - debutLisses));
    parCase::moyennerExces(coefExces, excesMin, excesMax, niveauFin.data(), niveauTiers.data(), exces.data(),
                           (size_t) cases);
    // Only instrument mode reads its smoothing, which is taken then.
    excesLisseAJour = false;
}

void Moteur::calculerZone(float bas, float haut)
{
    zoneBas = bas;
    zoneHaut = haut;
    const auto effective = zoneEffective(bas, haut, echantillonnage);
    const double lo = effective.bas, hi = effective.haut;
    const double r = tiersOctave;
    const double hzParCase = echantillonnage / taille;
    for (size_t k = 0; k < (size_t) cases; ++k)
    {
        const double f = (double) k * hzParCase;
        double x = 1.0;
        if (f < lo)
            x = (f - lo / r) / (lo - lo / r);
        else if (f > hi)
            x = (hi * r - f) / (hi * r - hi);
        zone[k] = x < 0.0 ? 0.0f : (float) (0.5 - 0.5 * std::cos(juce::MathConstants<double>::pi * std::min(x, 1.0)));
    }
    // Where the zone is whole, the level compensation is the same factor
    // for every bin.
    const auto premier = std::find(zone.begin(), zone.end(), 1.0f);
    debutPlein = (int) (premier - zone.begin());
    finPlein = (int) (std::find_if(premier, zone.end(), [](float z) { return z != 1.0f; }) - zone.begin());
}

void Moteur::calculerGain(const Reglages& reglages)
{
    preparerTermes(reglages);
    const float* rien = nullptr;
    appliquerTermes(reglages, termeEquilibre.data(), ecartResonance.data(), masqueFondamental.data(),
                    reglages.instrument ? persistance.data() : rien,
                    reglages.instrument ? masqueFondamentalLisse.data() : rien);
}

SORVELIN_VECTORIEL void Moteur::preparerTermes(const Reglages& reglages)
{
    const auto nc = (size_t) cases;
    const float b = juce::jlimit(0.0f, 1.0f, reglages.equilibre / 100.0f);
    const bool instrument = reglages.instrument;
    const float* __restrict poidsEquilibre = (instrument ? poidsEquilibreInstrument : poidsVoix).data();
    const float* __restrict poidsResonances = (instrument ? poidsResonancesInstrument : poidsVoix).data();
    const std::vector<float>& reference = instrument ? moyenneFine : moyenne;
    const float* __restrict limite = (instrument ? limiteInstrument : limiteVoix).data();

    // Balance: pull the long-term spectrum towards its broad trend. Each
    // term in a loop of its own, without branches, over arrays the compiler
    // knows apart, so that it runs on vector registers.
    float* __restrict equilibre = termeEquilibre.data();
    if (b > 0.0f && moyennePrete)
    {
        lisserMoyenne(instrument);
        const float* __restrict large = moyenneLarge.data();
        const float* __restrict ref = reference.data();
        const float* __restrict harmoniques = masqueHarmoniquesLisse.data();
        for (size_t k = 0; k < nc; ++k)
        {
            // Every value read whichever way the choices go: a load made
            // under a condition would cost a masked load.
            const float h = harmoniques[k], wB = poidsEquilibre[k];
            const float ecart = ecartDb(large[k], ref[k]);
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
    const float* __restrict fin = niveauFin.data();
    const float* __restrict tiers = niveauTiers.data();
    for (size_t k = 0; k < nc; ++k)
    {
        const float f = fin[k], t = tiers[k];
        ecart[k] = (poidsResonances[k] > 0.0f) & (f > seuilResonance) ? f - t : rien;
    }
    if (instrument)
    {
        // The excess changes on active frames only: smoothed again when it
        // has moved since it was last read.
        if (!excesLisseAJour)
            lissageTiers.appliquer(exces, excesLisse, cumul);
        excesLisseAJour = true;
        float* __restrict persistant = persistance.data();
        const float* __restrict e = exces.data();
        const float* __restrict eLisse = excesLisse.data();
        for (size_t k = 0; k < nc; ++k)
            persistant[k] = e[k] - eLisse[k];
    }
}

SORVELIN_VECTORIEL void Moteur::appliquerTermes(const Reglages& reglages, const float* equilibre, const float* ecart,
                                                const float* masque, const float* persistant, const float* masqueLisse)
{
    const float j = juce::jlimit(0.0f, 1.0f, reglages.resonances / 100.0f);
    const float t = juce::jlimit(-1.0f, 1.0f, reglages.brillance / 100.0f) * 3.0f;
    const float d = juce::jlimit(0.25f, 3.0f, reglages.profondeur / 100.0f);
    const bool instrument = reglages.instrument && persistant != nullptr && masqueLisse != nullptr;

    Termes termes;
    termes.equilibre = equilibre;
    termes.ecart = ecart;
    termes.masque = masque;
    termes.persistance = persistant;
    termes.masqueLisse = masqueLisse;
    termes.poidsResonances = (reglages.instrument ? poidsResonancesInstrument : poidsVoix).data();
    termes.inclinaison = inclinaison.data();
    termes.zone = zone.data();
    termes.gain = gain.data();
    termes.cases = (size_t) cases;
    termes.resonances = j > 0.0f;
    termes.incliner = t != 0.0f;
    termes.t = t;
    termes.d = d;
    termes.margeExces = 3.5f - 2.5f * j;
    termes.penteExces = 0.6f + 1.2f * j;
    termes.margePersistance = 3.0f - 1.5f * j;
    termes.pentePersistance = 2.0f + 2.5f * j;
    termes.coupeMax = 18.0f * j;
    if (instrument)
        gainParCase<true>(termes);
    else
        gainParCase<false>(termes);
}

SORVELIN_VECTORIEL void Moteur::compenser(bool actif, const float* p)
{
    // The curve's amplitude factors, in a loop of their own that runs on
    // vector registers; squared, they are its power factors, and the
    // resynthesis starts from them.
    for (size_t k = 0; k < (size_t) cases; ++k)
        amplitudesCourbe[k] = gainDeDb(gainLisse[k]);

    // The zone's power before and after the curve, summed on eight lanes
    // side by side (eight independent chains of additions instead of one
    // where each waits for the previous), then the lanes in a fixed order.
    // The order differs from one running sum, so the last bits of the two
    // double sums may too; their ratio is taken in dB and kept as a float,
    // where such a difference almost never shows. The order is the same in
    // every processor version.
    constexpr size_t voies = 8;
    double sommesZone[voies] = {}, sommesCourbe[voies] = {};
    const auto nc = (size_t) cases;
    size_t k = 0;
    for (; k + voies <= nc; k += voies)
        for (size_t v = 0; v < voies; ++v)
        {
            const double pondere = (double) p[k + v] * zone[k + v];
            const double amplitude = amplitudesCourbe[k + v];
            sommesZone[v] += pondere;
            sommesCourbe[v] += pondere * (amplitude * amplitude);
        }
    for (size_t v = 0; k < nc; ++k, ++v)
    {
        const double pondere = (double) p[k] * zone[k];
        const double amplitude = amplitudesCourbe[k];
        sommesZone[v] += pondere;
        sommesCourbe[v] += pondere * (amplitude * amplitude);
    }
    double pz = 0.0, pc = 0.0;
    for (size_t v = 0; v < voies; ++v)
    {
        pz += sommesZone[v];
        pc += sommesCourbe[v];
    }
    coupeMaximale = parCase::minimum(gainLisse.data(), nc, 0.0f);

    // The gain that would give the zone back the power the curve took away.
    double a = 0.0;
    if (actif && pz > 1e-12 && pc > 1e-12)
        a = juce::jlimit(-compensationMax, compensationMax, 10.0 * std::log10(pz / pc));
    compensation = coefCompensation * compensation + (1.0f - coefCompensation) * (float) a;
}

} // namespace sorvelin
