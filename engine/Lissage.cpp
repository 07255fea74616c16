#include "engine/Lissage.h"

#include "engine/Vectoriel.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define SORVELIN_AVX512 1
#include <immintrin.h>
#else
#define SORVELIN_AVX512 0
#endif

namespace sorvelin
{

namespace
{
#if SORVELIN_AVX512
// Known when the library loads, so that the audio thread never waits for it.
const bool avx512 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") != 0;
}();

// The prefix sums at eight ascending indices (each plus `decalage`).
__attribute__((target("avx512f"))) inline __m512d lireHuit(const double* cumul, const int* indices, int decalage)
{
    const __m256i decale =
        _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(indices)), _mm256_set1_epi32(decalage));
    const int premier = indices[0] + decalage;
    if (indices[7] - indices[0] < 16)
    {
        const __m512i rang = _mm512_cvtepi32_epi64(_mm256_sub_epi32(decale, _mm256_set1_epi32(premier)));
        return _mm512_permutex2var_pd(_mm512_loadu_pd(cumul + premier), rang, _mm512_loadu_pd(cumul + premier + 8));
    }
    return _mm512_i32gather_pd(decale, cumul, 8);
}

// Means of bins debuts[i]..fins[i] over prefix sums that extend at least 16
// entries beyond the last one read.
__attribute__((target("avx512f"))) void moyennerParHuit(const int* debuts, const int* fins, const double* inverse,
                                                        const double* cumul, float* sortie, size_t n)
{
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m512d bas = lireHuit(cumul, debuts + i, 0);
        const __m512d haut = lireHuit(cumul, fins + i, 1);
        const __m512d moyenne = _mm512_mul_pd(_mm512_sub_pd(haut, bas), _mm512_loadu_pd(inverse + i));
        _mm256_storeu_ps(sortie + i, _mm512_cvtpd_ps(moyenne));
    }
    for (; i < n; ++i)
        sortie[i] = (float) ((cumul[fins[i] + 1] - cumul[debuts[i]]) * inverse[i]);
}
#endif

// The means four outputs at a time: where the band of the four moves one
// bin per output (`contigus`), the prefix sums at both edges are read as
// whole vectors, else one by one. The same subtraction, product and
// rounding either way.
SORVELIN_VECTORIEL void moyennerParQuatre(const int* __restrict debuts, const int* __restrict fins,
                                          const double* __restrict inverse, const unsigned char* __restrict contigus,
                                          const double* __restrict cumul, float* __restrict sortie, size_t n)
{
    using Quatre = double __attribute__((vector_size(32)));
    using QuatreFloats = float __attribute__((vector_size(16)));
    const auto une = [&](size_t i)
    { sortie[i] = (float) ((cumul[(size_t) fins[i] + 1] - cumul[(size_t) debuts[i]]) * inverse[i]); };
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        if (contigus[i / 4] != 0)
        {
            Quatre bas, haut, inv;
            std::memcpy(&bas, cumul + debuts[i], sizeof bas);
            std::memcpy(&haut, cumul + fins[i] + 1, sizeof haut);
            std::memcpy(&inv, inverse + i, sizeof inv);
            const auto moyennes = __builtin_convertvector((haut - bas) * inv, QuatreFloats);
            std::memcpy(sortie + i, &moyennes, sizeof moyennes);
        }
        else
            for (size_t k = i; k < i + 4; ++k)
                une(k);
    }
    for (; i < n; ++i)
        une(i);
}
} // namespace

void Lissage::preparer(int n, double hzParCase, double demiLargeur)
{
    debuts.resize((size_t) n);
    fins.resize((size_t) n);
    inverseLargeur.resize((size_t) n);
    const double r = std::pow(2.0, demiLargeur);
    for (int i = 0; i < n; ++i)
    {
        const double f = std::max(i * hzParCase, 1.0);
        debuts[(size_t) i] = juce::jlimit(0, n - 1, (int) std::floor(f / r / hzParCase));
        fins[(size_t) i] = juce::jlimit(0, n - 1, (int) std::ceil(f * r / hzParCase));
        inverseLargeur[(size_t) i] = 1.0 / (double) (fins[(size_t) i] - debuts[(size_t) i] + 1);
    }

    contigus.assign((size_t) n / 4, 0);
    for (size_t b = 0; b < contigus.size(); ++b)
    {
        bool suit = true;
        for (size_t i = 4 * b + 1; i < 4 * b + 4; ++i)
            suit = suit && debuts[i] == debuts[i - 1] + 1 && fins[i] == fins[i - 1] + 1;
        contigus[b] = suit ? 1 : 0;
    }
}

void Lissage::appliquer(const std::vector<float>& entree, std::vector<float>& sortie, std::vector<double>& cumul) const
{
    cumuler(entree, cumul);
    moyenner(cumul, sortie);
}

SORVELIN_VECTORIEL void Lissage::cumuler(const std::vector<float>& entree, std::vector<double>& cumul)
{
    const size_t n = entree.size();
    const float* __restrict x = entree.data();
    double* __restrict c = cumul.data();

    // Running sums over the four quarters side by side, then each quarter
    // raised by the total before it: four independent chains of additions,
    // which the processor overlaps, instead of one where each waits for the
    // previous.
    c[0] = 0.0;
    const size_t q = n / 4;
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    for (size_t j = 1; j <= q; ++j)
    {
        s0 += x[j - 1];
        c[j] = s0;
        s1 += x[q + j - 1];
        c[q + j] = s1;
        s2 += x[2 * q + j - 1];
        c[2 * q + j] = s2;
        s3 += x[3 * q + j - 1];
        c[3 * q + j] = s3;
    }
    for (size_t j = 4 * q + 1; j <= n; ++j)
    {
        s3 += x[j - 1];
        c[j] = s3;
    }
    for (size_t quart = 1; quart < 4; ++quart)
    {
        const double avant = c[quart * q];
        const size_t dernier = quart == 3 ? n : (quart + 1) * q;
        for (size_t j = quart * q + 1; j <= dernier; ++j)
            c[j] += avant;
    }
}

// The means for one width. Where the processor has AVX-512, eight at a
// time: the prefix sums at eight ascending indices are read by two vector
// loads and a permutation when they lie within 16 entries (the narrow
// widths, and the lower edges of the broad one), else gathered. Elsewhere
// four at a time where the band moves one bin per output (most of the
// narrow widths), the rest one at a time: the vector gathers of the
// compilers' own versions are slower on current processors than plain
// loads. Every path makes the same subtraction, product and rounding, so
// the same bits.
void Lissage::moyenner(const std::vector<double>& cumul, std::vector<float>& sortie) const
{
    const size_t n = debuts.size();
#if SORVELIN_AVX512
    if (avx512 && cumul.size() >= n + 1 + marge)
    {
        moyennerParHuit(debuts.data(), fins.data(), inverseLargeur.data(), cumul.data(), sortie.data(), n);
        return;
    }
#endif
    moyennerParQuatre(debuts.data(), fins.data(), inverseLargeur.data(), contigus.data(), cumul.data(), sortie.data(),
                      n);
}

} // namespace sorvelin
