#include "engine/Moteur.h"

#include "engine/Decibels.h"
#include "engine/Vectoriel.h"

#include <algorithm>
#include <cmath>

namespace sorvelin
{

namespace
{
// How fast the displayed peak-hold spectrum falls, dB per frame.
constexpr float chuteCrete = 0.28f;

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
} // namespace

// One hop's worth of work: transforms, analysis and curve, resynthesis,
// then the display record.
void Moteur::trame(const Reglages& reglages)
{
    if (horsLigne.rejouer != nullptr)
    {
        rejouer(reglages);
        return;
    }
    transformer();
    analyser(reglages);
    if (horsLigne.enregistrer != nullptr)
        enregistrer(reglages);
    if (!horsLigne.resynthese)
        return;
    resynthetiser(reglages);
    publier();
}

void Moteur::enregistrer(const Reglages& reglages)
{
    auto& e = *horsLigne.enregistrer;
    if (e.trames == 0)
    {
        e.cases = cases;
        e.canaux = canaux;
        e.taille = taille;
        e.instrument = reglages.instrument;
    }
    const auto ajouter = [](Enregistrement::Lignes& v, const std::vector<float>& ligne)
    { v.insert(v.end(), ligne.begin(), ligne.end()); };
    ajouter(e.equilibre, termeEquilibre);
    ajouter(e.ecart, ecartResonance);
    ajouter(e.masque, masqueFondamental);
    ajouter(e.puissance, puissance);
    if (e.instrument)
    {
        ajouter(e.persistance, persistance);
        ajouter(e.masqueLisse, masqueFondamentalLisse);
    }
    // The spectra as transformed, before the curve multiplies them.
    e.indexSpectres.push_back(horsLigne.resynthese ? (int) (e.spectres.size() / (size_t) (canaux * (taille + 2))) : -1);
    if (horsLigne.resynthese)
        for (int c = 0; c < canaux; ++c)
            e.spectres.insert(e.spectres.end(), spectres[(size_t) c].begin(),
                              spectres[(size_t) c].begin() + taille + 2);
    ++e.trames;
}

void Moteur::rejouer(const Reglages& reglages)
{
    const auto& e = *horsLigne.rejouer;
    const int i = trameRejouee++;
    if (i >= e.trames || e.cases != cases || e.canaux != canaux || e.taille != taille)
        return; // nothing recorded for this frame: no output either

    const auto ligne = (size_t) i * (size_t) cases;
    if (std::abs(reglages.bas - zoneBas) > 0.01f || std::abs(reglages.haut - zoneHaut) > 0.01f)
        calculerZone(reglages.bas, reglages.haut);
    const bool instrument = e.instrument && reglages.instrument;
    appliquerTermes(reglages, e.equilibre.data() + ligne, e.ecart.data() + ligne, e.masque.data() + ligne,
                    instrument ? e.persistance.data() + ligne : nullptr,
                    instrument ? e.masqueLisse.data() + ligne : nullptr);
    lissage12.appliquer(gain, gainLisse, cumul);
    compenser(reglages.actif, e.puissance.data() + ligne);

    const int index = e.indexSpectres[(size_t) i];
    if (!horsLigne.resynthese || index < 0)
        return;
    // The recorded spectra, corrected straight into the working ones.
    const auto tailleSpectre = (size_t) (taille + 2);
    const float* sources[2] = {};
    for (int c = 0; c < canaux; ++c)
        sources[c] = e.spectres.data() + ((size_t) index * (size_t) canaux + (size_t) c) * tailleSpectre;
    resynthetiser(reglages, sources);
}

SORVELIN_VECTORIEL void Moteur::transformer()
{
    const auto n = (size_t) taille;
    for (int c = 0; c < canaux; ++c)
    {
        // The frame in time order: from the ring's oldest sample to its end,
        // then from its start.
        float* __restrict x = signal.data();
        const float* __restrict t = trames[(size_t) c].data();
        const auto d = (size_t) debutsTrame[(size_t) c];
        const float* __restrict w = fenetre.data();
        for (size_t k = 0; k < n - d; ++k)
            x[k] = w[k] * t[d + k];
        for (size_t k = n - d; k < n; ++k)
            x[k] = w[k] * t[k - (n - d)];
        // The transform writes all N + 2 floats of the spectrum.
        fft->directe(x, spectres[(size_t) c].data());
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
    compenser(reglages.actif, puissance.data());
}

SORVELIN_VECTORIEL void Moteur::resynthetiser(const Reglages& reglages, const float* const* sources)
{
    const bool appliquer = reglages.actif;
    if (appliquer)
    {
        float* __restrict f = facteurs.data();
        const float* __restrict z = zone.data();
        const float* __restrict g = gainLisse.data();
        const float c = compensation;
        for (size_t k = 0; k < (size_t) cases; ++k)
        {
            const float facteur = gainDeDb(z[k] * c + g[k]);
            f[2 * k] = facteur;
            f[2 * k + 1] = facteur;
        }
    }

    const auto n = (size_t) taille;
    for (int c = 0; c < canaux; ++c)
    {
        auto& s = spectres[(size_t) c];
        const float* source = sources == nullptr ? s.data() : sources[c];
        if (appliquer && source == s.data())
            corrigerEnPlace(s.data(), facteurs.data(), 2 * (size_t) cases);
        else if (appliquer)
            corriger(source, facteurs.data(), s.data(), 2 * (size_t) cases);
        else if (source != s.data())
            std::copy(source, source + n + 2, s.data());
        fft->inverse(s.data(), signal.data());

        // Added into the accumulator ring from its oldest sample on.
        float* __restrict acc = sorties[(size_t) c].data();
        const float* __restrict x = signal.data();
        const float* __restrict w = fenetre.data();
        const float facteurSortie = gainSortie;
        const auto d = (size_t) debutSortie;
        for (size_t k = 0; k < n - d; ++k)
            acc[d + k] += x[k] * w[k] * facteurSortie;
        for (size_t k = n - d; k < n; ++k)
            acc[k - (n - d)] += x[k] * w[k] * facteurSortie;
    }
}

void Moteur::publier()
{
    // The audio thread never waits for the editor: while it copies the
    // record, this frame's publication is skipped (the next one, 11 ms later,
    // carries the curve; the peak-hold falls one step less, 0.28 dB).
    const juce::SpinLock::ScopedTryLockType garde(verrou);
    if (!garde.isLocked())
        return;
    courbes.hzParCase = echantillonnage / taille;
    courbes.correctionMaximale = coupeMaximale;
    for (size_t k = 0; k < (size_t) cases; ++k)
    {
        courbes.spectre[k] = std::max(courbes.spectre[k] - chuteCrete, niveauFin[k]);
        courbes.correction[k] = gainLisse[k];
    }
}

} // namespace sorvelin
