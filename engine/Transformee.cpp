#include "engine/Transformee.h"

#include "engine/ParCase.h"
#include "engine/SpectresReels.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>

namespace sorvelin
{

namespace
{
constexpr int ordreMin = 1;
constexpr int ordreMax = 16;

// The largest size whose complex transform, planned by estimate, costs less
// than two real transforms of the same size: up to it, two signals are
// transformed at once.
constexpr int taillePairesMax = 2048;

// FFTW's planner, allocator and plan destruction serve one thread at a time;
// engines are prepared on the message thread, the Auto worker and the
// renderer's workers alike.
std::mutex& verrouPlanificateur()
{
    static std::mutex verrou;
    return verrou;
}

// Transforms alive in the process, counted under the planner's lock. When
// the last one goes, FFTW's own memory (its planner and what it has learnt)
// is freed: a plug-in unloaded by its host leaves nothing behind, and the
// next transform plans afresh, by estimate, to the same plans.
int vivantes = 0;

fftwf_complex* commeComplexes(float* donnees)
{
    return reinterpret_cast<fftwf_complex*>(donnees);
}

fftwf_complex* commeComplexes(const float* donnees)
{
    // FFTW's out-of-place complex transforms leave their input as it is.
    return reinterpret_cast<fftwf_complex*>(const_cast<float*>(donnees));
}

float* tableau(size_t taille)
{
    float* t = fftwf_alloc_real(taille);
    std::fill(t, t + taille, 0.0f);
    return t;
}
} // namespace

Transformee::Transformee(int ordre, bool paires)
{
    n = 1 << std::clamp(ordre, ordreMin, ordreMax);
    const int m = n / 2;

    // W^k = e^(-2πik/N) for k = 0..N/4, the quarter turn exact.
    facteurs.resize(2 * (size_t) (m / 2 + 1));
    for (size_t k = 0; 2 * k < facteurs.size(); ++k)
    {
        const double angle = -2.0 * 3.14159265358979323846 * (double) k / (double) n;
        const bool quart = 4 * k == (size_t) n;
        facteurs[2 * k] = quart ? 0.0f : (float) std::cos(angle);
        facteurs[2 * k + 1] = quart ? -1.0f : (float) std::sin(angle);
    }

    const std::lock_guard<std::mutex> garde(verrouPlanificateur());
    ++vivantes;
    temps = tableau((size_t) n);
    frequences = tableau((size_t) n + 2);
    // FFTW's allocator gives all its arrays its own alignment: one class.
    alignement = fftwf_alignment_of(temps);
    // Estimated plans: no timing, so the same size always gets the same
    // algorithm and the same rounding. The real transforms go through
    // complex ones of half the size, N real samples read as N/2 complex
    // ones: FFTW's estimated complex plans are faster than its real ones,
    // chiefly the inverse.
    planDirect = fftwf_plan_dft_1d(m, commeComplexes(temps), commeComplexes(frequences), FFTW_FORWARD, FFTW_ESTIMATE);
    planInverse = fftwf_plan_dft_1d(m, commeComplexes(frequences), commeComplexes(temps), FFTW_BACKWARD, FFTW_ESTIMATE);
    if (paires && n <= taillePairesMax)
    {
        paireTemps = tableau(2 * (size_t) n);
        paireFrequences = tableau(2 * (size_t) n);
        planPaireDirect = fftwf_plan_dft_1d(n, commeComplexes(paireTemps), commeComplexes(paireFrequences),
                                            FFTW_FORWARD, FFTW_ESTIMATE);
        planPaireInverse = fftwf_plan_dft_1d(n, commeComplexes(paireFrequences), commeComplexes(paireTemps),
                                             FFTW_BACKWARD, FFTW_ESTIMATE);
    }
}

Transformee::~Transformee()
{
    const std::lock_guard<std::mutex> garde(verrouPlanificateur());
    fftwf_destroy_plan(planDirect);
    fftwf_destroy_plan(planInverse);
    fftwf_free(temps);
    fftwf_free(frequences);
    if (planPaireDirect != nullptr)
    {
        fftwf_destroy_plan(planPaireDirect);
        fftwf_destroy_plan(planPaireInverse);
        fftwf_free(paireTemps);
        fftwf_free(paireFrequences);
    }
    if (--vivantes == 0)
        fftwf_cleanup();
}

bool Transformee::aligne(const float* t) const
{
    return fftwf_alignment_of(const_cast<float*>(t)) == alignement;
}

bool Transformee::commeLesPlans(const float* signal, const float* spectre) const
{
    // A plan runs on other arrays aligned as its own and, like its own,
    // apart from each other.
    const auto debutSignal = reinterpret_cast<std::uintptr_t>(signal);
    const auto debutSpectre = reinterpret_cast<std::uintptr_t>(spectre);
    const bool separes = debutSignal + sizeof(float) * (size_t) n <= debutSpectre ||
                         debutSpectre + sizeof(float) * (size_t) (n + 2) <= debutSignal;
    return separes && aligne(signal) && aligne(spectre);
}

void Transformee::directeDesTableaux()
{
    fftwf_execute_dft(planDirect, commeComplexes(temps), commeComplexes(frequences));
    spectresReels::apresDirecte(frequences, facteurs.data(), (size_t) n / 2);
}

void Transformee::inverseDesTableaux()
{
    spectresReels::avantInverse(frequences, facteurs.data(), (size_t) n / 2);
    fftwf_execute_dft(planInverse, commeComplexes(frequences), commeComplexes(temps));
}

void Transformee::directe(const float* signal, float* spectre)
{
    if (commeLesPlans(signal, spectre))
    {
        fftwf_execute_dft(planDirect, commeComplexes(signal), commeComplexes(spectre));
        spectresReels::apresDirecte(spectre, facteurs.data(), (size_t) n / 2);
        return;
    }
    std::copy(signal, signal + n, temps);
    directeDesTableaux();
    std::copy(frequences, frequences + n + 2, spectre);
}

void Transformee::inverse(float* spectre, float* signal)
{
    if (commeLesPlans(signal, spectre))
    {
        spectresReels::avantInverse(spectre, facteurs.data(), (size_t) n / 2);
        fftwf_execute_dft(planInverse, commeComplexes(spectre), commeComplexes(signal));
        return;
    }
    std::copy(spectre, spectre + n + 2, frequences);
    inverseDesTableaux();
    std::copy(temps, temps + n, signal);
}

void Transformee::directes(const float* entrelaces, float* spectre0, float* spectre1)
{
    // Two signals that each have something of their own go through the
    // complex transform; a silent one (its spectrum is zero) or two equal
    // ones are transformed one by one: the pair would give the silent one
    // the other's rounding, and equal ones spectra apart in their last bits.
    const auto voies = paires() ? parCase::comparerEntrelaces(entrelaces, (size_t) n) : parCase::Comparaison();
    if (!paires() || voies.egaux || voies.premierNul || voies.secondNul)
    {
        for (int voie = 0; voie < 2; ++voie)
        {
            float* spectre = voie == 0 ? spectre0 : spectre1;
            if (voie == 0 ? voies.premierNul : voies.secondNul)
                std::fill(spectre, spectre + n + 2, 0.0f);
            else if (voie == 1 && voies.egaux)
                std::copy(spectre0, spectre0 + n + 2, spectre1);
            else
            {
                for (int i = 0; i < n; ++i)
                    temps[i] = entrelaces[2 * i + voie];
                directeDesTableaux();
                std::copy(frequences, frequences + n + 2, spectre);
            }
        }
        return;
    }
    // The input is read where it lies when aligned as the plan's; the
    // output is the plan's own array, which the two spectra come from.
    if (aligne(entrelaces))
        fftwf_execute_dft(planPaireDirect, commeComplexes(entrelaces), commeComplexes(paireFrequences));
    else
    {
        std::copy(entrelaces, entrelaces + 2 * n, paireTemps);
        fftwf_execute_dft(planPaireDirect, commeComplexes(paireTemps), commeComplexes(paireFrequences));
    }
    spectresReels::separerPaire(paireFrequences, spectre0, spectre1, (size_t) n);
}

void Transformee::inverses(const float* spectre0, const float* spectre1, float* entrelaces)
{
    // One by one likewise: a silent spectrum gives silence, equal ones the
    // same signal twice.
    const auto voies = paires() ? parCase::comparer(spectre0, spectre1, (size_t) n + 2) : parCase::Comparaison();
    if (!paires() || voies.egaux || voies.premierNul || voies.secondNul)
    {
        for (int voie = 0; voie < 2; ++voie)
        {
            if (voie == 0 ? voies.premierNul : voies.secondNul)
                std::fill(temps, temps + n, 0.0f);
            else if (voie == 0 || !voies.egaux)
            {
                const float* spectre = voie == 0 ? spectre0 : spectre1;
                std::copy(spectre, spectre + n + 2, frequences);
                inverseDesTableaux();
            }
            for (int i = 0; i < n; ++i)
                entrelaces[2 * i + voie] = temps[i];
        }
        return;
    }
    spectresReels::assemblerPaire(spectre0, spectre1, paireFrequences, (size_t) n);
    if (aligne(entrelaces))
        fftwf_execute_dft(planPaireInverse, commeComplexes(paireFrequences), commeComplexes(entrelaces));
    else
    {
        fftwf_execute_dft(planPaireInverse, commeComplexes(paireFrequences), commeComplexes(paireTemps));
        std::copy(paireTemps, paireTemps + 2 * n, entrelaces);
    }
}

} // namespace sorvelin
