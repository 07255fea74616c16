#include "engine/Transformee.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

using sorvelin::Transformee;

namespace
{
using Complexe = std::complex<double>;
constexpr double deuxPi = 6.283185307179586476925286766559;

// e^(-2πij/N) for j < N, in double.
std::vector<Complexe> racines(int n)
{
    std::vector<Complexe> w((size_t) n);
    for (int j = 0; j < n; ++j)
        w[(size_t) j] = std::polar(1.0, -deuxPi * j / n);
    return w;
}

// Bins 0..N/2 of the plain unnormalised DFT, in double.
std::vector<Complexe> dft(const std::vector<float>& x)
{
    const int n = (int) x.size();
    const auto w = racines(n);
    std::vector<Complexe> X((size_t) (n / 2 + 1));
    for (int k = 0; k <= n / 2; ++k)
    {
        Complexe s = 0.0;
        for (int i = 0; i < n; ++i)
            s += (double) x[(size_t) i] * w[(size_t) ((long long) k * i % n)];
        X[(size_t) k] = s;
    }
    return X;
}

// The N real samples whose spectrum has bins 0..N/2 given by `X` (Hermitian
// extension, imaginary parts of bins 0 and N/2 dropped), scaled by 1/N.
std::vector<double> dftInverse(const std::vector<Complexe>& X, int n)
{
    const auto w = racines(n);
    std::vector<double> x((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        double s = X[0].real() + ((i % 2 == 0) ? 1.0 : -1.0) * X[(size_t) (n / 2)].real();
        for (int k = 1; k < n / 2; ++k)
            s += 2.0 * (X[(size_t) k] * std::conj(w[(size_t) ((long long) k * i % n)])).real();
        x[(size_t) i] = s / n;
    }
    return x;
}

std::vector<float> aleatoire(int n, unsigned graine)
{
    std::mt19937 g(graine);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> x((size_t) n);
    for (auto& v : x)
        v = u(g);
    return x;
}

// The signals each size is checked on: noise, and up to 1024 samples (the
// reference DFT is slow beyond) an impulse away from 0, an impulse at 0, a
// constant and the fastest alternation (all their energy in bins 0 and N/2).
std::vector<std::pair<std::string, std::vector<float>>> signaux(int n)
{
    std::vector<std::pair<std::string, std::vector<float>>> s;
    s.emplace_back("bruit", aleatoire(n, (unsigned) n));
    if (n > 1024)
        return s;
    std::vector<float> impulsion((size_t) n, 0.0f);
    impulsion[(size_t) (n / 3 + 1)] = 1.0f;
    s.emplace_back("impulsion", impulsion);
    std::vector<float> origine((size_t) n, 0.0f);
    origine[0] = -2.0f;
    s.emplace_back("impulsion en 0", origine);
    s.emplace_back("constante", std::vector<float>((size_t) n, 0.75f));
    std::vector<float> alternance((size_t) n);
    for (int i = 0; i < n; ++i)
        alternance[(size_t) i] = (i % 2 == 0) ? 1.0f : -1.0f;
    s.emplace_back("alternance", alternance);
    return s;
}
} // namespace

TEST(Transformee, directeEgaleLaDftNonNormalisee)
{
    for (int ordre = 1; ordre <= 13; ++ordre)
    {
        const int n = 1 << ordre;
        Transformee t(ordre);
        ASSERT_EQ(t.taille(), n);
        for (const auto& [nom, x] : signaux(n))
        {
            SCOPED_TRACE("N = " + std::to_string(n) + ", " + nom);
            const auto attendu = dft(x);
            // Garbage beyond the input must not leak into the result.
            std::vector<float> d((size_t) (n + 2), 1e6f);
            std::copy(x.begin(), x.end(), d.begin());
            t.directe(d.data());

            double erreur = 0.0, energie = 0.0;
            for (int k = 0; k <= n / 2; ++k)
            {
                const Complexe obtenu((double) d[(size_t) (2 * k)], (double) d[(size_t) (2 * k + 1)]);
                erreur += std::norm(obtenu - attendu[(size_t) k]);
                energie += std::norm(attendu[(size_t) k]);
            }
            EXPECT_LT(std::sqrt(erreur / energie), 1e-6);
            EXPECT_EQ(d[1], 0.0f);
            EXPECT_EQ(d[(size_t) (n + 1)], 0.0f);
        }
    }
}

TEST(Transformee, inverseEgaleLaDftInverseSurN)
{
    for (int ordre = 1; ordre <= 13; ++ordre)
    {
        const int n = 1 << ordre;
        SCOPED_TRACE("N = " + std::to_string(n));
        Transformee t(ordre);
        // An arbitrary spectrum, imaginary parts of bins 0 and N/2 included:
        // a real signal cannot carry them, so they must be ignored.
        const auto bins = aleatoire(n + 2, (unsigned) (7 * n));
        std::vector<Complexe> X((size_t) (n / 2 + 1));
        for (size_t k = 0; k < X.size(); ++k)
            X[k] = Complexe(bins[2 * k], bins[2 * k + 1]);
        const auto attendu = dftInverse(X, n);

        auto d = bins;
        t.inverse(d.data());
        double erreur = 0.0, energie = 0.0;
        for (int i = 0; i < n; ++i)
        {
            erreur += std::pow((double) d[(size_t) i] - attendu[(size_t) i], 2.0);
            energie += std::pow(attendu[(size_t) i], 2.0);
        }
        EXPECT_LT(std::sqrt(erreur / energie), 1e-6);
    }
}

TEST(Transformee, directePuisInverseRendLEntree)
{
    for (const int ordre : {1, 2, 3, 4, 7, 11, 12, 13})
    {
        const int n = 1 << ordre;
        SCOPED_TRACE("N = " + std::to_string(n));
        Transformee t(ordre);
        const auto x = aleatoire(n, 99u);
        std::vector<float> d((size_t) (2 * n), 0.0f); // the engine's buffer length
        std::copy(x.begin(), x.end(), d.begin());
        // Twice in a row: the work arrays carry nothing from one call to the next.
        for (int fois = 0; fois < 2; ++fois)
        {
            t.directe(d.data());
            t.inverse(d.data());
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR(d[(size_t) i], x[(size_t) i], 2e-6f) << "echantillon " << i;
        }
    }
}

TEST(Transformee, ordreHorsLimitesRameneDansLesLimites)
{
    EXPECT_EQ(Transformee(0).taille(), 2);
    EXPECT_EQ(Transformee(-5).taille(), 2);
    EXPECT_EQ(Transformee(40).taille(), 1 << 16);

    // The smallest size still transforms: X[0] = a + b, X[1] = a - b.
    Transformee t(-5);
    float d[4] = {3.0f, 1.0f, 0.0f, 0.0f};
    t.directe(d);
    EXPECT_EQ(d[0], 4.0f);
    EXPECT_EQ(d[2], 2.0f);
    t.inverse(d);
    EXPECT_EQ(d[0], 3.0f);
    EXPECT_EQ(d[1], 1.0f);
}

// Arrays aligned otherwise than the one the plans were made for go through
// the work array: the same plan, so the same bits, both ways.
TEST(Transformee, tableauDecaleMemesBitsQuAligne)
{
    for (int ordre : {1, 5, 11, 13})
    {
        Transformee t(ordre);
        const int n = t.taille();
        const auto x = aleatoire(n, 7u);
        std::vector<float> aligne(x);
        aligne.resize((size_t) n + 2);
        std::vector<float> grand((size_t) n + 3, 0.0f);
        float* decale = grand.data() + 1; // 4 bytes past the allocator's alignment
        std::copy(x.begin(), x.end(), decale);

        t.directe(aligne.data());
        t.directe(decale);
        for (int i = 0; i < n + 2; ++i)
            ASSERT_EQ(aligne[(size_t) i], decale[i]) << "ordre " << ordre << ", case " << i;
        t.inverse(aligne.data());
        t.inverse(decale);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(aligne[(size_t) i], decale[i]) << "ordre " << ordre << ", echantillon " << i;
    }
}
