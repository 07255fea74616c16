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

void Releve::Voie::demarrer()
{
    arreter();
    file.clear();
    fin = false;
    try
    {
        fil = std::thread([this] { boucle(); });
    }
    catch (const std::system_error&)
    {
        // No thread to be had: measured as the blocks come.
    }
}

void Releve::Voie::arreter()
{
    envoyer();
    {
        const std::lock_guard<std::mutex> garde(verrou);
        fin = true;
    }
    signal.notify_all();
    if (fil.joinable())
        fil.join();
}

void Releve::Voie::envoyer()
{
    if (enCours.getNumSamples() == 0)
        return;
    if (!fil.joinable())
    {
        ajouter(analyseur, enCours, 0, enCours.getNumSamples());
        enCours.setSize(enCours.getNumChannels(), 0, false, false, true);
        return;
    }
    juce::AudioBuffer<float> suivant;
    {
        std::unique_lock<std::mutex> garde(verrou);
        signal.wait(garde, [this] { return file.size() < enAttenteMax; });
        file.push_back(std::move(enCours));
        if (!recycles.empty())
        {
            suivant = std::move(recycles.back());
            recycles.pop_back();
        }
    }
    signal.notify_all();
    enCours = std::move(suivant);
    enCours.setSize(enCours.getNumChannels(), 0, false, false, true);
}

void Releve::Voie::confier(const juce::AudioBuffer<float>& tampon, int debut, int n, bool propre)
{
    if (n <= 0)
        return;
    // Gathered into slices of about `parEnvoi` samples: fewer hand-offs.
    const int canaux = tampon.getNumChannels();
    const int deja = enCours.getNumSamples();
    if (enCours.getNumChannels() != canaux)
        enCours.setSize(canaux, 0);
    enCours.setSize(canaux, deja + n, true, false, true);
    for (int c = 0; c < canaux; ++c)
    {
        const float* x = tampon.getReadPointer(c, debut);
        float* y = enCours.getWritePointer(c, deja);
        if (propre)
            for (int i = 0; i < n; ++i)
                y[i] = std::isfinite(x[i]) ? x[i] : 0.0f;
        else
            std::copy(x, x + n, y);
    }
    if (enCours.getNumSamples() >= parEnvoi)
        envoyer();
}

void Releve::Voie::boucle()
{
    std::unique_lock<std::mutex> garde(verrou);
    for (;;)
    {
        signal.wait(garde, [this] { return fin || !file.empty(); });
        if (file.empty())
            return;
        auto bloc = std::move(file.front());
        file.pop_front();
        garde.unlock();
        signal.notify_all();
        ajouter(analyseur, bloc, 0, bloc.getNumSamples());
        garde.lock();
        recycles.push_back(std::move(bloc));
    }
}

void Releve::preparer(double f, int canaux, double duree, bool spectres)
{
    frequence = f;
    avant = std::make_unique<Voie>();
    apres = std::make_unique<Voie>();
    // What the summary and the report read: loudness, true peak, the mid
    // spectrum; not the rest the auto-setting uses.
    const auto portee = spectres ? quendal::Analyseur::Portee::sonieEtMilieu : quendal::Analyseur::Portee::sonie;
    for (auto* v : {avant.get(), apres.get()})
    {
        v->analyseur.preparer(f, canaux, portee);
        v->demarrer();
    }
    const auto total = (juce::int64) std::ceil(std::max(duree, 0.0) * f);
    parColonne = std::max<juce::int64>(1, (total + colonnesMax - 1) / colonnesMax);
    position = 0;
    carte.clear();
    colonne.assign(lignesCarte, 0.0f);
    casesDesLignes.clear();
    colonneNourrie = false;
}

void Releve::entree(const juce::AudioBuffer<float>& tampon, int n)
{
    // Heard as the engine hears it: what is not a number is silence.
    if (avant != nullptr)
        avant->confier(tampon, 0, n, true);
}

void Releve::sortie(const juce::AudioBuffer<float>& tampon, int debut, int n)
{
    if (apres != nullptr)
        apres->confier(tampon, debut, n, false);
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

Mesures Releve::resultat()
{
    Mesures m;
    if (avant == nullptr)
        return m;
    // Every block measured.
    avant->arreter();
    apres->arreter();
    const auto& aa = avant->analyseur;
    const auto& ab = apres->analyseur;
    const auto a = aa.bilan(), b = ab.bilan();
    m.sonieAvant = a.sonie;
    m.sonieApres = b.sonie;
    m.creteAvant = decibels(a.crete);
    m.creteApres = decibels(b.crete);
    const auto sa = aa.spectreLongTerme(), sb = ab.spectreLongTerme();
    m.spectreAvant = sa.puissance;
    m.spectreApres = sb.puissance;
    m.pasHz = sa.pasHz;

    m.lignes = lignesCarte;
    m.correction = carte;
    if (colonneNourrie)
        m.correction.insert(m.correction.end(), colonne.begin(), colonne.end());
    m.colonnes = (int) (m.correction.size() / (size_t) lignesCarte);
    m.duree = frequence > 0.0 ? (double) position / frequence : 0.0;
    return m;
}

} // namespace sorvelin::rendu
