#include "aides/Signaux.h"
#include "engine/Autocorrelation.h"
#include "engine/Transformee.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using sorvelin::Autocorrelation;

namespace
{
// The inverse transform of a power spectrum (N/2 + 1 bins) at lags
// 0..N/2, without 1/N: the whole circle of bins, each mirrored but the
// first and the last, in double.
std::vector<double> inverseDirecte(const std::vector<float>& p)
{
    const auto moitie = p.size() - 1;
    std::vector<double> cosinus(2 * moitie);
    for (size_t j = 0; j < cosinus.size(); ++j)
        cosinus[j] = std::cos(3.14159265358979323846 * (double) j / (double) moitie);
    std::vector<double> r(moitie + 1);
    for (size_t l = 0; l <= moitie; ++l)
    {
        double s = p[0] + (l % 2 == 0 ? 1.0 : -1.0) * p[moitie];
        for (size_t k = 1; k < moitie; ++k)
            s += 2.0 * p[k] * cosinus[k * l % (2 * moitie)];
        r[l] = s;
    }
    return r;
}

std::vector<float> spectreDePuissance(const std::vector<float>& x, int ordre)
{
    sorvelin::Transformee t(ordre);
    std::vector<float> s(x.size() + 2);
    t.directe(x.data(), s.data());
    std::vector<float> p(x.size() / 2 + 1);
    for (size_t k = 0; k < p.size(); ++k)
        p[k] = s[2 * k] * s[2 * k] + s[2 * k + 1] * s[2 * k + 1];
    return p;
}
} // namespace

// Every lag asked for, at the engine's three frame sizes and small ones,
// as far as an even or an odd last lag: within the float rounding of the
// frame's energy (lag 0), on the power spectra of a voice, of noise and of a
// single bin; nothing written beyond the last lag.
TEST(Autocorrelation, egaleALaTransformeeInverse)
{
    for (const int ordre : {2, 3, 4, 11, 12, 13})
    {
        const int n = 1 << ordre;
        std::vector<float> seule((size_t) n / 2 + 1, 0.0f);
        seule[(size_t) n / 8] = 1.0f;
        const std::vector<std::vector<float>> spectres{spectreDePuissance(signaux::voixSynthetique(n, 48000.0), ordre),
                                                       spectreDePuissance(signaux::bruitBlanc(n, 3), ordre), seule};

        Autocorrelation a;
        a.preparer(ordre);
        for (const auto& p : spectres)
        {
            const auto attendu = inverseDirecte(p);
            for (const int derniere : {0, 1, 2, 7, n / 3, n / 2 - 1, n / 2})
            {
                if (derniere > n / 2)
                    continue;
                SCOPED_TRACE(testing::Message() << "N = " << n << ", jusqu'au retard " << derniere);
                std::vector<float> r((size_t) n / 2 + 2, std::numeric_limits<float>::quiet_NaN());
                a.calculer(p.data(), derniere, r.data());
                for (int l = 0; l <= derniere; ++l)
                    ASSERT_NEAR(r[(size_t) l], attendu[(size_t) l], 2e-6 * attendu[0]) << "retard " << l;
                for (size_t l = (size_t) derniere + 1; l < r.size(); ++l)
                    ASSERT_TRUE(std::isnan(r[l])) << "retard " << l;
            }
        }
    }
}
