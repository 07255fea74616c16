#include "engine/Moteur.h"

#include "engine/Decibels.h"
#include "engine/ParCase.h"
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

void Moteur::transformer()
{
    const auto n = (size_t) taille;
    const float* w = fenetre.data();
    if (fft->paires())
    {
        // Both channels' frames interleaved, one transform for the two.
        for (size_t voie = 0; voie < 2; ++voie)
            fenetrer<2>(trames[voie].data(), w, signauxPaires.data() + voie, n, (size_t) debutsTrame[voie]);
        fft->directes(signauxPaires.data(), spectres[0].data(), spectres[1].data());
        return;
    }
    for (int c = 0; c < canaux; ++c)
    {
        // The transform writes all N + 2 floats of the spectrum.
        fenetrer<1>(trames[(size_t) c].data(), w, signal.data(), n, (size_t) debutsTrame[(size_t) c]);
        fft->directe(signal.data(), spectres[(size_t) c].data());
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
        // The curve's amplitude times the compensation's, 10^(zone·c / 20):
        // one factor over the whole zone, computed bin by bin only in its
        // skirts and beyond.
        float* __restrict f = facteurs.data();
        const float* __restrict z = zone.data();
        const float* __restrict a = amplitudesCourbe.data();
        const float c = compensation;
        const float plein = gainDeDb(c);
        for (size_t k = 0; k < (size_t) debutPlein; ++k)
            f[2 * k] = f[2 * k + 1] = a[k] * gainDeDb(z[k] * c);
        for (size_t k = (size_t) debutPlein; k < (size_t) finPlein; ++k)
            f[2 * k] = f[2 * k + 1] = a[k] * plein;
        for (size_t k = (size_t) finPlein; k < (size_t) cases; ++k)
            f[2 * k] = f[2 * k + 1] = a[k] * gainDeDb(z[k] * c);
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
    }

    // Added into the accumulator rings from their oldest samples on.
    const float* w = fenetreSortie.data();
    const auto d = (size_t) debutSortie;
    if (fft->paires())
    {
        fft->inverses(spectres[0].data(), spectres[1].data(), signauxPaires.data());
        for (size_t voie = 0; voie < 2; ++voie)
            accumuler<2>(sorties[voie].data(), signauxPaires.data() + voie, w, n, d);
        return;
    }
    for (int c = 0; c < canaux; ++c)
    {
        fft->inverse(spectres[(size_t) c].data(), signal.data());
        accumuler<1>(sorties[(size_t) c].data(), signal.data(), w, n, d);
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
    parCase::retenirCretes(courbes.spectre.data(), niveauFin.data(), chuteCrete, (size_t) cases);
    std::copy(gainLisse.begin(), gainLisse.end(), courbes.correction.begin());
}

} // namespace sorvelin
