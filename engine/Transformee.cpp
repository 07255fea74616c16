#include "engine/Transformee.h"

#include <fftw3.h>

#include <algorithm>
#include <cstdint>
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

    const std::lock_guard<std::mutex> garde(verrouPlanificateur());
    ++vivantes;
    temps = fftwf_alloc_real((size_t) n);
    frequences = fftwf_alloc_real((size_t) n + 2);
    std::fill(temps, temps + n, 0.0f);
    std::fill(frequences, frequences + n + 2, 0.0f);
    // FFTW's allocator gives both arrays its own alignment: one class for both.
    alignement = fftwf_alignment_of(temps);
    // Estimated plans: no timing, so the same size always gets the same
    // algorithm and the same rounding.
    planDirect = fftwf_plan_dft_r2c_1d(n, temps, commeComplexes(frequences), FFTW_ESTIMATE);
    planInverse = fftwf_plan_dft_c2r_1d(n, commeComplexes(frequences), temps, FFTW_ESTIMATE);
}

Transformee::~Transformee()
{
    const std::lock_guard<std::mutex> garde(verrouPlanificateur());
    fftwf_destroy_plan(planDirect);
    fftwf_destroy_plan(planInverse);
    fftwf_free(temps);
    fftwf_free(frequences);
    if (--vivantes == 0)
        fftwf_cleanup();
}

bool Transformee::commeLesPlans(const float* signal, const float* spectre) const
{
    // A plan runs on other arrays aligned as its own and, like its own,
    // apart from each other.
    const auto debutSignal = reinterpret_cast<std::uintptr_t>(signal);
    const auto debutSpectre = reinterpret_cast<std::uintptr_t>(spectre);
    const bool separes = debutSignal + sizeof(float) * (size_t) n <= debutSpectre ||
                         debutSpectre + sizeof(float) * (size_t) (n + 2) <= debutSignal;
    return separes && fftwf_alignment_of(const_cast<float*>(signal)) == alignement &&
           fftwf_alignment_of(const_cast<float*>(spectre)) == alignement;
}

void Transformee::directe(const float* signal, float* spectre)
{
    if (commeLesPlans(signal, spectre))
    {
        // FFTW's real-to-complex transform out of place leaves its input as it is.
        fftwf_execute_dft_r2c(planDirect, const_cast<float*>(signal), commeComplexes(spectre));
        return;
    }
    std::copy(signal, signal + n, temps);
    fftwf_execute_dft_r2c(planDirect, temps, commeComplexes(frequences));
    std::copy(frequences, frequences + n + 2, spectre);
}

void Transformee::inverse(float* spectre, float* signal)
{
    spectre[1] = 0.0f;
    spectre[n + 1] = 0.0f;
    if (commeLesPlans(signal, spectre))
    {
        fftwf_execute_dft_c2r(planInverse, commeComplexes(spectre), signal);
        return;
    }
    std::copy(spectre, spectre + n + 2, frequences);
    fftwf_execute_dft_c2r(planInverse, commeComplexes(frequences), temps);
    std::copy(temps, temps + n, signal);
}

} // namespace sorvelin
