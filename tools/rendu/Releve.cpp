/*
 * Accumulates loudness, peaks, spectra and a time-frequency map of the correction while a render
 * feeds it block by block. `preparer` creates the two analysers; until it has run, the other
 * methods do nothing and `resultat` gives a default `Mesures`. `entree` and `sortie` each feed
 * their own analyser, while `courbes` alone advances `position` and fills the map one column at a
 * time.
 */
#include "tools/rendu/Releve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sorvelin::rendu
{

namespace
{
// Amplitude to dB: 0.5 gives about -6.02. Zero takes the explicit -infinity branch, so digital
// silence has a defined peak.
double decibels(double lineaire)
{
    return lineaire > 0.0 ? 20.0 * std::log10(lineaire) : -std::numeric_limits<double>::infinity();
}

void ajouter(quendal::Analyseur& a, const juce::AudioBuffer<float>& tampon, int debut, int n)
{
    if (n > 0)
        a.ajouter(tampon.getReadPointer(0, debut),
                  tampon.getNumChannels() > 1 ? tampon.getReadPointer(1, debut) : nullptr, n);
}
} // namespace

void Releve::preparer(double f, int canaux, double duree)
{
    frequence = f;
    avant = std::make_unique<quendal::Analyseur>();
    apres = std::make_unique<quendal::Analyseur>();
    avant->preparer(f, canaux);
    apres->preparer(f, canaux);
    const auto total = (juce::int64) std::ceil(std::max(duree, 0.0) * f);
    // Rounded up so the expected length fits in `colonnesMax` columns: 10 s at 48000 Hz is 480000
    // samples, hence 1000 per column. An unknown duration gives 1, and each block then closes a
    // column.
    parColonne = std::max<juce::int64>(1, (total + colonnesMax - 1) / colonnesMax);
    position = 0;
    carte.clear();
    colonne.assign(lignesCarte, 0.0f);
    casesDesLignes.clear();
    colonneNourrie = false;
}

void Releve::entree(const juce::AudioBuffer<float>& tampon, int n)
{
    if (avant == nullptr || n <= 0)
        return;
    // Heard as the engine hears it: what is not a number is silence.
    propre.setSize(tampon.getNumChannels(), n, false, false, true);
    for (int c = 0; c < tampon.getNumChannels(); ++c)
        for (int i = 0; i < n; ++i)
        {
            const float x = tampon.getSample(c, i);
            propre.setSample(c, i, std::isfinite(x) ? x : 0.0f);
        }
    ajouter(*avant, propre, 0, n);
}

void Releve::sortie(const juce::AudioBuffer<float>& tampon, int debut, int n)
{
    if (apres != nullptr)
        ajouter(*apres, tampon, debut, n);
}

void Releve::courbes(const Moteur::Courbes& c, int n)
{
    if (avant == nullptr || c.correction.empty() || !(c.hzParCase > 0.0))
        return;
    if (casesDesLignes.empty())
    {
        // Row r spans [fb·q^r, fb·q^(r+1)) with q = (fh/fb)^(1/lignes); at
        // least one bin each.
        const Mesures m;
        const double q = std::pow(m.frequenceHaute / m.frequenceBasse, 1.0 / lignesCarte);
        const int derniere = (int) c.correction.size();
        for (int r = 0; r <= lignesCarte; ++r)
            casesDesLignes.push_back(
                juce::jlimit(0, derniere, (int) std::floor(m.frequenceBasse * std::pow(q, r) / c.hzParCase)));
    }
    colonneNourrie = true;
    for (int r = 0; r < lignesCarte; ++r)
    {
        const int debut = casesDesLignes[(size_t) r];
        // Low rows can be narrower than one bin. With 20 Hz bins, row 0 starts at bin 1 and its
        // upper edge, about 21.5 Hz, also falls in bin 1; `debut + 1` makes the row read that bin
        // instead of nothing.
        const int fin = std::max(debut + 1, casesDesLignes[(size_t) r + 1]);
        float plusBas = 0.0f;
        for (int k = debut; k < fin && k < (int) c.correction.size(); ++k)
            plusBas = std::min(plusBas, c.correction[(size_t) k]);
        colonne[(size_t) r] = std::min(colonne[(size_t) r], plusBas);
    }
    // A column closes once its span has been played, then each further block
    // starts a new one.
    const auto avantBloc = position;
    position += n;
    // With 1000 samples per column, a 512-sample block starting at 900 ends at 1412 and closes
    // column 0. The block was folded in beforehand, so it counts wholly in the column it closes.
    if (position / parColonne > avantBloc / parColonne)
    {
        carte.insert(carte.end(), colonne.begin(), colonne.end());
        std::fill(colonne.begin(), colonne.end(), 0.0f);
        colonneNourrie = false;
    }
}

Mesures Releve::resultat() const
{
    Mesures m;
    if (avant == nullptr)
        return m;
    const auto a = avant->bilan(), b = apres->bilan();
    m.sonieAvant = a.sonie;
    m.sonieApres = b.sonie;
    m.creteAvant = decibels(a.crete);
    m.creteApres = decibels(b.crete);
    const auto sa = avant->spectreLongTerme(), sb = apres->spectreLongTerme();
    m.spectreAvant = sa.puissance;
    m.spectreApres = sb.puissance;
    m.pasHz = sa.pasHz;

    m.lignes = lignesCarte;
    m.correction = carte;
    // The method is const: the open column goes into the returned copy only, and `carte` stays a
    // whole number of columns.
    if (colonneNourrie)
        m.correction.insert(m.correction.end(), colonne.begin(), colonne.end());
    m.colonnes = (int) (m.correction.size() / (size_t) lignesCarte);
    m.duree = frequence > 0.0 ? (double) position / frequence : 0.0;
    return m;
}

} // namespace sorvelin::rendu
