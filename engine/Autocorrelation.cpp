#include "engine/Autocorrelation.h"

#include "engine/Vectoriel.h"

#include <algorithm>
#include <cmath>

namespace sorvelin
{

namespace
{
constexpr double pi = 3.14159265358979323846;

// With n = N/2 and q = n/2, P the n + 1 powers, for 0 < j < q:
// z[j] = (P[j] + P[n-j]) - s[j]·(P[j] - P[n-j]) and z[n-j] with +, and the
// terms c[j]·(P[j] - P[n-j]) of the first odd lag. The pairs meet from both
// ends, in a loop that runs on vector registers.
SORVELIN_VECTORIEL void replier(const float* __restrict p, const float* __restrict s, const float* __restrict c,
                                float* __restrict z, float* __restrict termes, size_t n)
{
    for (size_t j = 1; j < n / 2; ++j)
    {
        const float somme = p[j] + p[n - j];
        const float difference = p[j] - p[n - j];
        z[j] = somme - s[j] * difference;
        z[n - j] = somme + s[j] * difference;
        termes[j] = c[j] * difference;
    }
}

// The sum of x[1..m-1] in double, on eight lanes side by side, then the
// lanes in order.
SORVELIN_VECTORIEL double sommer(const float* __restrict x, size_t m)
{
    constexpr size_t voies = 8;
    double s[voies] = {};
    size_t j = 1;
    for (; j + voies <= m; j += voies)
        for (size_t v = 0; v < voies; ++v)
            s[v] += (double) x[j + v];
    double total = 0.0;
    for (const double v : s)
        total += v;
    for (; j < m; ++j)
        total += (double) x[j];
    return total;
}

// Lags 2m and 2m + 1 for m in [debut, fin): the real part of bin m, and the
// odd lag's running sum `impairs[m]` raised by `base`.
SORVELIN_VECTORIEL void ecrireLags(const float* __restrict spectre, const double* __restrict impairs, double base,
                                   float* __restrict r, size_t debut, size_t fin)
{
    for (size_t m = debut; m < fin; ++m)
    {
        r[2 * m] = spectre[2 * m];
        r[2 * m + 1] = (float) (impairs[m] + base);
    }
}
} // namespace

void Autocorrelation::preparer(int ordre)
{
    const int demiOrdre = std::clamp(ordre, 2, 17) - 1;
    fft = std::make_unique<Transformee>(demiOrdre);
    moitie = fft->taille();
    const auto n = (size_t) moitie;
    sinus.resize(n / 2);
    cosinus.resize(n / 2);
    for (size_t j = 0; j < n / 2; ++j)
    {
        const double angle = pi * (double) j / (double) n;
        sinus[j] = (float) (2.0 * std::sin(angle));
        cosinus[j] = (float) (2.0 * std::cos(angle));
    }
    replie.assign(n, 0.0f);
    spectre.assign(n + 2, 0.0f);
    termes.assign(n / 2, 0.0f);
    impairs.assign(n / 2 + 1, 0.0);
}

void Autocorrelation::calculer(const float* p, int derniere, float* r)
{
    const auto n = (size_t) moitie;
    const size_t q = n / 2;
    float* z = replie.data();
    z[0] = p[0] + p[n];
    z[q] = 2.0f * p[q];
    replier(p, sinus.data(), cosinus.data(), z, termes.data(), n);
    fft->directe(z, spectre.data());

    // Even lags: the real parts of the bins. Odd lags: lag 2m + 1 is lag
    // 2m - 1 minus the imaginary part of bin m (at 2m + 1), from lag 1 on,
    // the sum of the terms. Summed in double, so that the rounding does not
    // build up along the lags, over four quarters side by side, each then
    // raised by the total before it: four independent chains of additions
    // instead of one where each waits for the previous.
    const float* s = spectre.data();
    const auto fin = (size_t) std::clamp(derniere, 0, moitie);
    const size_t paires = (fin + 1) / 2; // lags 2m and 2m + 1 for m < paires
    if (paires > 0)
    {
        double* c = impairs.data();
        const size_t dernier = paires - 1;
        const size_t quart = dernier / 4;
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        for (size_t m = 1; m <= quart; ++m)
        {
            s0 -= (double) s[2 * m + 1];
            c[m] = s0;
            s1 -= (double) s[2 * (quart + m) + 1];
            c[quart + m] = s1;
            s2 -= (double) s[2 * (2 * quart + m) + 1];
            c[2 * quart + m] = s2;
            s3 -= (double) s[2 * (3 * quart + m) + 1];
            c[3 * quart + m] = s3;
        }
        for (size_t m = 4 * quart + 1; m <= dernier; ++m)
        {
            s3 -= (double) s[2 * m + 1];
            c[m] = s3;
        }
        c[0] = 0.0;
        double base = (double) (p[0] - p[n]) + sommer(termes.data(), q);
        for (size_t k = 0; k < 4; ++k)
        {
            const size_t debut = k == 0 ? 0 : k * quart + 1;
            const size_t finQuart = k == 3 ? dernier : (k + 1) * quart;
            if (debut > finQuart)
                continue;
            ecrireLags(s, c, base, r, debut, finQuart + 1);
            base += c[finQuart];
        }
    }
    if (fin % 2 == 0)
        r[fin] = s[fin]; // an even last lag, alone
}

} // namespace sorvelin
