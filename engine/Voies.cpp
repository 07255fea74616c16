#include "engine/Voies.h"

#include "engine/Decibels.h"
#include "engine/Vectoriel.h"

namespace sorvelin
{

namespace
{
// How the mean power of the two channels is made of the two signals' own:
// |M|² + |S|² = (|L|² + |R|²) / 2 for mid and side, the mean for left and
// right.
float poidsPuissance(ModeStereo mode)
{
    return mode == ModeStereo::milieuCotes ? 1.0f : 0.5f;
}

// Mid and side of a pair of spectra, float by float.
SORVELIN_VECTORIEL void separer(const float* __restrict g, const float* __restrict d, float* __restrict m,
                                float* __restrict s, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        m[i] = (g[i] + d[i]) * 0.5f;
        s[i] = (g[i] - d[i]) * 0.5f;
    }
}

// The corrected mid and side back into left and right: L = M + S, R = M - S.
SORVELIN_VECTORIEL void recomposer(const float* __restrict m, const float* __restrict s, const float* __restrict fm,
                                   const float* __restrict fs, float* __restrict g, float* __restrict d, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const float a = m[i] * fm[i], b = s[i] * fs[i];
        g[i] = a + b;
        d[i] = a - b;
    }
}

SORVELIN_VECTORIEL void multiplier(const float* __restrict x, const float* __restrict f, float* __restrict y, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        y[i] = x[i] * f[i];
}
} // namespace

void Voies::preparer(double frequence, int ordre, const std::vector<float>& fenetre)
{
    const int taille = 1 << ordre;
    for (int v = 0; v < 2; ++v)
    {
        analyses[v].preparer(frequence, ordre, 1, fenetre);
        courbes[v].preparer(frequence, ordre);
        signaux[v].assign((size_t) taille + 2, 0.0f);
        corriges[v].assign((size_t) taille + 2, 0.0f);
        sources[v] = corriges[v].data();
    }
    niveaux.assign((size_t) taille / 2 + 1, 0.0f);
}

void Voies::analyser(const SpectresTrame& canaux, ModeStereo mode, const Reglages& reglages)
{
    const bool milieuCotes = mode == ModeStereo::milieuCotes;
    if (milieuCotes)
        separer(canaux.canal[0], canaux.canal[1], signaux[0].data(), signaux[1].data(), signaux[0].size());
    for (int v = 0; v < 2; ++v)
    {
        SpectresTrame un;
        un.canaux = 1;
        un.canal[0] = milieuCotes ? signaux[v].data() : canaux.canal[v];
        courbes[v].calculer(analyses[v].analyser(un, reglages), reglages);
    }
}

const float* const* Voies::corriger(const SpectresTrame& canaux, ModeStereo mode)
{
    const size_t n = corriges[0].size();
    const float* f0 = courbes[0].facteurs();
    const float* f1 = courbes[1].facteurs();
    if (mode == ModeStereo::milieuCotes)
        recomposer(signaux[0].data(), signaux[1].data(), f0, f1, corriges[0].data(), corriges[1].data(), n);
    else
    {
        multiplier(canaux.canal[0], f0, corriges[0].data(), n);
        multiplier(canaux.canal[1], f1, corriges[1].data(), n);
    }
    return sources;
}

const float* Voies::niveauFin(ModeStereo mode)
{
    const float k = poidsPuissance(mode);
    const float* a = analyses[0].spectreFin().data();
    const float* b = analyses[1].spectreFin().data();
    for (size_t i = 0; i < niveaux.size(); ++i)
        niveaux[i] = enDb((a[i] + b[i]) * k);
    return niveaux.data();
}

void Voies::reprendre(const Analyse& liee, const Courbe& courbeLiee)
{
    for (int v = 0; v < 2; ++v)
    {
        analyses[v].reprendre(liee);
        courbes[v].reprendre(courbeLiee.compensation());
    }
}

void Voies::rendre(ModeStereo mode, Analyse& liee, Courbe& courbeLiee) const
{
    liee.reprendre(analyses[0], &analyses[1], poidsPuissance(mode));
    // The compensation of the signals that measured something, as the
    // analysis takes their statistics.
    const bool a = analyses[0].aMesure(), b = analyses[1].aMesure();
    if (a && b)
        courbeLiee.reprendre(0.5f * (courbes[0].compensation() + courbes[1].compensation()));
    else if (a || b)
        courbeLiee.reprendre(courbes[a ? 0 : 1].compensation());
}

} // namespace sorvelin
