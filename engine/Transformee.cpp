#include "engine/Transformee.h"

#include <fftw3.h>

#include <algorithm>
#include <mutex>

namespace sorvelin
{

namespace
{
constexpr int ordreMin = 1;
constexpr int ordreMax = 16;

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
} // namespace

Transformee::Transformee(int ordre)
{
    n = 1 << std::clamp(ordre, ordreMin, ordreMax);
    echelle = 1.0f / (float) n;

    const std::lock_guard<std::mutex> garde(verrouPlanificateur());
    ++vivantes;
    tampon = fftwf_alloc_real((size_t) n + 2);
    std::fill(tampon, tampon + n + 2, 0.0f);
    alignement = fftwf_alignment_of(tampon);
    // Estimated plans: no timing, so the same size always gets the same
    // algorithm and the same rounding.
    planDirect = fftwf_plan_dft_r2c_1d(n, tampon, commeComplexes(tampon), FFTW_ESTIMATE);
    planInverse = fftwf_plan_dft_c2r_1d(n, commeComplexes(tampon), tampon, FFTW_ESTIMATE);
}

Transformee::~Transformee()
{
    const std::lock_guard<std::mutex> garde(verrouPlanificateur());
    fftwf_destroy_plan(planDirect);
    fftwf_destroy_plan(planInverse);
    fftwf_free(tampon);
    if (--vivantes == 0)
        fftwf_cleanup();
}

void Transformee::directe(float* donnees)
{
    // A plan runs on any array aligned as the one it was made for; others go
    // through the work array (the same plan, so the same bits either way).
    if (fftwf_alignment_of(donnees) == alignement)
    {
        fftwf_execute_dft_r2c(planDirect, donnees, commeComplexes(donnees));
        return;
    }
    std::copy(donnees, donnees + n, tampon);
    fftwf_execute_dft_r2c(planDirect, tampon, commeComplexes(tampon));
    std::copy(tampon, tampon + n + 2, donnees);
}

void Transformee::inverse(float* donnees)
{
    float* d = donnees;
    if (fftwf_alignment_of(donnees) != alignement)
    {
        std::copy(donnees, donnees + n + 2, tampon);
        d = tampon;
    }
    d[1] = 0.0f;
    d[n + 1] = 0.0f;
    fftwf_execute_dft_c2r(planInverse, commeComplexes(d), d);
    for (int i = 0; i < n; ++i)
        d[i] *= echelle;
    if (d != donnees)
        std::copy(tampon, tampon + n, donnees);
}

} // namespace sorvelin
