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

// The radix-2 pass that sizes whose log2 is odd need (first when decimating
// in time, last in frequency): 2-point transforms of neighbouring samples.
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
void premierePasseTemporelle(float* re, float* im, int m)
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

// One group of h radix-4 butterflies, decimation in time. The quarters [0, h), [h, 2h), [2h, 3h)
// and [3h, 4h) of the group hold the transforms of the samples of rank 0, 2,
// 1 and 3 modulo 4; they become the four quarters of the transform of size
// 4h. The quarters never overlap, hence the restrict qualifiers, which let
// the compiler run the loop over k on vector registers.
void papillons4Temporels(float* __restrict r0, float* __restrict i0, float* __restrict r1, float* __restrict i1,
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

// The same passes transposed for decimation in frequency (input in natural
// order, output in bit-reversed order): sums and differences first, twiddles
// after.
void dernierePasseFrequentielle(float* re, float* im, int m)
{
    for (int j = 0; j < m; j += 4)
    {
        const float ar = re[j] + re[j + 2], ai = im[j] + im[j + 2];
        const float br = re[j] - re[j + 2], bi = im[j] - im[j + 2];
        const float cr = re[j + 1] + re[j + 3], ci = im[j + 1] + im[j + 3];
        // -i·(x1 - x3)
        const float dr = im[j + 1] - im[j + 3], di = re[j + 3] - re[j + 1];
        re[j] = ar + cr;
        im[j] = ai + ci;
        re[j + 1] = ar - cr;
        im[j + 1] = ai - ci;
        re[j + 2] = br + dr;
        im[j + 2] = bi + di;
        re[j + 3] = br - dr;
        im[j + 3] = bi - di;
    }
}

void papillons4Frequentiels(float* __restrict r0, float* __restrict i0, float* __restrict r1, float* __restrict i1,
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
        const float ar = r0[k] + r2[k], ai = i0[k] + i2[k];
        const float br = r0[k] - r2[k], bi = i0[k] - i2[k];
        const float cr = r1[k] + r3[k], ci = i1[k] + i3[k];
        const float dr = i1[k] - i3[k], di = r3[k] - r1[k]; // -i·(x1 - x3)
        const float p2r = ar - cr, p2i = ai - ci;
        const float p1r = br + dr, p1i = bi + di;
        const float p3r = br - dr, p3i = bi - di;
        r0[k] = ar + cr;
        i0[k] = ai + ci;
        r1[k] = p2r * w2r[k] - p2i * w2i[k];
        i1[k] = p2r * w2i[k] + p2i * w2r[k];
        r2[k] = p1r * w1r[k] - p1i * w1i[k];
        i2[k] = p1r * w1i[k] + p1i * w1r[k];
        r3[k] = p3r * w3r[k] - p3i * w3i[k];
        i3[k] = p3r * w3i[k] + p3i * w3r[k];
    }
}

// Bins 1..m-1 of the real signal's spectrum from the transform Z of its
// samples read as complex ones (see `directe`).
void separer(const float* __restrict re, const float* __restrict im, float* __restrict x, const float* __restrict c,
             const float* __restrict s, int m)
{
    for (int k = 1; k < m; ++k)
    {
        const float ar = re[k], ai = im[k];
        const float br = re[m - k], bi = -im[m - k];
        const float er = 0.5f * (ar + br), ei = 0.5f * (ai + bi);
        const float orr = 0.5f * (ai - bi), oi = -0.5f * (ar - br);
        // e^(-iθ)·O = (cos θ - i sin θ)·O
        x[2 * k] = er + c[k] * orr + s[k] * oi;
        x[2 * k + 1] = ei + c[k] * oi - s[k] * orr;
    }
}

// The reverse of `separer`, for bins 1..m-1 given as separate real and
// imaginary parts, scaled by `echelle` (see `inverse`).
void regrouper(const float* __restrict xr, const float* __restrict xi, float* __restrict re, float* __restrict im,
               const float* __restrict c, const float* __restrict s, int m, float echelle)
{
    for (int k = 1; k < m; ++k)
    {
        const float ar = xr[k], ai = xi[k];
        const float br = xr[m - k], bi = -xi[m - k];
        const float er = echelle * (ar + br), ei = echelle * (ai + bi);
        const float dr = echelle * (ar - br), di = echelle * (ai - bi);
        // e^(iθ)·D = (cos θ + i sin θ)·D
        const float orr = dr * c[k] - di * s[k];
        const float oi = dr * s[k] + di * c[k];
        re[k] = er - oi;
        im[k] = ei + orr;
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

Transformee::Transformee(int ordre, bool)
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
    travailBinsRe.assign((size_t) m, 0.0f);
    travailBinsIm.assign((size_t) m, 0.0f);
}

// Forward complex FFT of size m in place, decimation in time: input in
// bit-reversed order, output in natural order.
void Transformee::fftTemporelle(float* re, float* im) const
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
        premierePasseTemporelle(re, im, m);
        h = 4;
    }

    const float* w = facteurs.data();
    for (; h < m; h *= 4)
    {
        for (int j = 0; j < m; j += 4 * h)
            papillons4Temporels(re + j, im + j, re + j + h, im + j + h, re + j + 2 * h, im + j + 2 * h, re + j + 3 * h,
                                im + j + 3 * h, w, h);
        w += 6 * h;
    }
}

// The same transform by decimation in frequency: input in natural order,
// output in bit-reversed order; the passes of `fftTemporelle` transposed and
// run largest first, with the same twiddles.
void Transformee::fftFrequentielle(float* re, float* im) const
{
    const int bits = logDeux(m);
    const int premier = (bits % 2 == 1) ? 2 : 4;
    int hMax = 0;
    size_t fin = 0;
    for (int h = premier; h < m; h *= 4)
    {
        hMax = h;
        fin += (size_t) (6 * h);
    }
    for (int h = hMax; h >= premier; h /= 4)
    {
        fin -= (size_t) (6 * h);
        const float* w = facteurs.data() + fin;
        for (int j = 0; j < m; j += 4 * h)
            papillons4Frequentiels(re + j, im + j, re + j + h, im + j + h, re + j + 2 * h, im + j + 2 * h,
                                   re + j + 3 * h, im + j + 3 * h, w, h);
    }

    if (bits % 2 == 1)
        passeRadix2(re, im, m);
    else if (m >= 4)
        dernierePasseFrequentielle(re, im, m);
}

void Transformee::directeEnPlace(float* donnees)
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
    fftTemporelle(re, im);

    // With Z the transform of the complex samples, the even samples' spectrum
    // is E[k] = (Z[k] + conj Z[m-k]) / 2, the odd ones' O[k] = (Z[k] - conj
    // Z[m-k]) / 2i, and X[k] = E[k] + e^(-2πik/N)·O[k].
    donnees[0] = re[0] + im[0];
    donnees[1] = 0.0f;
    donnees[n] = re[0] - im[0];
    donnees[n + 1] = 0.0f;
    separer(re, im, donnees, cosReel.data(), sinReel.data(), m);
}

void Transformee::inverseEnPlace(float* donnees)
{
    float* re = travailRe.data();
    float* im = travailIm.data();
    const int* ordre = ordreBits.data();
    const float echelle = 1.0f / (float) n;

    // Back to the complex samples' spectrum: E[k] = (X[k] + conj X[m-k]) / 2,
    // O[k] = (X[k] - conj X[m-k])·e^(2πik/N) / 2, Z[k] = E[k] + i·O[k]; the
    // 1/N of the whole inverse is folded into the halves.
    //
    // The bins are first copied apart: the compiler runs a loop that reads
    // separate arrays backwards on vector registers, not one that reads
    // interleaved pairs backwards.
    float* binsRe = travailBinsRe.data();
    float* binsIm = travailBinsIm.data();
    for (int k = 0; k < m; ++k)
    {
        binsRe[k] = donnees[2 * k];
        binsIm[k] = donnees[2 * k + 1];
    }
    re[0] = echelle * (donnees[0] + donnees[n]);
    im[0] = echelle * (donnees[0] - donnees[n]);
    regrouper(binsRe, binsIm, re, im, cosReel.data(), sinReel.data(), m, echelle);

    // The unnormalised inverse transform is the forward one with real and
    // imaginary parts exchanged on the way in and out; the bit-reversed order
    // it leaves is undone while interleaving the samples.
    fftFrequentielle(im, re);

    for (int i = 0; i < m; ++i)
    {
        const int j = ordre[i];
        donnees[2 * i] = re[j];
        donnees[2 * i + 1] = im[j];
    }
}

void Transformee::directe(const float* signal, float* spectre)
{
    std::copy(signal, signal + n, spectre);
    directeEnPlace(spectre);
}

void Transformee::inverse(float* spectre, float* signal)
{
    // Back to N times the inverse: N is a power of two, so the samples are
    // those of the in-place transform, exactly.
    inverseEnPlace(spectre);
    for (int i = 0; i < n; ++i)
        signal[i] = spectre[i] * (float) n;
}

} // namespace sorvelin
