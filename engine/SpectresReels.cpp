#include "engine/SpectresReels.h"

#include "engine/Vectoriel.h"

#include <cstring>
#include <initializer_list>

namespace sorvelin::spectresReels
{

namespace
{
using Huit = float __attribute__((vector_size(32)));
using Indices = int __attribute__((vector_size(32)));

// Vectors go by reference: passed by value, their registers would depend on
// the processor version.
void lire(const float* p, Huit& v)
{
    std::memcpy(&v, p, sizeof v);
}

void ecrire(float* p, const Huit& v)
{
    std::memcpy(p, &v, sizeof v);
}

// Eight complex numbers in two vectors of interleaved parts, taken apart
// into their real and imaginary parts, in the order of memory or in the
// reverse order; and put back.
template <bool aLEnvers> void separer(const float* p, Huit& re, Huit& im)
{
    Huit a, b;
    lire(p, a);
    lire(p + 8, b);
    if constexpr (aLEnvers)
    {
        re = __builtin_shuffle(a, b, Indices{14, 12, 10, 8, 6, 4, 2, 0});
        im = __builtin_shuffle(a, b, Indices{15, 13, 11, 9, 7, 5, 3, 1});
    }
    else
    {
        re = __builtin_shuffle(a, b, Indices{0, 2, 4, 6, 8, 10, 12, 14});
        im = __builtin_shuffle(a, b, Indices{1, 3, 5, 7, 9, 11, 13, 15});
    }
}

template <bool aLEnvers> void entrelacer(const Huit& re, const Huit& im, float* p)
{
    if constexpr (aLEnvers)
    {
        ecrire(p, __builtin_shuffle(re, im, Indices{7, 15, 6, 14, 5, 13, 4, 12}));
        ecrire(p + 8, __builtin_shuffle(re, im, Indices{3, 11, 2, 10, 1, 9, 0, 8}));
    }
    else
    {
        ecrire(p, __builtin_shuffle(re, im, Indices{0, 8, 1, 9, 2, 10, 3, 11}));
        ecrire(p + 8, __builtin_shuffle(re, im, Indices{4, 12, 5, 13, 6, 14, 7, 15}));
    }
}

// The pairs (k, m - k): with A = Z[k] and B = conj Z[m - k], S = A + B,
// D = A - B and T = i·V·D, the direct way writes (S - T) / 2 at k and
// conj(S + T) / 2 at m - k with V = W^k; the inverse way writes S - T and
// conj(S + T) with V = -conj W^k. Eight pairs at a time from both ends
// while they do not meet, then one at a time up to the middle.
template <bool directe> SORVELIN_VECTORIEL void replier(float* __restrict s, const float* __restrict w, size_t m)
{
    constexpr float demi = directe ? 0.5f : 1.0f;
    size_t k = 1;
    for (; 2 * k + 14 < m; k += 8)
    {
        const size_t j = m - k; // its eight partners: j - 7..j
        Huit ar, ai, br, bi, wr, wi;
        separer<false>(s + 2 * k, ar, ai);
        separer<true>(s + 2 * (j - 7), br, bi);
        separer<false>(w + 2 * k, wr, wi);
        bi = -bi;
        if constexpr (!directe)
            wr = -wr;
        const Huit sr = ar + br, si = ai + bi, dr = ar - br, di = ai - bi;
        const Huit tr = -(wr * di + wi * dr), ti = wr * dr - wi * di;
        // Every read is done before the first write: the two ends' blocks
        // never overlap.
        entrelacer<false>(demi * (sr - tr), demi * (si - ti), s + 2 * k);
        entrelacer<true>(demi * (sr + tr), -(demi * (si + ti)), s + 2 * (j - 7));
    }
    for (; k <= m / 2; ++k)
    {
        const size_t j = m - k;
        const float ar = s[2 * k], ai = s[2 * k + 1], br = s[2 * j], bi = -s[2 * j + 1];
        const float wr = directe ? w[2 * k] : -w[2 * k], wi = w[2 * k + 1];
        const float sr = ar + br, si = ai + bi, dr = ar - br, di = ai - bi;
        const float tr = -(wr * di + wi * dr), ti = wr * dr - wi * di;
        const float xr = demi * (sr - tr), xi = demi * (si - ti);
        const float yr = demi * (sr + tr), yi = -(demi * (si + ti));
        s[2 * k] = xr;
        s[2 * k + 1] = xi;
        s[2 * j] = yr;
        s[2 * j + 1] = yi;
    }
}
} // namespace

void apresDirecte(float* s, const float* w, std::size_t m)
{
    // Bins 0 and m from Z[0] alone.
    const float zr = s[0], zi = s[1];
    s[0] = zr + zi;
    s[1] = 0.0f;
    s[2 * m] = zr - zi;
    s[2 * m + 1] = 0.0f;
    if (m >= 2)
        replier<true>(s, w, m);
}

void avantInverse(float* s, const float* w, std::size_t m)
{
    const float x0 = s[0], xm = s[2 * m];
    s[0] = x0 + xm;
    s[1] = x0 - xm;
    if (m >= 2)
        replier<false>(s, w, m);
}

SORVELIN_VECTORIEL void separerPaire(const float* __restrict z, float* __restrict x0, float* __restrict x1,
                                     std::size_t n)
{
    const std::size_t h = n / 2;
    for (const std::size_t k : {(std::size_t) 0, h})
    {
        x0[2 * k] = z[2 * k];
        x0[2 * k + 1] = 0.0f;
        x1[2 * k] = z[2 * k + 1];
        x1[2 * k + 1] = 0.0f;
    }
    for (std::size_t k = 1; k < h; ++k)
    {
        const std::size_t j = n - k;
        const float ar = z[2 * k], ai = z[2 * k + 1], br = z[2 * j], bi = -z[2 * j + 1];
        x0[2 * k] = 0.5f * (ar + br);
        x0[2 * k + 1] = 0.5f * (ai + bi);
        x1[2 * k] = 0.5f * (ai - bi);
        x1[2 * k + 1] = -0.5f * (ar - br);
    }
}

SORVELIN_VECTORIEL void assemblerPaire(const float* __restrict x0, const float* __restrict x1, float* __restrict z,
                                       std::size_t n)
{
    const std::size_t h = n / 2;
    for (const std::size_t k : {(std::size_t) 0, h})
    {
        z[2 * k] = x0[2 * k];
        z[2 * k + 1] = x1[2 * k];
    }
    for (std::size_t k = 1; k < h; ++k)
    {
        const std::size_t j = n - k;
        const float ar = x0[2 * k], ai = x0[2 * k + 1], br = x1[2 * k], bi = x1[2 * k + 1];
        z[2 * k] = ar - bi;
        z[2 * k + 1] = ai + br;
        z[2 * j] = ar + bi;
        z[2 * j + 1] = br - ai;
    }
}

} // namespace sorvelin::spectresReels
