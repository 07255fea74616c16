#include "autovox/Essais.h"

#include "autovox/Creux.h"
#include "autovox/Recherche.h"
#include "engine/Moteur.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>

namespace sorvelin::autovox
{

namespace
{
constexpr int pasProfondeur = 5; // percent
constexpr int crans = 6;         // depth steps from -1 to 0
constexpr int cransHaut = 10;    // depth steps from 1 to 2
constexpr int profondeurNominale = 100;
constexpr int blocMoteur = 512; // as in live use
// Beyond this, trials run the whole engine each time rather than keep the
// analysis of a first run (a long capture at a very high rate).
constexpr double octetsEnregistrementMax = 160.0 * 1024 * 1024;
constexpr double secondesAvantMesure = 6.0;
constexpr double hauteurPoidsMax = 12.0, hauteurPoidsMin = 2.0; // dB

bool pret(const std::shared_future<std::shared_ptr<const Spectre>>& f)
{
    return !f.valid() || f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}
} // namespace

Cle cleEssai(double x, int a, int b)
{
    x = std::clamp(std::isnan(x) ? 0.0 : x, -1.0, 2.0);
    if (x < 0.0)
        return {a, profondeurNominale - pasProfondeur * (int) std::round(-crans * x)};
    if (x <= 1.0)
        return {(int) std::round(a + (b - a) * x), profondeurNominale};
    return {b, profondeurNominale + pasProfondeur * (int) std::round(cransHaut * (x - 1.0))};
}

int repetitions(long n, double frequence)
{
    const double d = (double) n / frequence;
    return 1 + (int) std::max(1.0, std::ceil(secondesAvantMesure / d - 1e-9));
}

Essais::Essais(const juce::AudioBuffer<float>& c, double f, const Ecoute& e, const Reglages& r, double b, double h,
               int base, int max, std::vector<Bosse> bossesMesurees)
    : capture(c), frequence(f), ecoute(e), reglages(r), bas(b), haut(h), resonancesBase(base), resonancesMax(max),
      reps(repetitions(c.getNumSamples(), f)), mesurees(std::move(bossesMesurees)), initiales(mesurees), spectresIci(f),
      spectresAilleurs(f)
{
    // What the recording will take: analysed, every pass and the latency;
    // resynthesised, the last pass and the two frames before it.
    Moteur essai;
    essai.preparer(frequence, std::clamp(capture.getNumChannels(), 1, 2));
    const double n = capture.getNumSamples();
    const double trame = essai.latence(); // the latency is one frame
    rejouable = essai.octetsEnregistrement(reps * n + trame, n + 3.0 * trame, r.instrument) <= octetsEnregistrementMax;
}

Essais::~Essais() = default;

std::shared_ptr<const Spectre> Essais::passer(Cle cle, Spectres& spectres, Moteur::Enregistrement* aEnregistrer,
                                              const Moteur::Enregistrement* aRejouer) const
{
    Reglages r = reglages;
    r.resonances = (float) cle.first;
    r.profondeur = (float) cle.second;

    const int canaux = std::clamp(capture.getNumChannels(), 1, 2);
    Moteur moteur;
    moteur.preparer(frequence, canaux);
    Moteur::OptionsHorsLigne options;
    options.enregistrer = aEnregistrer;
    options.rejouer = aRejouer;
    const long n = capture.getNumSamples();
    const long total = reps * n + moteur.latence();
    const long debutMesure = total - n; // the last pass, shifted by the latency
    if (aEnregistrer != nullptr)
        moteur.reserverEnregistrement(*aEnregistrer, (double) total, (double) n + 3.0 * moteur.latence(), r.instrument);

    // The capture played end to end, block by block; only the last n output
    // samples are kept: the measured frames all lie there.
    juce::AudioBuffer<float> sortie(canaux, (int) n);
    float blocs[2][blocMoteur];
    float* pointeurs[2] = {blocs[0], canaux > 1 ? blocs[1] : blocs[0]};
    const bool muette = capture.hasBeenCleared();
    // Only the frames that reach the kept samples need their output: the
    // others run the analysis alone, which is all the later frames depend on.
    const long debutSortie = debutMesure - 2L * moteur.latence(); // two frames before
    for (long pos = 0; pos < total; pos += blocMoteur)
    {
        const int m = (int) std::min<long>(blocMoteur, total - pos);
        options.resynthese = pos + m > debutSortie;
        // The capture end to end: this block may wrap around its end.
        const long debut = pos % n;
        const int avantLaFin = (int) std::min<long>(m, n - debut);
        for (int ch = 0; ch < canaux; ++ch)
        {
            if (muette)
            {
                std::fill(blocs[ch], blocs[ch] + m, 0.0f);
                continue;
            }
            const float* x = capture.getReadPointer(ch);
            std::copy(x + debut, x + debut + avantLaFin, blocs[ch]);
            std::copy(x, x + (m - avantLaFin), blocs[ch] + avantLaFin);
        }
        moteur.traiterHorsLigne(pointeurs, canaux, m, r, options);
        if (pos + m > debutMesure)
        {
            const int premier = (int) std::max<long>(0, debutMesure - pos);
            for (int ch = 0; ch < canaux; ++ch)
                std::copy(blocs[ch] + premier, blocs[ch] + m,
                          sortie.getWritePointer(ch, (int) (pos + premier - debutMesure)));
        }
    }

    std::vector<double> somme((size_t) (spectres.taille / 2 + 1), 0.0), p;
    for (int s : ecoute.trames)
    {
        spectres.puissance(sortie, s, p);
        for (size_t k = 0; k < somme.size(); ++k)
            somme[k] += p[k];
    }
    return std::make_shared<const Spectre>(somme, spectres.hzParCase);
}

bool Essais::anticiper(double x)
{
    const Cle k = cle(x);
    if (executions.count(k) != 0)
        return true;
    if (!pret(enAvance))
        return false;
    // Before the recording is complete, a run ahead is a whole one.
    const Moteur::Enregistrement* rejeu = enregistre ? &enregistrement : nullptr;
    try
    {
        enAvance =
            std::async(std::launch::async, [this, k, rejeu] { return passer(k, spectresAilleurs, nullptr, rejeu); })
                .share();
    }
    catch (const std::system_error&)
    {
        return false; // no second thread: everything runs here, in order
    }
    executions[k] = enAvance;
    ++passages;
    return true;
}

const Spectre& Essais::apres(Cle k)
{
    auto it = executions.find(k);
    if (it == executions.end())
    {
        std::promise<std::shared_ptr<const Spectre>> fait;
        const bool enregistrer = rejouable && !enregistre;
        fait.set_value(
            passer(k, spectresIci, enregistrer ? &enregistrement : nullptr, enregistre ? &enregistrement : nullptr));
        enregistre = enregistre || enregistrer;
        it = executions.emplace(k, fait.get_future().share()).first;
        ++passages;
    }
    return *it->second.get();
}

Mesure Essais::mesurer(const Spectre& spectreApres) const
{
    Mesure m;
    double poids = 0.0, somme = 0.0;
    for (const auto& b : mesurees)
    {
        const double h = spectreApres.bosse(b.frequence);
        m.hauteurs.push_back(h);
        const double w = std::min(hauteurPoidsMax, b.hauteur) - hauteurPoidsMin;
        poids += w;
        somme += w * (b.hauteur - h);
    }
    m.retrait = poids > 0.0 ? somme / poids : 0.0;
    m.creux = creux(ecoute.spectre, spectreApres, initiales, bas, haut, frequence);
    return m;
}

const Mesure& Essais::operator()(double x)
{
    const Cle k = cle(x);
    if (const auto it = cache.find(k); it != cache.end())
        return it->second;
    const auto& spectre = apres(k);
    ++essais;
    return cache.emplace(k, mesurer(spectre)).first->second;
}

void Essais::changerBosses(std::vector<Bosse> nouvelles)
{
    mesurees = std::move(nouvelles);
    cache.clear();
}

int Essais::testerMobilite()
{
    if (mesurees.empty())
        return 0;
    auto mobiles = bossesMobiles(mesurees, (*this)(2.0).hauteurs);
    const int immobiles = (int) (mesurees.size() - mobiles.size());
    if (immobiles > 0)
        changerBosses(std::move(mobiles));
    return immobiles;
}

} // namespace sorvelin::autovox
