#include "engine/Courbe.h"

#include "engine/Decibels.h"
#include "engine/ParCase.h"
#include "engine/Vectoriel.h"
#include "engine/ZoneEffective.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace sorvelin
{

namespace
{
// Processed zone: a third-octave raised-cosine skirt beyond its edges.
constexpr double tiersOctave = 1.2599210498948732; // 2^(1/3)

// Correction limits, dB.
constexpr float gainMin = -15.0f;
constexpr float gainMax = 6.0f;

// Level compensation: at most 3 dB either way.
constexpr double compensationMax = 3.0;

// What the curve is made of for one frame, and where it goes.
struct Parametres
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
template <bool instrument> SORVELIN_VECTORIEL void gainParCase(const Parametres& p)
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

void Courbe::preparer(double frequence, int ordre)
{
    echantillonnage = frequence;
    taille = 1 << ordre;
    cases = taille / 2 + 1;
    const auto nc = (size_t) cases;
    const double hzParCase = echantillonnage / taille;
    poids.preparer(cases, hzParCase);
    lissage12.preparer(cases, hzParCase, 1.0 / 12.0);
    cumul.assign(nc + 1 + Lissage::marge, 0.0);
    for (auto* v : {&brut, &lisse, &amplitudes})
        v->assign(nc, 0.0f);
    lineaires.assign(2 * nc, 0.0f);

    // The compensation follows over 2 s.
    const int pas = taille / 4;
    coef = (float) std::exp(-pas / (2.0 * echantillonnage));

    ponderationZone.assign(nc, 1.0f);
    bas = haut = -1.0f;
    debutPlein = 0;
    finPlein = cases;
    niveau = 0.0f;
    coupe = 0.0f;
}

void Courbe::calculer(const Termes& termes, const Reglages& reglages)
{
    if (std::abs(reglages.bas - bas) > 0.01f || std::abs(reglages.haut - haut) > 0.01f)
        calculerZone(reglages.bas, reglages.haut);

    const float j = juce::jlimit(0.0f, 1.0f, reglages.resonances / 100.0f);
    const float t = juce::jlimit(-1.0f, 1.0f, reglages.brillance / 100.0f) * 3.0f;
    const float d = juce::jlimit(0.25f, 3.0f, reglages.profondeur / 100.0f);
    const bool instrument = reglages.instrument && termes.persistance != nullptr && termes.masqueLisse != nullptr;

    Parametres p;
    p.equilibre = termes.equilibre;
    p.ecart = termes.ecart;
    p.masque = termes.masque;
    p.persistance = instrument ? termes.persistance : nullptr;
    p.masqueLisse = instrument ? termes.masqueLisse : nullptr;
    p.poidsResonances = poids.resonances(reglages.instrument).data();
    p.inclinaison = poids.inclinaison.data();
    p.zone = ponderationZone.data();
    p.gain = brut.data();
    p.cases = (size_t) cases;
    p.resonances = j > 0.0f;
    p.incliner = t != 0.0f;
    p.t = t;
    p.d = d;
    p.margeExces = 3.5f - 2.5f * j;
    p.penteExces = 0.6f + 1.2f * j;
    p.margePersistance = 3.0f - 1.5f * j;
    p.pentePersistance = 2.0f + 2.5f * j;
    p.coupeMax = 18.0f * j;
    if (instrument)
        gainParCase<true>(p);
    else
        gainParCase<false>(p);

    lissage12.appliquer(brut, lisse, cumul);
    compenser(reglages.actif, termes.puissance);
}

void Courbe::calculerZone(float nouveauBas, float nouveauHaut)
{
    bas = nouveauBas;
    haut = nouveauHaut;
    const auto effective = zoneEffective(nouveauBas, nouveauHaut, echantillonnage);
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
        ponderationZone[k] =
            x < 0.0 ? 0.0f : (float) (0.5 - 0.5 * std::cos(juce::MathConstants<double>::pi * std::min(x, 1.0)));
    }
    // Where the zone is whole, the level compensation is the same factor
    // for every bin.
    const auto premier = std::find(ponderationZone.begin(), ponderationZone.end(), 1.0f);
    debutPlein = (int) (premier - ponderationZone.begin());
    finPlein = (int) (std::find_if(premier, ponderationZone.end(), [](float z) { return z != 1.0f; }) -
                      ponderationZone.begin());
}

SORVELIN_VECTORIEL void Courbe::compenser(bool actif, const float* p)
{
    // The curve's amplitude factors, in a loop of their own that runs on
    // vector registers; squared, they are its power factors, and the
    // resynthesis starts from them.
    for (size_t k = 0; k < (size_t) cases; ++k)
        amplitudes[k] = gainDeDb(lisse[k]);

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
    const float* zone = ponderationZone.data();
    size_t k = 0;
    for (; k + voies <= nc; k += voies)
        for (size_t v = 0; v < voies; ++v)
        {
            const double pondere = (double) p[k + v] * zone[k + v];
            const double amplitude = amplitudes[k + v];
            sommesZone[v] += pondere;
            sommesCourbe[v] += pondere * (amplitude * amplitude);
        }
    for (size_t v = 0; k < nc; ++k, ++v)
    {
        const double pondere = (double) p[k] * zone[k];
        const double amplitude = amplitudes[k];
        sommesZone[v] += pondere;
        sommesCourbe[v] += pondere * (amplitude * amplitude);
    }
    double pz = 0.0, pc = 0.0;
    for (size_t v = 0; v < voies; ++v)
    {
        pz += sommesZone[v];
        pc += sommesCourbe[v];
    }
    coupe = parCase::minimum(lisse.data(), nc, 0.0f);

    // The gain that would give the zone back the power the curve took away.
    double a = 0.0;
    if (actif && pz > 1e-12 && pc > 1e-12)
        a = juce::jlimit(-compensationMax, compensationMax, 10.0 * std::log10(pz / pc));
    niveau = coef * niveau + (1.0f - coef) * (float) a;
}

SORVELIN_VECTORIEL const float* Courbe::facteurs()
{
    // The curve's amplitude times the compensation's, 10^(zone·c / 20): one
    // factor over the whole zone, computed bin by bin only in its skirts and
    // beyond.
    float* __restrict f = lineaires.data();
    const float* __restrict z = ponderationZone.data();
    const float* __restrict a = amplitudes.data();
    const float c = niveau;
    const float plein = gainDeDb(c);
    for (size_t k = 0; k < (size_t) debutPlein; ++k)
        f[2 * k] = f[2 * k + 1] = a[k] * gainDeDb(z[k] * c);
    for (size_t k = (size_t) debutPlein; k < (size_t) finPlein; ++k)
        f[2 * k] = f[2 * k + 1] = a[k] * plein;
    for (size_t k = (size_t) finPlein; k < (size_t) cases; ++k)
        f[2 * k] = f[2 * k + 1] = a[k] * gainDeDb(z[k] * c);
    return lineaires.data();
}

} // namespace sorvelin
