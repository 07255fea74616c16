#include "aides/Signaux.h"
#include "autovox/ChoixBosses.h"
#include "autovox/Creux.h"
#include "autovox/Ecoute.h"
#include "autovox/Essais.h"

#include <gtest/gtest.h>

using namespace sorvelin::autovox;

namespace
{
// A trial done the plain way: the capture written end to end `reps` times
// plus the latency, one fresh engine over all of it in blocks of 512, the
// selected frames of the last pass measured.
Mesure essaiDeReference(const juce::AudioBuffer<float>& capture, double frequence, const Ecoute& ecoute,
                        sorvelin::Reglages r, Cle cle, const std::vector<Bosse>& bosses, double bas, double haut)
{
    r.resonances = (float) cle.first;
    r.profondeur = (float) cle.second;
    const int canaux = capture.getNumChannels();
    sorvelin::Moteur moteur;
    moteur.preparer(frequence, canaux);
    const int n = capture.getNumSamples(), l = moteur.latence(), reps = repetitions(n, frequence);
    juce::AudioBuffer<float> travail(canaux, reps * n + l);
    for (int c = 0; c < canaux; ++c)
        for (int i = 0; i < travail.getNumSamples(); ++i)
            travail.setSample(c, i, capture.getSample(c, i % n));
    for (int debut = 0; debut < travail.getNumSamples(); debut += 512)
    {
        float* p[2] = {travail.getWritePointer(0) + debut, travail.getWritePointer(canaux - 1) + debut};
        moteur.traiter(p, canaux, std::min(512, travail.getNumSamples() - debut), r);
    }
    Spectres spectres(frequence);
    std::vector<double> somme((size_t) (spectres.taille / 2 + 1), 0.0), p;
    for (int s : ecoute.trames)
    {
        spectres.puissance(travail, s + l + (reps - 1) * n, p);
        for (size_t k = 0; k < somme.size(); ++k)
            somme[k] += p[k];
    }
    const Spectre apres(somme, spectres.hzParCase);
    Mesure m;
    double poids = 0.0, total = 0.0;
    for (const auto& b : bosses)
    {
        m.hauteurs.push_back(apres.bosse(b.frequence));
        const double w = std::min(12.0, b.hauteur) - 2.0;
        poids += w;
        total += w * (b.hauteur - m.hauteurs.back());
    }
    m.retrait = poids > 0.0 ? total / poids : 0.0;
    m.creux = creux(ecoute.spectre, apres, bosses, bas, haut, frequence);
    return m;
}
} // namespace

// However a trial is run (ahead on another thread, from the engine's kept
// output after the humps changed, with only the measured end resynthesised),
// it measures exactly what the plain way measures.
TEST(Essais, memeMesureQueLaFaconSimple)
{
    const double f = 44100.0;
    const int n = (int) (2.5 * f); // four passes
    juce::AudioBuffer<float> capture(2, n);
    for (int c = 0; c < 2; ++c)
    {
        const auto v = signaux::resonance(signaux::voixSynthetique(n, f, 180.0, 3 + c), 2500.0, 9.0, 8.0, f);
        capture.copyFrom(c, 0, v.data(), n);
    }
    Spectres spectres(f);
    const auto ecoute = ecouter(capture, spectres);
    sorvelin::Reglages r;
    r.equilibre = 40.0f;
    r.brillance = 20.0f;
    r.bas = 150.0f;
    r.haut = 12000.0f;

    Essais essais(capture, f, ecoute, r, 150.0, 12000.0, 50, 60, choisirBosses(ecoute, 150.0, 12000.0, false, f));
    ASSERT_FALSE(essais.bosses().empty());

    EXPECT_TRUE(essais.anticiper(-1.0));
    for (const double x : {2.0, -1.0, 0.5})
    {
        SCOPED_TRACE(x);
        const auto reference = essaiDeReference(capture, f, ecoute, r, essais.cle(x), essais.bosses(), 150.0, 12000.0);
        const auto m = essais(x);
        EXPECT_EQ(m.retrait, reference.retrait);
        EXPECT_EQ(m.creux, reference.creux);
        EXPECT_EQ(m.hauteurs, reference.hauteurs);
    }
    EXPECT_EQ(essais.nombreEssais(), 3);
    EXPECT_EQ(essais.nombrePassages(), 3);

    // New humps: measured again from the kept runs, without running the engine.
    essais.changerBosses({essais.bosses().front()});
    const auto reference = essaiDeReference(capture, f, ecoute, r, essais.cle(2.0), essais.bosses(), 150.0, 12000.0);
    EXPECT_EQ(essais(2.0).hauteurs, reference.hauteurs);
    EXPECT_EQ(essais.nombrePassages(), 3);
    EXPECT_EQ(essais.nombreEssais(), 4);
}
