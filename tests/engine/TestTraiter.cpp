#include "aides/Allocations.h"
#include "aides/Signaux.h"
#include "aides/SondeMoteur.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <utility>

using sorvelin::Moteur;
using sorvelin::Reglages;

namespace
{
// Each channel is generated with its own argument, so that a mix-up between left and right would
// be seen.
signaux::Canaux stereoDeBruit(int n)
{
    return {signaux::bruitBlanc(n, 1), signaux::bruitBlanc(n, 2)};
}

// A voiced signal with a resonance: every analysis path is exercised.
signaux::Canaux stereoVivant(int n, double frequence)
{
    auto scie = signaux::dentDeScie(n, 196.0, frequence, 0.3f);
    auto bruit = signaux::bruitBlanc(n, 7, 0.05f);
    for (size_t i = 0; i < scie.size(); ++i)
        scie[i] += bruit[i];
    // Both channels share the sawtooth and the noise and differ in their resonance alone, so the
    // pitch is common while the corrections called for are not the same.
    auto gauche = signaux::resonance(scie, 2500.0, 9.0, 12.0, frequence);
    auto droite = signaux::resonance(scie, 3100.0, 6.0, 8.0, frequence);
    return {gauche, droite};
}
} // namespace

TEST(MoteurTraiter, reglagesNeutresRetardentDeTailleExactement)
{
    // Any depth: with no amount the curve is flat.
    for (const double frequence : {44100.0, 48000.0, 96000.0})
        for (const float profondeur : {25.0f, 100.0f, 300.0f})
        {
            SCOPED_TRACE(std::to_string(frequence) + " Hz, profondeur " + std::to_string(profondeur));
            Moteur m;
            m.preparer(frequence, 2);
            const int n = sonde(m).flux().taille();
            const auto entree = stereoDeBruit(6 * n);
            auto sortie = entree;
            auto r = signaux::neutres();
            r.profondeur = profondeur;
            signaux::traiterParBlocs(m, sortie, 300, r);

            for (size_t c = 0; c < 2; ++c)
            {
                // Silence until the first sample has gone through (transform
                // rounding aside).
                for (int i = 0; i < n; ++i)
                    ASSERT_LT(std::abs(sortie[c][(size_t) i]), 1e-7f) << i;
                float e = 0.0f;
                for (size_t i = (size_t) n; i < sortie[c].size(); ++i)
                    e = std::max(e, std::abs(sortie[c][i] - entree[c][i - (size_t) n]));
                EXPECT_LT(e, 1e-5f);
            }
            for (size_t k = 0; k < sonde(m).courbe().gainLisse().size(); ++k)
            {
                ASSERT_EQ(sonde(m).courbe().gain()[k], 0.0f);
                ASSERT_EQ(sonde(m).courbe().gainLisse()[k], 0.0f);
            }
            EXPECT_EQ(sonde(m).courbe().compensation(), 0.0f);
            EXPECT_EQ(courbes(m).correctionMaximale, 0.0f);

            // What is removed is then nothing at all.
            Moteur retrait;
            retrait.preparer(frequence, 2);
            auto retire = entree;
            r.retrait = true;
            signaux::traiterParBlocs(retrait, retire, 300, r);
            for (const auto& canal : retire)
                for (float v : canal)
                    ASSERT_LT(std::abs(v), 1e-5f);
        }
}

TEST(MoteurTraiter, inactifAnalyseSansToucherAuSignal)
{
    // Strong settings with `actif` off: the curve is still computed and
    // published, the signal only goes through the delay.
    const double frequence = 48000.0;
    Moteur m;
    m.preparer(frequence, 2);
    const auto entree = stereoVivant(30000, frequence);
    auto sortie = entree;
    Reglages r;
    r.actif = false;
    r.resonances = 100.0f;
    r.brillance = 100.0f;
    r.profondeur = 300.0f;
    signaux::traiterParBlocs(m, sortie, 1000, r);
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = (size_t) sonde(m).flux().taille(); i < sortie[c].size(); ++i)
            ASSERT_NEAR(sortie[c][i], entree[c][i - (size_t) sonde(m).flux().taille()], 1e-5f) << i;
    EXPECT_LT(courbes(m).correctionMaximale, -1.0f);
    EXPECT_EQ(courbes(m).correction, sonde(m).courbe().gainLisse());
    EXPECT_EQ(sonde(m).courbe().compensation(), 0.0f);
}

TEST(MoteurTraiter, impulsionRessortApresLaLatence)
{
    for (const double frequence : {44100.0, 48000.0})
    {
        Moteur m;
        m.preparer(frequence, 1);
        ASSERT_EQ(m.latence(), 2048);
        // 3001 is five hops of 512 plus 441, so the impulse falls inside a hop. Its peak is
        // expected at 3001 + 2048 = 5049, well before the end of the buffer.
        const int t = 3001;
        std::vector<std::vector<float>> x{std::vector<float>(12000, 0.0f)};
        x[0][(size_t) t] = 1.0f;
        signaux::traiterParBlocs(m, x, 128, signaux::neutres());
        // Magnitudes are compared, so a peak of inverted sign would be found too and then fail the
        // check on its value.
        const auto pic =
            std::max_element(x[0].begin(), x[0].end(), [](float a, float b) { return std::abs(a) < std::abs(b); });
        EXPECT_EQ(pic - x[0].begin(), t + 2048);
        EXPECT_NEAR(*pic, 1.0f, 1e-5f);
    }
}

TEST(MoteurTraiter, memeSortieQuelleQueSoitLaTailleDesBlocs)
{
    const double frequence = 48000.0;
    const auto entree = stereoVivant(40000, frequence);
    Reglages r;
    r.instrument = true;
    r.brillance = 40.0f;
    r.bas = 150.0f;
    r.haut = 9000.0f;

    signaux::Canaux reference;
    Moteur::Courbes courbesReference;
    // The first size equals the hop and its run becomes the reference for the others. 1, 511 and
    // 513 make the block edges drift across the hops, and 4096 completes eight hops in one call.
    for (const int bloc : {512, 1, 64, 511, 513, 4096})
    {
        SCOPED_TRACE(bloc);
        Moteur m;
        m.preparer(frequence, 2);
        auto sortie = entree;
        signaux::traiterParBlocs(m, sortie, bloc, r);
        if (reference.empty())
        {
            reference = sortie;
            courbesReference = courbes(m);
            EXPECT_LT(courbesReference.correctionMaximale, -1.0f); // the curve did act
            continue;
        }
        // Equality is exact because frames must start at the same sample counts however the input
        // is cut; a tolerance would hide a frame computed from shifted data.
        for (size_t c = 0; c < 2; ++c)
            EXPECT_EQ(sortie[c], reference[c]);
        EXPECT_EQ(courbes(m).correction, courbesReference.correction);
        EXPECT_EQ(courbes(m).spectre, courbesReference.spectre);
    }
}

// Offline trials skip the resynthesis of what they never read: once it is
// back, the output is the very same from the fifth hop on.
TEST(MoteurTraiter, sansResynthesePuisAvecLaMemeSortie)
{
    for (const double frequence : {48000.0, 96000.0})
    {
        SCOPED_TRACE(frequence);
        const int n = (int) (3.0 * frequence);
        const auto entree = stereoVivant(n, frequence);
        Reglages r;
        r.resonances = 80.0f;
        r.profondeur = 150.0f;

        Moteur complet, partiel;
        complet.preparer(frequence, 2);
        partiel.preparer(frequence, 2);
        auto reference = entree, sortie = entree;
        signaux::traiterParBlocs(complet, reference, 512, r);

        const int reprise = n / 2 + 77; // anywhere, not on a hop
        // In blocks of 512 as `traiterParBlocs` plays them, offline.
        const auto horsLigne = [&](signaux::Canaux& x, bool resynthese)
        {
            Moteur::OptionsHorsLigne options;
            options.resynthese = resynthese;
            const int longueur = (int) x[0].size();
            for (int debut = 0; debut < longueur; debut += 512)
            {
                float* p[2] = {x[0].data() + debut, x[1].data() + debut};
                partiel.traiterHorsLigne(p, 2, std::min(512, longueur - debut), r, options);
            }
        };
        signaux::Canaux debut{{sortie[0].begin(), sortie[0].begin() + reprise},
                              {sortie[1].begin(), sortie[1].begin() + reprise}};
        horsLigne(debut, false);
        signaux::Canaux fin{{sortie[0].begin() + reprise, sortie[0].end()},
                            {sortie[1].begin() + reprise, sortie[1].end()}};
        horsLigne(fin, true);

        const int exact =
            sonde(partiel).flux().taille() + sonde(partiel).flux().pas(); // four hops, from the next frame on
        for (size_t c = 0; c < 2; ++c)
            for (int i = exact; i < (int) fin[c].size(); ++i)
                ASSERT_EQ(fin[c][(size_t) i], reference[c][(size_t) (reprise + i)]) << c << " " << i;
        EXPECT_EQ(sonde(partiel).courbe().compensation(), sonde(complet).courbe().compensation());
        EXPECT_EQ(sonde(partiel).analyse().moyenne(), sonde(complet).analyse().moyenne());
    }
}

// A run recorded once and replayed with other amounts gives, from where the
// output is resynthesised on, exactly what a full run with those amounts gives.
TEST(MoteurTraiter, rejeuDUnEnregistrementCommeUnPassageComplet)
{
    const double frequence = 48000.0;
    const int n = (int) (3.0 * frequence);
    const auto entree = stereoVivant(n, frequence);
    const int reprise = n / 2;
    for (const bool instrument : {false, true})
    {
        SCOPED_TRACE(instrument);
        Reglages base;
        base.instrument = instrument;
        base.brillance = -30.0f;
        base.equilibre = 45.0f;
        base.bas = 120.0f;
        base.haut = 11000.0f;

        // Plays the input in blocks of 512, resynthesising from `reprise` on.
        const auto jouer = [&](Moteur& m, const Reglages& r, Moteur::OptionsHorsLigne options = {})
        {
            auto x = entree;
            for (int debut = 0; debut < n; debut += 512)
            {
                const int k = std::min(512, n - debut);
                options.resynthese = debut + k > reprise;
                float* p[2] = {x[0].data() + debut, x[1].data() + debut};
                m.traiterHorsLigne(p, 2, k, r, options);
            }
            return x;
        };

        Moteur::Enregistrement enregistrement;
        {
            Moteur m;
            m.preparer(frequence, 2);
            Moteur::OptionsHorsLigne enregistrer;
            enregistrer.enregistrer = &enregistrement;
            auto r = base;
            r.resonances = 40.0f;
            jouer(m, r, enregistrer);
        }
        EXPECT_GT(enregistrement.nombreTrames(), 250);
        for (const auto& [resonances, profondeur] : {std::pair{40.0f, 100.0f}, {60.0f, 70.0f}, {100.0f, 150.0f}})
        {
            SCOPED_TRACE(resonances);
            auto r = base;
            r.resonances = resonances;
            r.profondeur = profondeur;
            Moteur complet, rejoue;
            complet.preparer(frequence, 2);
            rejoue.preparer(frequence, 2);
            Moteur::OptionsHorsLigne rejouer;
            rejouer.rejouer = &enregistrement;
            const auto attendu = jouer(complet, r);
            const auto sortie = jouer(rejoue, r, rejouer);
            for (size_t c = 0; c < 2; ++c)
                for (int i = reprise + sonde(complet).flux().taille() + sonde(complet).flux().pas(); i < n; ++i)
                    ASSERT_EQ(sortie[c][(size_t) i], attendu[c][(size_t) i]) << c << " " << i;
            EXPECT_EQ(sonde(rejoue).courbe().compensation(), sonde(complet).courbe().compensation());
            EXPECT_EQ(sonde(rejoue).courbe().gainLisse(), sonde(complet).courbe().gainLisse());
        }
    }
}

// The two channels of a stereo frame that each have something of their own
// go through one transform together; a silent channel stays exactly silent
// and two equal channels come out equal, bit for bit, at the frame sizes
// taken in pairs and the larger ones taken one by one; a channel silent for
// a while comes out silent there too.
TEST(MoteurTraiter, canalMuetResteMuetEtCanauxEgauxRestentEgaux)
{
    for (const double frequence : {48000.0, 96000.0})
    {
        SCOPED_TRACE(frequence);
        const int n = (int) (2.0 * frequence);
        const auto vivant = stereoVivant(n, frequence);
        auto muet = vivant;
        std::fill(muet[1].begin(), muet[1].end(), 0.0f);
        auto egaux = vivant;
        egaux[1] = egaux[0];
        auto coupe = vivant;
        std::fill(coupe[0].begin() + n / 3, coupe[0].begin() + 2 * n / 3, 0.0f);

        for (auto* x : {&muet, &egaux, &coupe})
        {
            Moteur m;
            m.preparer(frequence, 2);
            signaux::traiterParBlocs(m, *x, 512, Reglages());
            const int taille = m.latence();
            if (x == &muet)
            {
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ((*x)[1][(size_t) i], 0.0f) << "muet, " << i;
            }
            if (x == &egaux)
            {
                ASSERT_EQ((*x)[0], (*x)[1]);
            }
            if (x == &coupe)
            {
                // Every frame the output draws on there is silent on the left.
                for (int i = n / 3 + 2 * taille; i < 2 * n / 3; ++i)
                    ASSERT_EQ((*x)[0][(size_t) i], 0.0f) << "coupe, " << i;
            }
            const auto energie = [&](size_t c)
            {
                double e = 0.0;
                for (const float v : (*x)[c])
                    e += (double) v * v;
                return e;
            };
            EXPECT_GT(energie(0), 1.0);
            EXPECT_GT(energie(x == &muet ? 0 : 1), 1.0);
        }
    }
}

// The editor holding the display record never holds up the audio thread.
TEST(MoteurTraiter, lAffichageNeRetientJamaisLeFilAudio)
{
    Moteur m;
    m.preparer(48000.0, 2);
    auto x = stereoVivant(48000, 48000.0);
    Moteur::Courbes avant;
    // Declared before the locked scope on purpose. The destructor of a future from std::async
    // waits for its task, so inside the scope it would run before the lock is released, and a
    // blocked audio thread would hang the test instead of failing it.
    std::future<void> traitement;
    {
        const juce::SpinLock::ScopedLockType editeur(sonde(m).verrou());
        avant = sonde(m).courbes();
        traitement = std::async(std::launch::async, [&] { signaux::traiterParBlocs(m, x, 512, Reglages()); });
        // The time limit turns a wait on the lock into a failed expectation. Leaving the scope
        // then releases the lock, and the task can finish.
        const bool fini = traitement.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        EXPECT_TRUE(fini) << "le fil audio attend l'affichage";
        // The whole signal may have been processed by now, yet the record must be as it was: while
        // the lock is held, updates are dropped rather than written behind the reader's back.
        EXPECT_EQ(sonde(m).courbes().spectre, avant.spectre);
    }
    // The task uses the engine and the buffers by reference, so it must be over before this thread
    // touches them again.
    traitement.wait();
    // Released, the record follows again.
    signaux::traiterParBlocs(m, x, 512, Reglages());
    EXPECT_NE(courbes(m).spectre, avant.spectre);
}

TEST(MoteurTraiter, unBlocDe3000EchantillonsFaitCinqOuSixTrames)
{
    // On silence the displayed peak-hold falls 0.28 dB per frame from -120:
    // it counts the frames.
    struct Cas
    {
        int avant;
        int trames;
        int position;
    };
    const Cas cas[] = {{0, 5, 440}, {71, 5, 511}, {72, 6, 0}, {100, 6, 28}, {511, 6, 439}};
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.avant);
        Moteur m;
        m.preparer(48000, 1);
        std::vector<std::vector<float>> silence{std::vector<float>(4000, 0.0f)};
        float* p = silence[0].data();
        // One full hop first, so that the display record exists.
        m.traiter(&p, 1, 512 + c.avant, Reglages());
        const float avant = courbes(m).spectre[10];
        m.traiter(&p, 1, 3000, Reglages());
        EXPECT_NEAR((avant - courbes(m).spectre[10]) / 0.28f, (float) c.trames, 1e-3f);
        EXPECT_EQ(sonde(m).flux().positionDansLePas(), c.position);
    }
}

TEST(MoteurTraiter, retraitBasculeDesLeBlocSuivant)
{
    const double frequence = 48000.0;
    const int bloc = 700; // not a multiple of the hop: the switch falls mid-hop
    const auto entree = stereoVivant(20 * bloc, frequence);

    // This engine never switches and provides the corrected signal for every block. Since the
    // other must match it again after each switch, the test also shows that listening to the
    // removed part leaves the analysis undisturbed.
    Moteur corrige;
    corrige.preparer(frequence, 2);
    auto reference = entree;
    signaux::traiterParBlocs(corrige, reference, bloc, Reglages());

    Moteur m;
    m.preparer(frequence, 2);
    auto sortie = entree;
    std::vector<float*> p(2);
    for (int b = 0; b < 20; ++b)
    {
        Reglages r;
        r.retrait = b % 2 == 1;
        for (size_t c = 0; c < 2; ++c)
            p[c] = sortie[c].data() + b * bloc;
        m.traiter(p.data(), 2, bloc, r);
    }
    const auto n = (size_t) m.latence();
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < sortie[c].size(); ++i)
        {
            const bool retrait = (i / bloc) % 2 == 1;
            const float sec = i >= n ? entree[c][i - n] : 0.0f;
            // The removed part is the delayed input minus the corrected output. The comparison is
            // exact, so the engine has to form the same float subtraction; before the latency has
            // passed, the delayed input is zero.
            const float attendu = retrait ? sec - reference[c][i] : reference[c][i];
            ASSERT_EQ(sortie[c][i], attendu) << "canal " << c << ", echantillon " << i;
        }
}

TEST(MoteurTraiter, canauxEnTropOuEnMoins)
{
    // Mono engine, stereo block: the second channel is not touched.
    {
        Moteur m;
        m.preparer(48000, 1);
        auto x = stereoDeBruit(5000);
        const auto droite = x[1];
        signaux::traiterParBlocs(m, x, 512, Reglages());
        EXPECT_EQ(x[1], droite);
    }
    // Stereo engine fed mono blocks for a while: the silent channel stays
    // bounded and comes back cleanly.
    {
        Moteur m;
        m.preparer(48000, 2);
        auto x = stereoDeBruit(48000);
        std::vector<float*> p{x[0].data(), x[1].data()};
        // Eight hops in stereo first, so that the second channel has signal in its frames and
        // delay line when it goes missing.
        m.traiter(p.data(), 2, 4096, Reglages());
        for (int i = 0; i < 60; ++i)
        {
            // The second pointer stays in the array, but the count of 1 tells the engine to ignore
            // it. Sixty blocks move the first channel on by 30720 samples.
            p[0] = x[0].data() + 4096 + i * 512;
            m.traiter(p.data(), 1, 512, Reglages());
        }
        std::vector<float> droite(8192, 0.0f);
        std::vector<float> gauche(8192, 0.0f);
        std::vector<float*> q{gauche.data(), droite.data()};
        // Silence goes in, so whatever comes out of the second channel is left over from before
        // its absence. The 8192 samples span four frames, long enough for those remains to leave.
        m.traiter(q.data(), 2, 8192, Reglages());
        for (float v : droite)
            ASSERT_LT(std::abs(v), 2.0f);
    }
}

TEST(MoteurTraiter, blocsVidesEtMoteurNonPrepare)
{
    float donnees[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    float* p = donnees;

    Moteur jamaisPrepare;
    jamaisPrepare.traiter(&p, 1, 4, Reglages());
    EXPECT_EQ(donnees[0], 0.1f);

    Moteur m;
    m.preparer(48000, 2);
    m.traiter(&p, 1, 3, Reglages());
    EXPECT_EQ(sonde(m).flux().positionDansLePas(), 3);
    m.traiter(&p, 1, 0, Reglages());
    m.traiter(&p, 1, -5, Reglages());
    m.traiter(nullptr, 2, 0, Reglages());
    EXPECT_EQ(sonde(m).flux().positionDansLePas(), 3);
    EXPECT_EQ(sonde(m).flux().indexLigne(), 3);
    // No channel at all: time still passes.
    m.traiter(nullptr, 0, 10, Reglages());
    EXPECT_EQ(sonde(m).flux().positionDansLePas(), 13);
    EXPECT_EQ(sonde(m).flux().indexLigne(), 13);
}

TEST(MoteurTraiter, signauxPathologiquesRestentFinis)
{
    const int n = 48000;
    struct Cas
    {
        const char* nom;
        std::vector<float> signal;
    };
    std::vector<Cas> cas;
    cas.push_back({"silence", std::vector<float>(n, 0.0f)});
    cas.push_back({"continu", std::vector<float>(n, 0.7f)});
    cas.push_back({"plein", std::vector<float>(n, 1.0f)});
    auto denormaux = signaux::bruitBlanc(n, 3, 1e-38f);
    cas.push_back({"denormaux", denormaux});
    // A loud passage that decays exponentially into the subnormal range.
    auto queue = signaux::bruitBlanc(n, 4, 0.8f);
    for (int i = 0; i < n; ++i)
        queue[(size_t) i] *= (float) std::exp(-i / 600.0);
    cas.push_back({"queue", queue});

    for (const bool instrument : {false, true})
        for (const auto& c : cas)
        {
            SCOPED_TRACE(std::string(c.nom) + (instrument ? " instrument" : " voix"));
            Moteur m;
            m.preparer(48000, 2);
            signaux::Canaux x{c.signal, c.signal};
            Reglages r;
            r.instrument = instrument;
            r.resonances = 100.0f;
            r.brillance = -100.0f;
            r.profondeur = 300.0f;
            signaux::traiterParBlocs(m, x, 1000, r);
            for (const auto& canal : x)
                for (float v : canal)
                    ASSERT_TRUE(std::isfinite(v));
            EXPECT_TRUE(std::isfinite(sonde(m).courbe().compensation()));
            EXPECT_LE(std::abs(sonde(m).courbe().compensation()), 3.0f);
            EXPECT_TRUE(std::isfinite(sonde(m).analyse().crete()));
            EXPECT_TRUE(std::isfinite(sonde(m).analyse().fondamentale()));
            for (size_t k = 0; k < sonde(m).analyse().moyenne().size(); ++k)
            {
                ASSERT_TRUE(std::isfinite(sonde(m).analyse().moyenne()[k]) && sonde(m).analyse().moyenne()[k] >= 0.0f);
                ASSERT_TRUE(std::isfinite(sonde(m).analyse().exces()[k]));
                ASSERT_TRUE(sonde(m).courbe().gainLisse()[k] >= -15.0f && sonde(m).courbe().gainLisse()[k] <= 6.0f);
                ASSERT_TRUE(std::isfinite(courbes(m).spectre[k]));
            }
        }
}

TEST(MoteurTraiter, rienNEstAlloueApresLaPremiereTrame)
{
    // Each frame size: 2048, 4096, 8192.
    for (const double frequence : {48000.0, 96000.0, 192000.0})
    {
        Moteur m;
        m.preparer(frequence, 2);
        auto x = stereoVivant((int) frequence, frequence);
        std::vector<float*> p{x[0].data(), x[1].data()};
        m.traiter(p.data(), 2, 600, Reglages()); // first frame sizes the display record

        size_t allocations = 0;
        int debut = 600;
        int i = 0;
        for (const int bloc : {1, 64, 511, 513, 4096, 3000, 777, 4096, 8192, 16384})
        {
            Reglages r;
            r.instrument = i % 2 == 1;
            r.retrait = i % 3 == 2;
            r.bas = 20.0f + 40.0f * (float) i; // moves the zone
            r.brillance = 10.0f * (float) i;
            for (size_t c = 0; c < 2; ++c)
                p[c] = x[c].data() + debut;
            {
                aides::CompteurAllocations compteur;
                m.traiter(p.data(), 2, bloc, r);
                allocations += compteur.nombre();
            }
            debut += bloc;
            ++i;
        }
        EXPECT_EQ(allocations, 0u) << frequence << " Hz";
        EXPECT_GT(sonde(m).analyse().fondamentale(), 0.0f) << frequence << " Hz";
    }
}

TEST(MoteurTraiter, courbesRepartentDuPlancherQuandLaTailleChange)
{
    // On silence the peak-hold sits 0.28 dB per frame below -120. After a
    // change of frame size the display record starts over from -120 for every
    // bin; at an unchanged size it keeps falling and is never reallocated.
    Moteur m;
    m.preparer(48000, 1);
    std::vector<float> silence(4096, 0.0f);
    float* p = silence.data();
    // Two hops give two frames, hence -120 - 2 x 0.28 = -120.56 in each of the 2048 / 2 + 1 = 1025
    // bins.
    m.traiter(&p, 1, 2 * 512, Reglages());
    ASSERT_EQ(courbes(m).spectre.size(), 1025u);
    for (float v : courbes(m).spectre)
        ASSERT_FLOAT_EQ(v, -120.56f);

    m.preparer(48000, 1);
    {
        aides::CompteurAllocations compteur;
        m.traiter(&p, 1, 512, Reglages());
        EXPECT_EQ(compteur.nombre(), 0u);
    }
    EXPECT_FLOAT_EQ(courbes(m).spectre[0], -120.84f); // same size: kept across preparer

    m.preparer(96000, 1);
    // One hop at 96 kHz is 1024 samples, so a single frame is counted. Bins carried over from the
    // smaller record would sit near -121.12 instead of -120.28.
    m.traiter(&p, 1, 1024, Reglages());
    ASSERT_EQ(courbes(m).spectre.size(), 2049u);
    ASSERT_EQ(courbes(m).correction.size(), 2049u);
    EXPECT_DOUBLE_EQ(courbes(m).hzParCase, 96000.0 / 4096.0);
    for (float v : courbes(m).spectre)
        ASSERT_FLOAT_EQ(v, -120.28f);
    for (float v : courbes(m).correction)
        ASSERT_EQ(v, 0.0f);
}

// A channel missing from the block that completes a hop keeps its frame,
// even when an earlier block of the same hop carried it.
TEST(MoteurTraiter, canalAbsentEnFinDeTrameGardeSaTrame)
{
    Moteur m;
    m.preparer(48000, 2);
    auto x = stereoVivant(8192, 48000.0);
    std::vector<float*> p{x[0].data(), x[1].data()};
    // The frame a channel's next analysis reads, in time order.
    const auto trame = [&m](int c) { return sonde(m).flux().trameEnOrdre(c); };
    m.traiter(p.data(), 2, 2048, Reglages());
    const auto gauche = trame(0), droite = trame(1);

    p = {x[0].data() + 2048, x[1].data() + 2048};
    m.traiter(p.data(), 2, 300, Reglages()); // part of the hop, both channels
    p[0] += 300;
    m.traiter(p.data(), 1, 212, Reglages()); // the rest, the first channel only
    EXPECT_EQ(trame(1), droite);
    EXPECT_NE(trame(0), gauche);
    const auto entree = stereoVivant(8192, 48000.0)[0]; // the first channel as fed, before processing
    const auto t = trame(0);
    EXPECT_TRUE(std::equal(entree.begin() + 2048, entree.begin() + 2560, t.end() - 512));
}

// Engines prepared on other threads, at rates never seen before, while one
// engine processes: each renders exactly what it renders alone. The threads
// start first, so that they plan and fill the window caches for the first
// time together.
TEST(MoteurTraiter, preparationsConcurrentesRendentCommeSeules)
{
    const double frequences[] = {22050.0, 32000.0, 88200.0, 176400.0, 61000.0};
    // Builds its own input and engine at each call, so concurrent renders share nothing here but
    // the read-only table of rates.
    const auto rendre = [](double frequence, double secondes = 0.5)
    {
        auto x = stereoVivant((int) (secondes * frequence), frequence);
        Moteur m;
        m.preparer(frequence, 2);
        signaux::traiterParBlocs(m, x, 300, Reglages());
        return x;
    };

    std::vector<std::future<std::vector<signaux::Canaux>>> preparations;
    for (int t = 0; t < 3; ++t)
        preparations.push_back(std::async(std::launch::async,
                                          [&]
                                          {
                                              std::vector<signaux::Canaux> r;
                                              for (int tour = 0; tour < 3; ++tour)
                                                  for (const double f : frequences)
                                                      r.push_back(rendre(f));
                                              return r;
                                          }));
    // Runs on this thread while the others prepare their engines; four seconds of signal instead
    // of half a second make an overlap likely.
    const auto longue = rendre(48000.0, 4.0);
    std::vector<std::vector<signaux::Canaux>> resultats;
    // Collecting the results waits for every thread, so the renders that follow run with no other
    // beside them and can serve as the reference.
    for (auto& p : preparations)
        resultats.push_back(p.get());

    std::vector<signaux::Canaux> seules;
    for (const double f : frequences)
        seules.push_back(rendre(f));
    EXPECT_EQ(longue, rendre(48000.0, 4.0));
    for (const auto& r : resultats)
    {
        // Each thread returns three rounds of five rates in order, so the remainder finds the
        // matching lone render: result 7 belongs to index 2, 88200 Hz.
        for (size_t i = 0; i < r.size(); ++i)
            EXPECT_EQ(r[i], seules[i % seules.size()]) << frequences[i % seules.size()] << " Hz";
    }
}
