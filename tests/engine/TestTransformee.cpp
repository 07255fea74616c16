#include "engine/Allocateurs.h"
#include "engine/Transformee.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <utility>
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
// extension, imaginary parts of bins 0 and N/2 dropped), unnormalised: N
// times the inverse DFT.
std::vector<double> dftInverseNonNormalisee(const std::vector<Complexe>& X, int n)
{
    const auto w = racines(n);
    std::vector<double> x((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        double s = X[0].real() + ((i % 2 == 0) ? 1.0 : -1.0) * X[(size_t) (n / 2)].real();
        for (int k = 1; k < n / 2; ++k)
            s += 2.0 * (X[(size_t) k] * std::conj(w[(size_t) ((long long) k * i % n)])).real();
        x[(size_t) i] = s;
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
            sorvelin::TableauAligne signal(x.begin(), x.end());
            // Garbage in the spectrum's array must not leak into the result.
            sorvelin::TableauAligne d((size_t) (n + 2), 1e6f);
            t.directe(signal.data(), d.data());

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
            EXPECT_TRUE(std::equal(x.begin(), x.end(), signal.begin())) << "the signal must be left as it is";
        }
    }
}

TEST(Transformee, inverseEgaleNFoisLaDftInverse)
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
        const auto attendu = dftInverseNonNormalisee(X, n);

        sorvelin::TableauAligne spectre(bins.begin(), bins.end());
        sorvelin::TableauAligne d((size_t) n, 1e6f);
        t.inverse(spectre.data(), d.data());
        double erreur = 0.0, energie = 0.0;
        for (int i = 0; i < n; ++i)
        {
            erreur += std::pow((double) d[(size_t) i] - attendu[(size_t) i], 2.0);
            energie += std::pow(attendu[(size_t) i], 2.0);
        }
        EXPECT_LT(std::sqrt(erreur / energie), 1e-6);
    }
}

TEST(Transformee, directePuisInverseRendNFoisLEntree)
{
    for (const int ordre : {1, 2, 3, 4, 7, 11, 12, 13})
    {
        const int n = 1 << ordre;
        SCOPED_TRACE("N = " + std::to_string(n));
        Transformee t(ordre);
        const auto x = aleatoire(n, 99u);
        sorvelin::TableauAligne signal(x.begin(), x.end()), spectre((size_t) n + 2), retour((size_t) n);
        // Twice in a row: the work arrays carry nothing from one call to the next.
        for (int fois = 0; fois < 2; ++fois)
        {
            t.directe(signal.data(), spectre.data());
            t.inverse(spectre.data(), retour.data());
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR(retour[(size_t) i] / (float) n, x[(size_t) i], 2e-6f) << "echantillon " << i;
        }
    }
}

TEST(Transformee, ordreHorsLimitesRameneDansLesLimites)
{
    EXPECT_EQ(Transformee(0).taille(), 2);
    EXPECT_EQ(Transformee(-5).taille(), 2);
    EXPECT_EQ(Transformee(40).taille(), 1 << 16);

    // The smallest size still transforms: X[0] = a + b, X[1] = a - b, and
    // back to twice the input.
    Transformee t(-5);
    float x[2] = {3.0f, 1.0f};
    float d[4] = {};
    t.directe(x, d);
    EXPECT_EQ(d[0], 4.0f);
    EXPECT_EQ(d[2], 2.0f);
    t.inverse(d, x);
    EXPECT_EQ(x[0], 6.0f);
    EXPECT_EQ(x[1], 2.0f);
}

// Arrays aligned otherwise than the plans', and arrays that overlap, go
// through the work arrays: the same plans, so the same bits as on aligned,
// separate arrays; a separate signal is left as it is.
TEST(Transformee, tableauxDecalesOuSeRecouvrantMemesBitsQuAlignes)
{
    struct Cas
    {
        const char* nom;
        size_t decalageSignal, decalageSpectre; // floats past a 64-byte boundary, in one shared array
        bool commun;                            // both sides in the same array
    };
    for (int ordre : {1, 5, 11, 13})
    {
        Transformee t(ordre);
        const auto n = (size_t) t.taille();
        const auto x = aleatoire((int) n, 7u);
        sorvelin::TableauAligne signal(x.begin(), x.end()), spectre(n + 2), retour(n);
        t.directe(signal.data(), spectre.data());
        const std::vector<float> attendu(spectre.begin(), spectre.end());
        t.inverse(spectre.data(), retour.data());

        const Cas cas[] = {
            {"signal decale", 1, 0, false},
            {"spectre decale", 0, 1, false},
            {"les deux decales", 3, 1, false},
            {"meme tableau", 0, 0, true},
            {"spectre dans la seconde moitie du signal", 0, n / 2, true},
            {"signal dans la seconde moitie du spectre", n / 2, 0, true},
        };
        for (const auto& c : cas)
        {
            SCOPED_TRACE(std::string(c.nom) + ", ordre " + std::to_string(ordre));
            sorvelin::TableauAligne a(2 * n + 16), b(2 * n + 16);
            float* s = a.data() + c.decalageSignal;
            float* f = (c.commun ? a.data() : b.data()) + c.decalageSpectre;
            std::copy(x.begin(), x.end(), s);
            t.directe(s, f);
            ASSERT_TRUE(std::equal(attendu.begin(), attendu.end(), f));
            if (!c.commun)
            {
                ASSERT_TRUE(std::equal(x.begin(), x.end(), s));
            }
            t.inverse(f, s);
            ASSERT_TRUE(std::equal(retour.begin(), retour.end(), s));
        }
    }
}

// Two signals at once, as the real and imaginary parts of one complex
// transform (or, beyond the sizes where that pays or when not asked for,
// one after the other):
// the same spectra and the same signals back as one at a time, to float
// rounding, from aligned and misaligned interleaved arrays; the imaginary
// parts of bins 0 and N/2 are zero out and ignored in.
TEST(Transformee, deuxSignauxALaFoisCommeUnAUn)
{
    const auto ecartRelatif = [](const float* a, const float* b, size_t n)
    {
        double erreur = 0.0, energie = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            erreur += std::pow((double) a[i] - (double) b[i], 2.0);
            energie += std::pow((double) b[i], 2.0);
        }
        return std::sqrt(erreur / std::max(energie, 1e-30));
    };
    for (const auto& [ordre, paires] :
         {std::pair{1, true}, {2, true}, {4, true}, {11, true}, {11, false}, {12, true}, {13, true}})
        for (const size_t decalage : {(size_t) 0, (size_t) 1})
        {
            SCOPED_TRACE("ordre " + std::to_string(ordre) + (paires ? "" : " un a un") + ", decalage " +
                         std::to_string(decalage));
            Transformee t(ordre, paires);
            EXPECT_EQ(t.paires(), paires && ordre <= 11);
            const auto n = (size_t) t.taille();
            const auto x0 = aleatoire((int) n, 3u), x1 = aleatoire((int) n, 4u);
            sorvelin::TableauAligne a(x0.begin(), x0.end()), b(x1.begin(), x1.end()), s0(n + 2), s1(n + 2);
            t.directe(a.data(), s0.data());
            t.directe(b.data(), s1.data());

            sorvelin::TableauAligne tableau(2 * n + 8);
            float* entrelaces = tableau.data() + decalage;
            for (size_t i = 0; i < n; ++i)
            {
                entrelaces[2 * i] = x0[i];
                entrelaces[2 * i + 1] = x1[i];
            }
            const std::vector<float> avant(entrelaces, entrelaces + 2 * n);
            sorvelin::TableauAligne p0(n + 2, 1e6f), p1(n + 2, 1e6f);
            t.directes(entrelaces, p0.data(), p1.data());
            EXPECT_LT(ecartRelatif(p0.data(), s0.data(), n + 2), 1e-6);
            EXPECT_LT(ecartRelatif(p1.data(), s1.data(), n + 2), 1e-6);
            for (const auto* p : {&p0, &p1})
            {
                EXPECT_EQ((*p)[1], 0.0f);
                EXPECT_EQ((*p)[n + 1], 0.0f);
            }
            EXPECT_TRUE(std::equal(avant.begin(), avant.end(), entrelaces)) << "the signals must be left as they are";

            // Back, with something in the imaginary parts that must be ignored.
            p0[1] = p1[n + 1] = 5.0f;
            std::fill(entrelaces, entrelaces + 2 * n, 1e6f);
            t.inverses(p0.data(), p1.data(), entrelaces);
            std::vector<float> retour0(n), retour1(n);
            for (size_t i = 0; i < n; ++i)
            {
                retour0[i] = entrelaces[2 * i] / (float) n;
                retour1[i] = entrelaces[2 * i + 1] / (float) n;
            }
            EXPECT_LT(ecartRelatif(retour0.data(), x0.data(), n), 2e-6);
            EXPECT_LT(ecartRelatif(retour1.data(), x1.data(), n), 2e-6);
        }
}
