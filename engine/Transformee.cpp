#include "engine/Transformee.h"

#include <algorithm>
#include <cmath>

namespace sorvelin
{

namespace
{
constexpr int ordreMin = 1;
constexpr int ordreMax = 16;
constexpr double deuxPi = 6.283185307179586476925286766559;

// First pass when log2 of the complex size is odd: 2-point transforms of
// neighbouring samples.
void passeRadix2(float* re, float* im, int m)
{
    for (int j = 0; j < m; j += 2)
    {
        const float ar = re[j], ai = im[j], br = re[j + 1], bi = im[j + 1];
        re[j] = ar + br;
        im[j] = ai + bi;
        re[j + 1] = ar - br;
        im[j + 1] = ai - bi;
    }
}

// Radix-4 pass whose twiddle factors are all 1: 4-point transforms of
// neighbouring samples.
void passeRadix4Simple(float* re, float* im, int m)
{
    for (int j = 0; j < m; j += 4)
    {
        const float t0r = re[j] + re[j + 1], t0i = im[j] + im[j + 1];
        const float t1r = re[j] - re[j + 1], t1i = im[j] - im[j + 1];
        const float t2r = re[j + 2] + re[j + 3], t2i = im[j + 2] + im[j + 3];
        // -i·(c - d)
        const float t3r = im[j + 2] - im[j + 3], t3i = re[j + 3] - re[j + 2];
        re[j] = t0r + t2r;
        im[j] = t0i + t2i;
        re[j + 1] = t1r + t3r;
        im[j + 1] = t1i + t3i;
        re[j + 2] = t0r - t2r;
        im[j + 2] = t0i - t2i;
        re[j + 3] = t1r - t3r;
        im[j + 3] = t1i - t3i;
    }
}

// One group of h radix-4 butterflies. The quarters [0, h), [h, 2h), [2h, 3h)
// and [3h, 4h) of the group hold the transforms of the samples of rank 0, 2,
// 1 and 3 modulo 4; they become the four quarters of the transform of size
// 4h. The quarters never overlap, hence the restrict qualifiers, which let
// the compiler run the loop over k on vector registers.
void papillons4(float* __restrict r0, float* __restrict i0, float* __restrict r1, float* __restrict i1,
                float* __restrict r2, float* __restrict i2, float* __restrict r3, float* __restrict i3,
                const float* __restrict w, int h)
{
    const float* __restrict w1r = w;
    const float* __restrict w1i = w + h;
    const float* __restrict w2r = w + 2 * h;
    const float* __restrict w2i = w + 3 * h;
    const float* __restrict w3r = w + 4 * h;
    const float* __restrict w3i = w + 5 * h;
    for (int k = 0; k < h; ++k)
    {
        const float ar = r0[k], ai = i0[k];
        const float br = r1[k] * w2r[k] - i1[k] * w2i[k];
        const float bi = r1[k] * w2i[k] + i1[k] * w2r[k];
        const float cr = r2[k] * w1r[k] - i2[k] * w1i[k];
        const float ci = r2[k] * w1i[k] + i2[k] * w1r[k];
        const float dr = r3[k] * w3r[k] - i3[k] * w3i[k];
        const float di = r3[k] * w3i[k] + i3[k] * w3r[k];
        const float t0r = ar + br, t0i = ai + bi;
        const float t1r = ar - br, t1i = ai - bi;
        const float t2r = cr + dr, t2i = ci + di;
        const float t3r = ci - di, t3i = dr - cr; // -i·(c - d)
        r0[k] = t0r + t2r;
        i0[k] = t0i + t2i;
        r1[k] = t1r + t3r;
        i1[k] = t1i + t3i;
        r2[k] = t0r - t2r;
        i2[k] = t0i - t2i;
        r3[k] = t1r - t3r;
        i3[k] = t1i - t3i;
    }
}

int logDeux(int m)
{
    int l = 0;
    while ((1 << l) < m)
        ++l;
    return l;
}
} // namespace

Transformee::Transformee(int ordre)
{
    const int o = std::clamp(ordre, ordreMin, ordreMax);
    n = 1 << o;
    m = n / 2;
    const int bits = o - 1;

    ordreBits.resize((size_t) m);
    for (int i = 0; i < m; ++i)
    {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            if ((i >> b) & 1)
                r |= 1 << (bits - 1 - b);
        ordreBits[(size_t) i] = r;
    }

    // Twiddles of each radix-4 pass of half-size h: W^k, W^2k, W^3k for
    // k < h with W = e^(-2πi/4h), real parts then imaginary parts.
    for (int h = (bits % 2 == 1) ? 2 : 4; h < m; h *= 4)
        for (int puissance = 1; puissance <= 3; ++puissance)
        {
            for (int k = 0; k < h; ++k)
                facteurs.push_back((float) std::cos(deuxPi * puissance * k / (4.0 * h)));
            for (int k = 0; k < h; ++k)
                facteurs.push_back((float) -std::sin(deuxPi * puissance * k / (4.0 * h)));
        }

    cosReel.resize((size_t) m);
    sinReel.resize((size_t) m);
    for (int k = 0; k < m; ++k)
    {
        cosReel[(size_t) k] = (float) std::cos(deuxPi * k / n);
        sinReel[(size_t) k] = (float) std::sin(deuxPi * k / n);
    }

    travailRe.assign((size_t) m, 0.0f);
    travailIm.assign((size_t) m, 0.0f);
}

// Forward complex FFT of size m, in place, on input already in bit-reversed
// order. Swapping the real and imaginary arrays turns it into the
// unnormalised inverse transform.
void Transformee::fftComplexe(float* re, float* im) const
{
    const int bits = logDeux(m);
    int h = 1;
    if (bits % 2 == 1)
    {
        passeRadix2(re, im, m);
        h = 2;
    }
    else if (m >= 4)
    {
        passeRadix4Simple(re, im, m);
        h = 4;
    }

    const float* w = facteurs.data();
    for (; h < m; h *= 4)
    {
        for (int j = 0; j < m; j += 4 * h)
            papillons4(re + j, im + j, re + j + h, im + j + h, re + j + 2 * h, im + j + 2 * h, re + j + 3 * h,
                       im + j + 3 * h, w, h);
        w += 6 * h;
    }
}

void Transformee::directe(float* donnees)
{
    float* re = travailRe.data();
    float* im = travailIm.data();
    const int* ordre = ordreBits.data();

    // Even samples as real parts, odd ones as imaginary parts, in
    // bit-reversed order.
    for (int i = 0; i < m; ++i)
    {
        const int s = 2 * ordre[i];
        re[i] = donnees[s];
        im[i] = donnees[s + 1];
    }
    fftComplexe(re, im);

    // With Z the transform of the complex samples, the even samples' spectrum
    // is E[k] = (Z[k] + conj Z[m-k]) / 2, the odd ones' O[k] = (Z[k] - conj
    // Z[m-k]) / 2i, and X[k] = E[k] + e^(-2πik/N)·O[k].
    donnees[0] = re[0] + im[0];
    donnees[1] = 0.0f;
    donnees[n] = re[0] - im[0];
    donnees[n + 1] = 0.0f;
    const float* c = cosReel.data();
    const float* s = sinReel.data();
    for (int k = 1; k < m; ++k)
    {
        const float ar = re[k], ai = im[k];
        const float br = re[m - k], bi = -im[m - k];
        const float er = 0.5f * (ar + br), ei = 0.5f * (ai + bi);
        const float orr = 0.5f * (ai - bi), oi = -0.5f * (ar - br);
        // e^(-iθ)·O = (cos θ - i sin θ)·O
        donnees[2 * k] = er + c[k] * orr + s[k] * oi;
        donnees[2 * k + 1] = ei + c[k] * oi - s[k] * orr;
    }
}

void Transformee::inverse(float* donnees)
{
    float* re = travailRe.data();
    float* im = travailIm.data();
    const int* ordre = ordreBits.data();
    const float echelle = 1.0f / (float) n;

    // Back to the complex samples' spectrum: E[k] = (X[k] + conj X[m-k]) / 2,
    // O[k] = (X[k] - conj X[m-k])·e^(2πik/N) / 2, Z[k] = E[k] + i·O[k]; the
    // 1/N of the whole inverse is folded into the halves.
    {
        const float e = echelle * (donnees[0] + donnees[n]);
        const float o = echelle * (donnees[0] - donnees[n]);
        re[0] = e;
        im[0] = o;
    }
    const float* c = cosReel.data();
    const float* s = sinReel.data();
    for (int k = 1; k < m; ++k)
    {
        const float ar = donnees[2 * k], ai = donnees[2 * k + 1];
        const float br = donnees[2 * (m - k)], bi = -donnees[2 * (m - k) + 1];
        const float er = echelle * (ar + br), ei = echelle * (ai + bi);
        const float dr = echelle * (ar - br), di = echelle * (ai - bi);
        // e^(iθ)·D = (cos θ + i sin θ)·D
        const float orr = dr * c[k] - di * s[k];
        const float oi = dr * s[k] + di * c[k];
        const int j = ordre[k];
        re[j] = er - oi;
        im[j] = ei + orr;
    }

    // The inverse transform is the forward one with real and imaginary parts
    // exchanged on the way in and out.
    fftComplexe(im, re);

    for (int i = 0; i < m; ++i)
    {
        donnees[2 * i] = re[i];
        donnees[2 * i + 1] = im[i];
    }
}

} // namespace sorvelin
