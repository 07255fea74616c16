#include "engine/Moteur.h"

#include "engine/Decibels.h"

#include <algorithm>
#include <cmath>

namespace sorvelin
{

namespace
{
// How fast the displayed peak-hold spectrum falls, dB per frame.
constexpr float chuteCrete = 0.28f;
} // namespace

// One hop's worth of work: transforms, analysis and curve, resynthesis,
// then the display record.
void Moteur::trame(const Reglages& reglages)
{
    transformer();
    analyser(reglages);
    if (!resynthese)
        return;
    resynthetiser(reglages);
    publier();
}

void Moteur::transformer()
{
    const auto n = (size_t) taille;
    for (int c = 0; c < canaux; ++c)
    {
        auto& s = spectres[(size_t) c];
        const auto& t = trames[(size_t) c];
        for (size_t k = 0; k < n; ++k)
            s[k] = fenetre[k] * t[k];
        std::fill(s.begin() + (std::ptrdiff_t) n, s.end(), 0.0f);
        fft->directe(s.data());
    }
}

void Moteur::analyser(const Reglages& reglages)
{
    mesurer();
    if (trameActive)
        moyenner();
    chercherFondamentale();
    if (fondamentale > 0.0f)
        marquerHarmoniques(reglages.instrument);
    if (trameActive)
        lisserMasquesEtExces();
    if (std::abs(reglages.bas - zoneBas) > 0.01f || std::abs(reglages.haut - zoneHaut) > 0.01f)
        calculerZone(reglages.bas, reglages.haut);
    calculerGain(reglages);
    lissage12.appliquer(gain, gainLisse, cumul);
    compenser(reglages.actif);
}

void Moteur::resynthetiser(const Reglages& reglages)
{
    const bool appliquer = reglages.actif;
    if (appliquer)
        for (size_t k = 0; k < (size_t) cases; ++k)
            facteurs[k] = gainDeDb(zone[k] * compensation + gainLisse[k]);

    const auto n = (size_t) taille;
    for (int c = 0; c < canaux; ++c)
    {
        auto& s = spectres[(size_t) c];
        if (appliquer)
            for (size_t k = 0; k < (size_t) cases; ++k)
            {
                s[2 * k] *= facteurs[k];
                s[2 * k + 1] *= facteurs[k];
            }
        fft->inverse(s.data());

        auto& acc = sorties[(size_t) c];
        for (size_t k = 0; k < n; ++k)
            acc[k] += s[k] * fenetre[k] * normalisation;
    }
}

void Moteur::publier()
{
    const juce::SpinLock::ScopedLockType garde(verrou);
    courbes.hzParCase = frequence / taille;
    courbes.correctionMaximale = coupeMaximale;
    for (size_t k = 0; k < (size_t) cases; ++k)
    {
        courbes.spectre[k] = std::max(courbes.spectre[k] - chuteCrete, niveauFin[k]);
        courbes.correction[k] = gainLisse[k];
    }
}

} // namespace sorvelin
