/*
 * Changes the sample rate by a ratio L / M with a windowed-sinc low-pass computed once per ratio.
 * preparer fills one row of 64 coefficients per branch and clears history and counters; traiter
 * then pushes input samples one at a time and emits each output once the newest sample it needs
 * has arrived. The position is kept in integers across calls, so the block sizes do not alter the
 * output.
 */
#include "quendal/analyseur/Reechantillonneur.h"

#include <algorithm>
#include <cmath>

namespace quendal
{
namespace
{

constexpr int prisesParBranche = 64;
constexpr int retard = prisesParBranche / 2;
constexpr double betaKaiser = 7.85726;

// Modified Bessel function of the first kind, order 0, by its power series.
double besselI0(double z)
{
    // terme holds (z/2)^k / k!, whose square is the k-th term of the series. The sum stops once a
    // term is negligible beside it.
    const double demi = z / 2.0;
    double somme = 1.0;
    double terme = 1.0;
    for (int k = 1; k <= 79; ++k)
    {
        terme *= demi / k;
        const double carre = terme * terme;
        somme += carre;
        if (carre < 1e-14 * somme)
            break;
    }
    return somme;
}

} // namespace

Reechantillonneur::Reechantillonneur()
{
    preparer(1, 1);
}

void Reechantillonneur::preparer(int l, int m, int)
{
    interpolation = std::max(1, l);
    decimation = std::max(1, m);
    prises = prisesParBranche;

    // Prototype low-pass at L times the input rate, centred on 32·L, cutting
    // at the lower of the two Nyquist frequencies.
    const int L = interpolation;
    // The extra point puts the centre on a whole index: for 160 / 147, 10241 points around index
    // 5120.
    const int longueur = prises * L + 1;
    const int centre = retard * L;
    // In cycles per input sample: 160 / 147 gives 0.5, 147 / 160 about 0.459.
    const double fc = 0.5 * std::min(static_cast<double>(L) / decimation, 1.0);
    const double i0Beta = besselI0(betaKaiser);
    std::vector<double> h(static_cast<size_t>(longueur));
    for (int i = 0; i < longueur; ++i)
    {
        const double ecart = i - centre;
        const double x = ecart / L;
        const double pi = 3.14159265358979323846;
        const double sinc = std::abs(x) < 1e-12 ? 2.0 * fc : std::sin(2.0 * pi * fc * x) / (pi * x);
        const double r = ecart / centre;
        const double w = std::abs(r) <= 1.0 ? besselI0(betaKaiser * std::sqrt(1.0 - r * r)) / i0Beta : 0.0;
        h[(size_t) i] = sinc * w;
    }

    coefficients.assign(static_cast<size_t>(L * prises), 0.0f);
    for (int j = 0; j < L; ++j)
    {
        // Without this division the gain would differ slightly between branches and a constant
        // input would come out with ripple.
        double somme = 0.0;
        for (int k = 0; k < prises; ++k)
            somme += h[(size_t) (k * L + j)];
        for (int k = 0; k < prises; ++k)
            coefficients[(size_t) (j * prises + k)] =
                static_cast<float>(h[(size_t) ((prises - 1 - k) * L + j)] / somme);
    }

    coefficientsDoubles.assign(coefficients.begin(), coefficients.end());
    historique.assign(static_cast<size_t>(2 * prises), 0.0f);
    historiqueDouble.assign(historique.size(), 0.0);
    ecriture = 0;
    lus = 0;
    produits = 0;
    base = 0;
    branche = 0;
    pasBase = decimation / interpolation;
    pasBranche = decimation % interpolation;
}

void Reechantillonneur::traiter(const float* entree, int n, std::vector<float>& sortie)
{
    if (entree == nullptr || n <= 0 || coefficients.empty())
        return;

    for (int i = 0; i < n; ++i)
    {
        historique[(size_t) ecriture] = entree[i];
        historique[(size_t) (ecriture + prises)] = entree[i];
        historiqueDouble[(size_t) ecriture] = entree[i];
        historiqueDouble[(size_t) (ecriture + prises)] = entree[i];
        if (++ecriture == prises)
            ecriture = 0;
        const long f = lus;
        ++lus;

        // Output `produits` has input time (base + branche / L); it needs
        // the input 32 samples past base.
        while (f >= base + retard)
        {
            // Here f equals base + 32, so x[0] is input base - 31 and x[63] is input base + 32, as
            // the rows expect. One input can yield several outputs: at 160 / 147 the 33rd sample
            // gives branches 0 and 147, and the next output, branch 134, waits for the 34th.
            const double* c = coefficientsDoubles.data() + (size_t) branche * prisesParBranche;
            const double* x = historiqueDouble.data() + ecriture;
            // Four partial sums keep the double accumulation from being one
            // long dependency chain.
            double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
            for (int k = 0; k < prisesParBranche; k += 4)
            {
                s0 += x[k] * c[k];
                s1 += x[k + 1] * c[k + 1];
                s2 += x[k + 2] * c[k + 2];
                s3 += x[k + 3] * c[k + 3];
            }
            sortie.push_back(static_cast<float>((s0 + s1) + (s2 + s3)));
            ++produits;
            base += pasBase;
            branche += pasBranche;
            // Both addends are below L, so one subtraction is enough.
            if (branche >= interpolation)
            {
                branche -= interpolation;
                ++base;
            }
        }
    }
}

long Reechantillonneur::sortiesAuPlus(long n) const
{
    return (long) std::ceil((double) n * interpolation / decimation) + 2;
}

} // namespace quendal
