#include "engine/Flux.h"

#include "engine/Vectoriel.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace sorvelin
{

namespace
{
template <typename Tableau> void dimensionner(std::vector<Tableau>& parCanal, int canaux, int longueur)
{
    parCanal.resize((size_t) canaux);
    for (auto& v : parCanal)
        v.assign((size_t) longueur, 0.0f);
}

// Samples in and out of one channel, over a stretch where the delay line
// does not wrap: each input sample goes to the hop being collected and to
// the delay line, each output sample is the corrected signal (or, when the
// removed part is heard, the delayed input minus it). The arrays never
// overlap (the host's block is not ours), so the loop runs on vector
// registers.
SORVELIN_VECTORIEL void echangerCanal(float* __restrict bloc, float* __restrict entree, const float* __restrict sortie,
                                      float* __restrict ligne, int m, bool retrait)
{
    for (int j = 0; j < m; ++j)
    {
        // A sample that is not a number is heard as silence, so that one bad
        // sample cannot spread through the transforms and the long-term
        // statistics. Infinities and NaNs have every exponent bit set.
        std::uint32_t bits;
        std::memcpy(&bits, &bloc[j], sizeof bits);
        const float x = (bits & 0x7f800000u) != 0x7f800000u ? bloc[j] : 0.0f;
        entree[j] = x;
        // The delay line is read before it is written: the dry signal comes
        // out exactly `taille` samples late, like the corrected one.
        const float y = retrait ? ligne[j] - sortie[j] : sortie[j];
        ligne[j] = x;
        bloc[j] = y;
    }
}

// Each float of a spectrum times its bin's factor (given twice, for the
// real and the imaginary part): from a recorded spectrum into the working
// one, or in the working one itself. The arrays are told apart for the
// compiler, so that the loops run on vector registers.
SORVELIN_VECTORIEL void corriger(const float* __restrict source, const float* __restrict facteurs,
                                 float* __restrict spectre, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        spectre[i] = source[i] * facteurs[i];
}

SORVELIN_VECTORIEL void corrigerEnPlace(float* __restrict spectre, const float* __restrict facteurs, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        spectre[i] *= facteurs[i];
}

// x[k·pas]·w[k] for k < n, into a ring of n samples from its oldest one,
// `debut`, on: from a channel's own frame (pas 1) or from a pair of
// interleaved ones (pas 2).
template <size_t pas>
SORVELIN_VECTORIEL void accumuler(float* __restrict anneau, const float* __restrict x, const float* __restrict w,
                                  size_t n, size_t debut)
{
    for (size_t k = 0; k < n - debut; ++k)
        anneau[debut + k] += x[pas * k] * w[k];
    for (size_t k = n - debut; k < n; ++k)
        anneau[k - (n - debut)] += x[pas * k] * w[k];
}

// The windowed frame of a ring of n samples, in time order from its oldest
// sample, `debut`, on: into a frame of its own (pas 1) or one of a pair of
// interleaved ones (pas 2).
template <size_t pas>
SORVELIN_VECTORIEL void fenetrer(const float* __restrict anneau, const float* __restrict w, float* __restrict x,
                                 size_t n, size_t debut)
{
    for (size_t k = 0; k < n - debut; ++k)
        x[pas * k] = w[k] * anneau[debut + k];
    for (size_t k = n - debut; k < n; ++k)
        x[pas * k] = w[k] * anneau[k - (n - debut)];
}
} // namespace

Flux::~Flux() = default;

void Flux::preparer(int ordre, int canaux)
{
    nombreCanaux = canaux < 2 ? 1 : 2;
    n = 1 << ordre;
    saut = n / 4;
    const auto taille = (size_t) n;

    fft = std::make_unique<Transformee>(ordre, nombreCanaux == 2);

    analyse.resize(taille);
    for (size_t i = 0; i < taille; ++i)
        analyse[i] = std::sqrt(0.5f - 0.5f * std::cos(juce::MathConstants<float>::twoPi * (float) i / (float) n));

    double somme = 0.0;
    for (int k = 0; k * saut < n; ++k)
    {
        const double w = analyse[(size_t) (k * saut)];
        somme += w * w;
    }
    gainRecouvrement = (float) (1.0 / somme);
    // The inverse transforms leave their samples N times too large; 1/N is a
    // power of two, and so is the overlap-add's gain: folded into the
    // synthesis window, they change no rounding.
    const float gainSortie = gainRecouvrement / (float) n;
    fenetreSortie.resize(taille);
    for (size_t i = 0; i < taille; ++i)
        fenetreSortie[i] = analyse[i] * gainSortie;

    dimensionner(trames, nombreCanaux, n);
    debutsTrame.assign((size_t) nombreCanaux, 0);
    dimensionner(entrees, nombreCanaux, saut);
    dimensionner(sorties, nombreCanaux, n);
    debutSortie = 0;
    dimensionner(spectres, nombreCanaux, n + 2); // N samples in, N / 2 + 1 bins out
    signal.assign(taille, 0.0f);
    signauxPaires.assign(fft->paires() ? 2 * taille : 0, 0.0f);
    dimensionner(blocsSortie, nombreCanaux, saut);
    dimensionner(retards, nombreCanaux, n);
    position = 0;
    indexRetard = 0;
}

void Flux::echanger(float* const* blocs, int presents, int i, int m, bool retrait)
{
    // The delay line advances with the hop being collected, and the hop
    // divides the frame: these m samples never run past the line's end.
    jassert(indexRetard + m <= n);
    for (int c = 0; c < presents; ++c)
        echangerCanal(blocs[c] + i, entrees[(size_t) c].data() + position, blocsSortie[(size_t) c].data() + position,
                      retards[(size_t) c].data() + indexRetard, m, retrait);
    indexRetard = (indexRetard + m) % n;
    position += m;
}

void Flux::entrerPas(int presents)
{
    // A channel missing from this block keeps its last frame.
    for (int c = 0; c < presents; ++c)
    {
        auto& debut = debutsTrame[(size_t) c];
        std::copy(entrees[(size_t) c].begin(), entrees[(size_t) c].end(), trames[(size_t) c].begin() + debut);
        debut = (debut + saut) % n;
    }
}

void Flux::sortirPas()
{
    // Every prepared channel advances, even one missing from this block: its
    // accumulator would otherwise keep summing the same frame and burst out
    // when the channel comes back.
    for (int c = 0; c < nombreCanaux; ++c)
    {
        auto& s = sorties[(size_t) c];
        const auto premier = s.begin() + debutSortie;
        std::copy(premier, premier + saut, blocsSortie[(size_t) c].begin());
        std::fill(premier, premier + saut, 0.0f);
    }
    debutSortie = (debutSortie + saut) % n;
    position = 0;
}

SpectresTrame Flux::transformer()
{
    const auto taille = (size_t) n;
    const float* w = analyse.data();
    SpectresTrame s;
    s.canaux = nombreCanaux;
    for (int c = 0; c < nombreCanaux; ++c)
        s.canal[c] = spectres[(size_t) c].data();
    if (fft->paires())
    {
        // Both channels' frames interleaved, one transform for the two.
        for (size_t voie = 0; voie < 2; ++voie)
            fenetrer<2>(trames[voie].data(), w, signauxPaires.data() + voie, taille, (size_t) debutsTrame[voie]);
        fft->directes(signauxPaires.data(), spectres[0].data(), spectres[1].data());
        return s;
    }
    for (int c = 0; c < nombreCanaux; ++c)
    {
        // The transform writes all N + 2 floats of the spectrum.
        fenetrer<1>(trames[(size_t) c].data(), w, signal.data(), taille, (size_t) debutsTrame[(size_t) c]);
        fft->directe(signal.data(), spectres[(size_t) c].data());
    }
    return s;
}

void Flux::resynthetiser(const float* facteurs, const float* const* sources)
{
    const auto taille = (size_t) n;
    const auto bins = (size_t) cases();
    for (int c = 0; c < nombreCanaux; ++c)
    {
        auto& s = spectres[(size_t) c];
        const float* source = sources == nullptr ? s.data() : sources[c];
        if (facteurs != nullptr && source == s.data())
            corrigerEnPlace(s.data(), facteurs, 2 * bins);
        else if (facteurs != nullptr)
            corriger(source, facteurs, s.data(), 2 * bins);
        else if (source != s.data())
            std::copy(source, source + taille + 2, s.data());
    }

    // Added into the accumulator rings from their oldest samples on.
    const float* w = fenetreSortie.data();
    const auto d = (size_t) debutSortie;
    if (fft->paires())
    {
        fft->inverses(spectres[0].data(), spectres[1].data(), signauxPaires.data());
        for (size_t voie = 0; voie < 2; ++voie)
            accumuler<2>(sorties[voie].data(), signauxPaires.data() + voie, w, taille, d);
        return;
    }
    for (int c = 0; c < nombreCanaux; ++c)
    {
        fft->inverse(spectres[(size_t) c].data(), signal.data());
        accumuler<1>(sorties[(size_t) c].data(), signal.data(), w, taille, d);
    }
}

std::vector<float> Flux::trameEnOrdre(int canal) const
{
    const auto& anneau = trames[(size_t) canal];
    const auto debut = anneau.begin() + debutsTrame[(size_t) canal];
    std::vector<float> t(debut, anneau.end());
    t.insert(t.end(), anneau.begin(), debut);
    return t;
}

} // namespace sorvelin
