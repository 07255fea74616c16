/*
 * Drives the automatic adjustment through its whole cycle and checks the states it passes through.
 * A click arms a capture, blocks of sound fill it, and repeated calls to avancer() notice that it
 * is full or that time has run out, start the analysis on a worker, then apply its answer to the
 * parameters or report a failure. A click after an applied answer undoes it. The tests supply
 * their own analysis and clock, and use SondeAuto to reach the capture, the saved values and the
 * inner steps. preparer() has to come before the click, because it sizes the capture.
 */
#include "aides/Allocations.h"
#include "aides/Gestes.h"
#include "aides/Processeur.h"
#include "aides/SondeAuto.h"
#include "quendal/Texte.h"
#include "quendal/autoreglage/Auto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using quendal::fr;
using quendal::autoreglage::Auto;
using quendal::autoreglage::Resultat;

namespace
{
const char* const rienEntendu =
    "Auto : je n'ai rien entendu : lance la lecture d'un passage où ta piste joue, puis clique sur Auto.";
const char* const pasPret = "Auto : le plugin n'est pas encore prêt : relance la lecture.";

using aides::message;

// A block whose samples say where they come from: channel c, sample i of the
// whole stream reads 0.1 + 0.5 * c + i / 1e7.
juce::AudioBuffer<float> bloc(int canaux, int taille, int depart = 0, float niveau = 1.0f)
{
    // Over a six-second stream at 48 kHz, channel 0 stays within 0.1 to 0.1288 and channel 1
    // within 0.6 to 0.6288, so a swapped channel or a shifted sample shows up as a wrong value.
    juce::AudioBuffer<float> b(canaux, taille);
    for (int c = 0; c < canaux; ++c)
        for (int i = 0; i < taille; ++i)
            b.setSample(c, i, niveau * (0.1f + 0.5f * (float) c + (float) (depart + i) * 1e-7f));
    return b;
}

// Cuts the stream into blocks, the last one shorter: 100000 samples make 208 blocks of 480 and one
// of 160. The sample numbering is continuous within a call but starts again from 0 at the next
// call.
void jouer(Auto& a, int canaux, int echantillons, int taille = 480)
{
    for (int fait = 0; fait < echantillons; fait += taille)
        a.capturer(bloc(canaux, std::min(taille, echantillons - fait), fait));
}

void attendreResultat(Auto& a)
{
    // Generous bound: only a broken worker gets near it.
    for (int i = 0; i < 20000 && !SondeAuto{a}.resultatPret(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A fatal assertion leaves only this helper, so a calling test carries on with its own checks
    // and clean-up.
    ASSERT_TRUE(SondeAuto{a}.resultatPret());
}

// Parameters for a controller that never applies anything.
struct Inerte
{
    // The processor is declared first because the writer is built on its parameters, and so it
    // also outlives the writer.
    SorvelinProcessor processeur{SorvelinProcessor::Environnement{false}};
    quendal::parametres::Ecrivain ecrivain{processeur.parametres};
};

// A controller on a fake clock, prepared at 48 kHz stereo, applying to a
// real processor's parameters.
class AutoTest : public ::testing::Test
{
  protected:
    // This gives a capture of 6 x 48000 = 288000 samples, the figure the tests below count
    // against.
    void SetUp() override { a.preparer(48000, 2); }

    float brut(const char* id) { return aides::brut(*processeur, id); }

    // Click, six seconds of sound, then the analysis and its application.
    void executer(Auto& controleur)
    {
        controleur.cliquer();
        jouer(controleur, 2, 288000);
        // The capture is exactly full, so this one call is enough to leave listening and start the
        // analysis, without moving the clock.
        controleur.avancer();
        ASSERT_EQ(controleur.etape(), Auto::EnCalcul);
        attendreResultat(controleur);
        // The result is only picked up by another call to avancer(); the worker finishing changes
        // no parameter by itself.
        controleur.avancer();
    }

    std::unique_ptr<SorvelinProcessor> processeur = std::make_unique<SorvelinProcessor>();
    // Milliseconds, as the 25000 of the time limit test shows. Time stands still unless a test
    // moves it, so a slow machine cannot trigger the limit.
    double maintenant = 1000.0;
    // What the fake analysis returns. Left at its default it carries no error, and the run ends as
    // applied with nothing to set.
    Resultat reponse;
    juce::AudioBuffer<float> recu;
    double frequenceRecue = 0.0;
    // Plain rather than atomic, like the other recorded values: the tests read them once the
    // result is ready, or when no analysis has been started.
    int appels = 0;
    // An analysis that records what it got and answers `reponse`, on a fake clock.
    const Auto::Calcul calcul = [this](const juce::AudioBuffer<float>& capture, double frequence)
    {
        ++appels;
        recu = capture;
        frequenceRecue = frequence;
        return reponse;
    };
    const Auto::Horloge horloge = [this] { return maintenant; };
    // Declared last so that it is destroyed first. Its destruction waits for a running analysis,
    // which writes to the members above.
    Auto a{processeur->ecrivain(), calcul, horloge};
};
} // namespace

TEST(AutoCapture, longueurSelonFrequenceEtCanaux)
{
    struct Cas
    {
        double frequence;
        int canaux;
        int canauxCapture;
        int longueur;
    };
    // The length is six times the rate, so 22050.5 Hz gives 132303, and more than two channels are
    // held to two. A rate that is zero, negative or not a number gives an empty capture that still
    // has its channels.
    const Cas cas[] = {{48000, 2, 2, 288000},   {44100, 2, 2, 264600}, {44100, 1, 1, 264600}, {96000, 6, 2, 576000},
                       {22050.5, 2, 2, 132303}, {0, 2, 2, 0},          {-48000, 1, 1, 0},     {std::nan(""), 2, 2, 0}};
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.frequence);
        Inerte inerte;
        // The analysis is empty and the clock is the default one: capturing needs neither.
        Auto a{inerte.ecrivain, Auto::Calcul{}};
        EXPECT_EQ(SondeAuto{a}.capture().getNumSamples(), 0);
        a.preparer(c.frequence, c.canaux);
        EXPECT_EQ(SondeAuto{a}.capture().getNumChannels(), c.canauxCapture);
        EXPECT_EQ(SondeAuto{a}.capture().getNumSamples(), c.longueur);
    }
}

TEST(AutoCapture, silenceIgnoreEtCanauxCompletes)
{
    Inerte inerte;
    Auto a{inerte.ecrivain, Auto::Calcul{}};
    a.preparer(48000, 2);
    a.capturer(bloc(2, 512)); // not armed: nothing
    EXPECT_EQ(SondeAuto{a}.position(), 0);
    SondeAuto::armer(a);

    // The loudest value is about 0.6 x 0.0015 = 0.0009, on the second channel.
    a.capturer(bloc(2, 512, 0, 0.0015f)); // loudest sample below 0.001
    juce::AudioBuffer<float> efface(2, 512);
    efface.clear();
    a.capturer(efface);
    // Blocks with no samples or no channels, which must neither move the position nor be read.
    a.capturer(juce::AudioBuffer<float>(2, 0));
    a.capturer(juce::AudioBuffer<float>(0, 512));
    EXPECT_EQ(SondeAuto{a}.position(), 0);

    // A one-channel block fills both capture channels, then a stereo block
    // each its own.
    a.capturer(bloc(1, 100));
    // Starting at 100 makes this block continue the numbering of the one before.
    a.capturer(bloc(2, 50, 100));
    // Exactly 100 + 50: the skipped blocks leave no gap in the capture.
    ASSERT_EQ(SondeAuto{a}.position(), 150);
    // Exact equality is intended. The expected value repeats the arithmetic of bloc() at level 1,
    // so a gain or a conversion on the way in would fail here.
    for (int i = 0; i < 100; ++i)
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(SondeAuto{a}.capture().getSample(c, i), 0.1f + (float) i * 1e-7f) << c << " " << i;
    for (int i = 100; i < 150; ++i)
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(SondeAuto{a}.capture().getSample(c, i), 0.1f + 0.5f * (float) c + (float) i * 1e-7f)
                << c << " " << i;

    // The capture stops at six seconds and disarms itself.
    jouer(a, 2, 300000);
    EXPECT_EQ(SondeAuto{a}.position(), 288000);
    EXPECT_FALSE(SondeAuto{a}.arme());
}

TEST(AutoCapture, capturerNAlloueRien)
{
    Inerte inerte;
    Auto a{inerte.ecrivain, Auto::Calcul{}};
    a.preparer(48000, 2);
    // The blocks are built before counting starts, because building them allocates.
    const auto stereo = bloc(2, 4096);
    const auto mono = bloc(1, 4096);
    // At this level the peak is about 0.0006, so the block takes the path that skips silence.
    const auto silence = bloc(2, 4096, 0, 0.001f);

    aides::CompteurAllocations compteur;
    // Covers the path of a controller that is not armed; the loop then covers stereo, mono, silent
    // and full.
    a.capturer(stereo);
    SondeAuto::armer(a);
    // 80 x 4096 = 327680 samples are offered for 288000 places, so the capture fills on the 71st
    // turn and the later ones meet a full, disarmed capture.
    for (int i = 0; i < 80; ++i) // past the end of the capture
    {
        a.capturer(i % 2 == 0 ? stereo : mono);
        a.capturer(silence);
    }
    EXPECT_EQ(compteur.nombre(), 0u);
    EXPECT_EQ(SondeAuto{a}.position(), 288000);
}

TEST(AutoCapture, nouvellePreparation)
{
    Inerte inerte;
    Auto a{inerte.ecrivain, Auto::Calcul{}};
    a.preparer(48000, 2);
    SondeAuto::armer(a);
    jouer(a, 2, 48000);

    // The same setup again leaves a capture in progress alone.
    a.preparer(48000.0, 2);
    EXPECT_TRUE(SondeAuto{a}.arme());
    EXPECT_EQ(SondeAuto{a}.position(), 48000);

    // Another rate or channel count stops and empties it.
    a.preparer(48000, 1);
    EXPECT_FALSE(SondeAuto{a}.arme());
    EXPECT_EQ(SondeAuto{a}.position(), 0);
    EXPECT_EQ(SondeAuto{a}.capture().getNumChannels(), 1);
    SondeAuto::armer(a);
    // Moves the position away from 0, so that the reset after the change of rate can be seen.
    jouer(a, 1, 1000);
    a.preparer(96000, 1);
    EXPECT_FALSE(SondeAuto{a}.arme());
    EXPECT_EQ(SondeAuto{a}.position(), 0);
    EXPECT_EQ(SondeAuto{a}.capture().getNumSamples(), 576000);
}

TEST_F(AutoTest, resultatAppliqueEnGestesPuisAnnule)
{
    // These starting values differ from the ones the answer will set, so both the application and
    // the undo are visible.
    aides::regler(*processeur, "resonances", 42);
    aides::regler(*processeur, "bas", 180);
    aides::regler(*processeur, "retrait", 1);
    const float avantValeurs[] = {brut("mode"), brut("resonances"), brut("profondeur"), brut("bas"),
                                  brut("haut"), brut("retrait"),    brut("equilibre")};

    // Mixes valid values with an unknown identifier and two values out of range: 150 is brought
    // down to 100, and 10 is brought up to 25.
    reponse.valeurs = {{"mode", 1.0f},  {"resonances", 150.0f}, {"inconnu", 3.0f}, {"profondeur", 10.0f},
                       {"bas", 315.0f}, {"haut", 6000.0f},      {"retrait", 0.0f}};
    reponse.texte = fr("Voix claire : résonances 100 %.");

    a.cliquer();
    EXPECT_EQ(a.etape(), Auto::EnEcoute);
    EXPECT_TRUE(SondeAuto{a}.arme());
    EXPECT_TRUE(a.minuterieActive());
    EXPECT_EQ(message(a), "");

    jouer(a, 2, 100000);
    a.avancer(); // not full yet
    EXPECT_EQ(a.etape(), Auto::EnEcoute);
    // 100000 + 188000 = 288000 fills the capture exactly.
    jouer(a, 2, 188000);
    a.avancer();
    EXPECT_EQ(a.etape(), Auto::EnCalcul);
    EXPECT_FALSE(SondeAuto{a}.arme());
    EXPECT_TRUE(a.minuterieActive());

    a.cliquer(); // a computation cannot be interrupted
    EXPECT_EQ(a.etape(), Auto::EnCalcul);

    attendreResultat(a);
    // Listening starts only now, so the list holds nothing but what applying the answer does.
    aides::Gestes gestes(*processeur);
    a.avancer();
    EXPECT_EQ(a.etape(), Auto::Applique);
    EXPECT_FALSE(a.minuterieActive());
    EXPECT_EQ(message(a), reponse.texte);
    EXPECT_EQ(appels, 1);
    EXPECT_EQ(frequenceRecue, 48000.0);
    ASSERT_EQ(recu.getNumSamples(), 288000);
    // Compared with the capture itself, since the second jouer() began its numbering again from 0.
    EXPECT_EQ(recu.getSample(1, 287999), SondeAuto{a}.capture().getSample(1, 287999));

    // One gesture per known value, in order, each clamped to its range.
    EXPECT_EQ(gestes.evenements, aides::Gestes::unParParametre({4, 0, 5, 6, 7, 3}));
    EXPECT_EQ(brut("mode"), 1.0f);
    EXPECT_EQ(brut("resonances"), 100.0f);
    EXPECT_EQ(brut("profondeur"), 25.0f);
    EXPECT_EQ(brut("bas"), 315.0f);
    EXPECT_EQ(brut("haut"), 6000.0f);
    EXPECT_EQ(brut("retrait"), 0.0f);
    // Six values for seven entries: nothing is saved for the unknown one.
    ASSERT_EQ(SondeAuto{a}.avant().size(), 6u);

    // The next click puts back exactly what was there.
    gestes.evenements.clear();
    a.cliquer();
    EXPECT_EQ(a.etape(), Auto::Repos);
    EXPECT_EQ(message(a), fr("Réglages d'avant l'Auto remis."));
    // Emptying the saved values is what lets the following click start a run instead of undoing
    // again.
    EXPECT_TRUE(SondeAuto{a}.avant().empty());
    EXPECT_EQ(gestes.evenements, aides::Gestes::unParParametre({4, 0, 5, 6, 7, 3}));
    const float apres[] = {brut("mode"), brut("resonances"), brut("profondeur"), brut("bas"),
                           brut("haut"), brut("retrait"),    brut("equilibre")};
    // The seventh value, equilibre, was not in the answer and must not have moved at any point.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(apres[i], avantValeurs[i]) << i;

    // And a further one starts a new run.
    a.cliquer();
    EXPECT_EQ(a.etape(), Auto::EnEcoute);
    EXPECT_EQ(SondeAuto{a}.position(), 0);
    EXPECT_EQ(message(a), "");
}

TEST_F(AutoTest, echecsDeLAnalyse)
{
    struct Cas
    {
        std::function<Resultat(const juce::AudioBuffer<float>&, double)> calcul;
        const char* message;
    };
    // The result carries a value as well as an error, to check that the error wins and that
    // resonances is not set to 0.
    const auto avecErreur = [](const char* erreur)
    {
        return [erreur](const juce::AudioBuffer<float>&, double)
        {
            Resultat r;
            r.valeurs = {{"resonances", 0.0f}};
            r.erreur = fr(erreur);
            return r;
        };
    };
    // The controller puts "Auto : " before the error and a full stop after it. Anything thrown,
    // even a plain int, has to be caught and end in the same general message.
    const Cas cas[] = {
        {avecErreur("le son entendu est vide"), "Auto : le son entendu est vide."},
        {avecErreur("je n'ai pas entendu assez de son"), "Auto : je n'ai pas entendu assez de son."},
        {[](const juce::AudioBuffer<float>&, double) -> Resultat { throw std::runtime_error("panne"); },
         "Auto : le calcul a échoué."},
        {[](const juce::AudioBuffer<float>&, double) -> Resultat { throw 42; }, "Auto : le calcul a échoué."},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.message);
        const auto avant = processeur->instantane();
        // The analysis is fixed at construction, so each case needs its own controller; the one in
        // the fixture stays idle.
        Auto a2{processeur->ecrivain(), c.calcul, horloge};
        a2.preparer(48000, 2);
        aides::Gestes gestes(*processeur);
        executer(a2);
        EXPECT_EQ(a2.etape(), Auto::Echec);
        EXPECT_EQ(message(a2), fr(c.message));
        EXPECT_FALSE(a2.minuterieActive());
        EXPECT_TRUE(gestes.evenements.empty());
        EXPECT_EQ(processeur->instantane(), avant);
        EXPECT_TRUE(SondeAuto{a2}.avant().empty());
    }
}

TEST_F(AutoTest, unDeuxiemeClicArreteLEcoute)
{
    const auto avant = processeur->instantane();
    a.cliquer();
    jouer(a, 2, 48000);
    a.cliquer();
    EXPECT_EQ(a.etape(), Auto::Repos);
    EXPECT_FALSE(SondeAuto{a}.arme());
    EXPECT_FALSE(a.minuterieActive());
    EXPECT_EQ(message(a), fr("Auto arrêté."));
    jouer(a, 2, 4800);
    // Stopping keeps the position where it was, so any sound still let in would show as more than
    // 48000.
    EXPECT_EQ(SondeAuto{a}.position(), 48000);
    EXPECT_EQ(processeur->instantane(), avant);
    EXPECT_EQ(appels, 0);
}

TEST_F(AutoTest, pasEncorePret)
{
    // There are two ways of not being ready: no call to preparer(), or no analysis to run. Both
    // are refused at the click, before anything is armed.
    Auto jamaisPrepare{processeur->ecrivain(), calcul, horloge};
    jamaisPrepare.cliquer();
    EXPECT_EQ(jamaisPrepare.etape(), Auto::Echec);
    EXPECT_EQ(message(jamaisPrepare), fr(pasPret));
    EXPECT_FALSE(SondeAuto{jamaisPrepare}.arme());

    Auto sansAnalyse{processeur->ecrivain(), Auto::Calcul{}, horloge};
    sansAnalyse.preparer(48000, 2);
    sansAnalyse.cliquer();
    EXPECT_EQ(sansAnalyse.etape(), Auto::Echec);
    EXPECT_EQ(message(sansAnalyse), fr(pasPret));
    EXPECT_FALSE(sansAnalyse.minuterieActive());

    // Once ready, a click after a failure starts a new run.
    jamaisPrepare.preparer(48000, 2);
    jamaisPrepare.cliquer();
    EXPECT_EQ(jamaisPrepare.etape(), Auto::EnEcoute);
    EXPECT_EQ(message(jamaisPrepare), "");
}

TEST_F(AutoTest, limiteDeVingtCinqSecondes)
{
    struct Cas
    {
        const char* nom;
        int echantillons;
        bool reprepare;
        int analyses;
    };
    // When time runs out, two seconds of sound are enough for an analysis: 96000 samples at 48 kHz
    // pass and 91200 do not. Here `analyses` is the number of samples expected in the analysis,
    // with 0 for none.
    const Cas cas[] = {
        {"silence", 0, false, 0},
        {"1,9 s", 91200, false, 0},
        {"2 s", 96000, false, 96000},
        {"lecture arretee apres 3 s", 144000, false, 144000},
        {"frequence changee apres 3 s", 144000, true, 0},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        Auto a2{processeur->ecrivain(), calcul, horloge};
        a2.preparer(48000, 2);
        appels = 0;
        // The clock is not reset between cases, so each limit is measured from its own click.
        const double debut = maintenant;

        a2.cliquer();
        for (int i = 0; i < 300; ++i) // 30 s of silent blocks
            a2.capturer(bloc(2, 480, 0, 0.0f));
        // The silent blocks took no room, so only these samples count towards the two seconds.
        jouer(a2, 2, c.echantillons);
        if (c.reprepare)
        {
            // The new rate empties and disarms the capture without ending the listening. The sound
            // that follows is ignored, and the run can only end at the time limit.
            a2.preparer(96000, 2);
            jouer(a2, 2, 96000);
            EXPECT_EQ(SondeAuto{a2}.position(), 0);
        }

        // One millisecond before the limit nothing may happen; at exactly 25000 the run must move
        // on.
        maintenant = debut + 24999.0;
        a2.avancer();
        EXPECT_EQ(a2.etape(), Auto::EnEcoute);
        maintenant = debut + 25000.0;
        a2.avancer();
        if (c.analyses == 0)
        {
            EXPECT_EQ(a2.etape(), Auto::Echec);
            EXPECT_EQ(message(a2), fr(rienEntendu));
            EXPECT_FALSE(a2.minuterieActive());
            EXPECT_EQ(appels, 0);
            continue;
        }
        ASSERT_EQ(a2.etape(), Auto::EnCalcul);
        attendreResultat(a2);
        a2.avancer();
        EXPECT_EQ(a2.etape(), Auto::Applique);
        // The analysis receives only what was heard, not the whole 288000 samples of the capture.
        EXPECT_EQ(recu.getNumSamples(), c.analyses);
        EXPECT_EQ(recu.getNumChannels(), 2);
    }
}

TEST_F(AutoTest, valeursBorneesUnGesteChacune)
{
    struct Cas
    {
        const char* id;
        float valeur;
        float attendu;
    };
    // Infinities are held to the range like any large number, and a value already inside it, such
    // as 5000 for bas, passes unchanged.
    const Cas cas[] = {
        {"resonances", -5.0f, 0.0f},
        {"equilibre", 1e9f, 100.0f},
        {"brillance", -250.0f, -100.0f},
        {"profondeur", 300.5f, 300.0f},
        {"bas", 1.0f, 20.0f},
        {"haut", 50000.0f, 20000.0f},
        {"mode", 7.0f, 1.0f},
        {"retrait", -1.0f, 0.0f},
        {"equilibre", INFINITY, 100.0f},
        {"resonances", -INFINITY, 0.0f},
        {"bas", 5000.0f, 5000.0f},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.valeur));
        aides::Gestes gestes(*processeur);
        SondeAuto::poser(a, {{c.id, c.valeur}});
        // Three events make one whole gesture. They are sent even if the parameter already holds
        // the value, as in the second equilibre row, where it is already at 100.
        EXPECT_EQ(gestes.evenements.size(), 3u);
        EXPECT_EQ(brut(c.id), c.attendu);
    }

    // Unknown identifiers and values that are not numbers are skipped.
    const auto avant = processeur->instantane();
    aides::Gestes gestes(*processeur);
    SondeAuto::poser(a, {{"inconnu", 1.0f}, {"haut", std::nanf("")}, {"", 0.0f}});
    EXPECT_TRUE(gestes.evenements.empty());
    EXPECT_EQ(processeur->instantane(), avant);
}

TEST_F(AutoTest, ecouteAvecUnVraiFilAudio)
{
    // The audio thread keeps delivering blocks while the timer polls.
    std::atomic<bool> fin{false};
    // The click comes before the thread starts, so the block numbered 0 is the first one captured
    // and the samples can be checked by their index.
    a.cliquer();
    std::thread audio(
        [&]
        {
            int depart = 0;
            while (!fin.load())
            {
                a.capturer(bloc(2, 256, depart));
                depart += 256;
            }
        });
    // The fake clock stands still, so only a full capture can end this loop.
    while (a.etape() == Auto::EnEcoute)
    {
        a.avancer();
        std::this_thread::yield();
    }
    // Not a fatal check while the thread runs: returning before join() would destroy a joinable
    // std::thread, which terminates the program.
    EXPECT_EQ(a.etape(), Auto::EnCalcul);
    attendreResultat(a);
    a.avancer();
    fin = true;
    audio.join();
    EXPECT_EQ(a.etape(), Auto::Applique);
    EXPECT_EQ(recu.getNumSamples(), 288000);
    // A step of 997 samples does not line up with blocks of 256, so the checks land at varying
    // places inside the blocks.
    for (int i = 0; i < 288000; i += 997)
        ASSERT_EQ(recu.getSample(0, i), 0.1f + (float) i * 1e-7f) << i;
}

TEST(AutoFil, unSeulCalculALaFois)
{
    // Declared before the controller because the last analysis may still be running when the test
    // ends; the controller is destroyed first and waits for it.
    std::atomic<int> enCours{0}, maximum{0}, faits{0};
    Inerte inerte;
    Auto a{inerte.ecrivain, [&](const juce::AudioBuffer<float>&, double)
           {
               const int n = ++enCours;
               // Raises the maximum to n without losing a higher value from another thread: a
               // failed exchange reloads m, and the loop stops once m has reached n.
               int m = maximum.load();
               while (n > m && !maximum.compare_exchange_weak(m, n))
               {
               }
               // Long enough for analyses started in quick succession to overlap if nothing kept
               // them apart.
               std::this_thread::sleep_for(std::chrono::milliseconds(20));
               --enCours;
               ++faits;
               return Resultat();
           }};
    a.preparer(48000, 1);
    for (int i = 0; i < 3; ++i)
        SondeAuto::lancerCalcul(a, 1000);
    attendreResultat(a);
    a.avancer(); // not computing: only stops the timer
    EXPECT_EQ(maximum.load(), 1);
    EXPECT_EQ(SondeAuto{a}.copie().getNumSamples(), 1000);

    // Longer than the capture: only what exists is copied.
    SondeAuto::lancerCalcul(a, 10000000);
    EXPECT_EQ(SondeAuto{a}.copie().getNumSamples(), 288000);
}

TEST(AutoFil, laDestructionAttendLeCalcul)
{
    std::atomic<bool> commence{false}, termine{false};
    {
        Inerte inerte;
        auto a = std::make_unique<Auto>(inerte.ecrivain,
                                        [&](const juce::AudioBuffer<float>&, double)
                                        {
                                            commence = true;
                                            // Leaves time for the destruction to begin while the
                                            // analysis is still running; if it did not wait,
                                            // `termine` would still be false at the check.
                                            std::this_thread::sleep_for(std::chrono::milliseconds(100));
                                            termine = true;
                                            return Resultat();
                                        });
        a->preparer(44100, 2);
        SondeAuto::lancerCalcul(*a, 44100);
        // Without this wait the controller could be destroyed before the analysis had begun, and
        // the test would prove nothing about a running one.
        while (!commence.load())
            std::this_thread::yield();
        a.reset();
        EXPECT_TRUE(termine.load());
    }
}
