#include "aides/Signaux.h"
#include "aides/SondeMoteur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using sorvelin::Moteur;
using sorvelin::Reglages;

namespace
{
std::unique_ptr<Moteur> apres(const std::vector<float>& signal, double frequence, const Reglages& r)
{
    auto m = std::make_unique<Moteur>();
    m->preparer(frequence, 1);
    signaux::Canaux x{signal};
    signaux::traiterParBlocs(*m, x, 512, r);
    return m;
}

size_t caseDe(const Moteur& m, double hz)
{
    return (size_t) std::lround(hz * m.latence() / m.frequence());
}

double hzDe(const Moteur& m, size_t k)
{
    return (double) k * m.frequence() / m.latence();
}
} // namespace

TEST(MoteurAnalyse, brillanceInclineAutourDeUnKilohertz)
{
    Reglages r = signaux::neutres();
    r.brillance = 100.0f;
    const auto m = apres(signaux::bruitBlanc(4096, 5), 48000.0, r);
    for (size_t k = 0; k < (size_t) sonde(*m).flux().cases(); ++k)
    {
        const double f = hzDe(*m, k);
        if (f >= 25.0 && f <= 100.0)
        {
            EXPECT_FLOAT_EQ(sonde(*m).courbe().gain()[k], -3.0f) << f;
        }
        if (f >= 10000.0 && f <= 20000.0)
        {
            EXPECT_FLOAT_EQ(sonde(*m).courbe().gain()[k], 3.0f) << f;
        }
    }
    EXPECT_NEAR(sonde(*m).courbe().gain()[caseDe(*m, 1000.0)], 0.0f, 0.02f); // nearest bin: 1007.8 Hz
    EXPECT_NEAR(sonde(*m).courbe().gain()[caseDe(*m, 3162.3)], 1.5f, 0.02f); // half way in log-frequency

    // Darkening mirrors it; the tilt lives inside the zone only.
    r.brillance = -100.0f;
    r.bas = 500.0f;
    r.haut = 5000.0f;
    const auto z = apres(signaux::bruitBlanc(4096, 5), 48000.0, r);
    EXPECT_FLOAT_EQ(sonde(*z).courbe().gain()[caseDe(*z, 3000.0)],
                    (float) -(std::log2(3000.0 / 1000.0) / 3.32 * 3.0) * sonde(*z).courbe().zone()[caseDe(*z, 3000.0)]);
    EXPECT_EQ(sonde(*z).courbe().zone()[caseDe(*z, 3000.0)], 1.0f);
    for (size_t k = 0; k < (size_t) sonde(*z).flux().cases(); ++k)
    {
        const double f = hzDe(*z, k);
        if (f <= 500.0 / 1.26 || f >= 5000.0 * 1.26)
        {
            ASSERT_EQ(sonde(*z).courbe().gain()[k], 0.0f) << f;
        }
    }
    EXPECT_GT(sonde(*z).courbe().gain()[caseDe(*z, 450.0)], 0.0f); // skirt below the low edge
    EXPECT_LT(sonde(*z).courbe().gain()[caseDe(*z, 450.0)], 3.0f * sonde(*z).courbe().zone()[caseDe(*z, 500.0)]);
}

TEST(MoteurAnalyse, profondeurBorneeAMoins15EtPlus6)
{
    // A strong narrow resonance, every amount at its maximum, depth 300 %.
    const double frequence = 48000.0;
    const auto signal = signaux::resonance(signaux::bruitBlanc(48000, 11), 3000.0, 24.0, 30.0, frequence);
    Reglages r;
    r.resonances = 100.0f;
    r.equilibre = 100.0f;
    r.brillance = 100.0f;
    r.profondeur = 300.0f;
    for (const bool instrument : {false, true})
    {
        SCOPED_TRACE(instrument);
        r.instrument = instrument;
        const auto m = apres(signal, frequence, r);
        const auto [bas, haut] =
            std::minmax_element(sonde(*m).courbe().gain().begin(), sonde(*m).courbe().gain().end());
        EXPECT_EQ(*bas, -15.0f);
        EXPECT_EQ(*haut, 6.0f);
        EXPECT_GE(courbes(*m).correctionMaximale, -15.0f);
        EXPECT_LT(courbes(*m).correctionMaximale, -10.0f);
        EXPECT_NEAR(sonde(*m).courbe().gain()[caseDe(*m, 3000.0)], -15.0f, 1e-4f);
        for (float g : sonde(*m).courbe().gainLisse())
            ASSERT_TRUE(g >= -15.0f && g <= 6.0f);
    }
}

TEST(MoteurAnalyse, bordsDeLaZone)
{
    // At 8 kHz the bins are 3.9 Hz apart, fine enough to see the edge rules.
    struct Cas
    {
        float bas, haut;
        double hz;
        float attendu;
    };
    const Cas cas[] = {
        {5.0f, 20000.0f, 7.8125, 0.0f}, // 5 Hz acts as 10 Hz: 7.8 Hz is below 10 / 2^(1/3)
        {5.0f, 20000.0f, 11.71875, 1.0f},     {10.0f, 20000.0f, 7.8125, 0.0f},
        {1000.0f, 1100.0f, 1257.8125, 1.0f},                                        // high edge raised to 1.26 x 1000
        {1000.0f, 1100.0f, 1589.84375, 0.0f},                                       // beyond 1260 x 2^(1/3)
        {1000.0f, 1100.0f, 792.96875, 0.0f},  {3900.0f, 4000.0f, 3652.34375, 1.0f}, // low edge limited to 0.45 x 8000
        {3900.0f, 4000.0f, 2855.46875, 0.0f},                                       // below 3600 / 2^(1/3)
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(std::to_string(c.bas) + " - " + std::to_string(c.haut) + " @ " + std::to_string(c.hz));
        Reglages r;
        r.bas = c.bas;
        r.haut = c.haut;
        const auto m = apres(std::vector<float>(1024, 0.0f), 8000.0, r);
        EXPECT_EQ(sonde(*m).courbe().zoneBas(), c.bas);
        EXPECT_EQ(sonde(*m).courbe().zoneHaut(), c.haut);
        EXPECT_NEAR(sonde(*m).courbe().zone()[caseDe(*m, c.hz)], c.attendu, 1e-6f);
    }

    // The skirt is a raised cosine over a third of an octave.
    Reglages r;
    r.bas = 1000.0f;
    r.haut = 2000.0f;
    const auto m = apres(std::vector<float>(1024, 0.0f), 8000.0, r);
    const double r3 = std::pow(2.0, 1.0 / 3.0);
    const double milieu = (1000.0 + 1000.0 / r3) / 2.0;
    const size_t k = caseDe(*m, milieu);
    const double x = (hzDe(*m, k) - 1000.0 / r3) / (1000.0 - 1000.0 / r3);
    EXPECT_NEAR(sonde(*m).courbe().zone()[k], 0.5 - 0.5 * std::cos(juce::MathConstants<double>::pi * x), 1e-6);
    EXPECT_NEAR(sonde(*m).courbe().zone()[k], 0.5f, 0.05f);
}

TEST(MoteurAnalyse, hauteur)
{
    struct Cas
    {
        const char* nom;
        std::vector<float> signal;
        float hz;
        float tolerance = 0.01f;
    };
    const double frequence = 48000.0;
    const int n = 8192;
    const Cas cas[] = {
        {"scie 220 Hz", signaux::dentDeScie(n, 220.0, frequence), 220.0f},
        {"sinus 1500 Hz", signaux::sinus(n, 1500.0, frequence), 750.0f}, // period below the shortest lag
        {"sinus 50 Hz", signaux::sinus(n, 50.0, frequence), 0.0f},       // period beyond the longest lag
        {"bruit blanc", signaux::bruitBlanc(n, 9), 0.0f},
        {"silence", std::vector<float>((size_t) n, 0.0f), 0.0f},
        // A period of 100.5 samples: whole lags alone would be 0.5 % off
        // (480 or 475.2 Hz), the parabola through the peak finds it.
        {"scie 477,6 Hz", signaux::dentDeScie(n, frequence / 100.5, frequence), (float) (frequence / 100.5), 0.001f},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        const auto m = apres(c.signal, frequence, Reglages());
        if (c.hz == 0.0f)
            EXPECT_EQ(sonde(*m).analyse().fondamentale(), 0.0f);
        else
            EXPECT_NEAR(sonde(*m).analyse().fondamentale(), c.hz, c.tolerance * c.hz);
    }
}

TEST(MoteurAnalyse, masquesHarmoniques)
{
    const double frequence = 48000.0;
    const auto scie = signaux::dentDeScie(8192, 220.0, frequence);
    for (const bool instrument : {false, true})
    {
        SCOPED_TRACE(instrument ? "instrument" : "voix");
        Reglages r;
        r.instrument = instrument;
        const auto m = apres(scie, frequence, r);
        const double f0 = sonde(*m).analyse().fondamentale();
        ASSERT_NEAR(f0, 220.0, 2.0);
        const int marquees = instrument ? 12 : 1;
        const int protegees = instrument ? 3 : 1;
        for (int h = 1; h <= 13; ++h)
        {
            SCOPED_TRACE(h);
            const size_t k = caseDe(*m, h * f0);
            EXPECT_EQ(sonde(*m).analyse().masqueHarmoniques()[k] > 0.9f, h <= marquees);
            EXPECT_EQ(sonde(*m).analyse().masqueFondamental()[k] > 0.9f, h <= protegees);
            if (h > marquees)
            {
                EXPECT_EQ(sonde(*m).analyse().masqueHarmoniques()[k], 0.0f);
            }
            if (h > protegees)
            {
                EXPECT_EQ(sonde(*m).analyse().masqueFondamental()[k], 0.0f);
            }
        }
        // Between two harmonics the bumps have ended.
        EXPECT_EQ(sonde(*m).analyse().masqueHarmoniques()[caseDe(*m, 1.5 * f0)], 0.0f);
        // The smoothed masks follow slowly (2 s time constant).
        const size_t k = caseDe(*m, f0);
        EXPECT_GT(sonde(*m).analyse().masqueFondamentalLisse()[k], 0.0f);
        EXPECT_LT(sonde(*m).analyse().masqueFondamentalLisse()[k], 0.2f);
    }
}

// Each frame's masks hold that frame's bumps only: when the pitch moves, the
// last frame's bumps are gone; when it stops, nothing is left. The smoothed
// masks follow both pitches over time, beyond the first one's bumps too.
TEST(MoteurAnalyse, masquesDeLaTrameSeulement)
{
    const double frequence = 48000.0;
    Reglages r;
    r.instrument = true;
    Moteur m;
    m.preparer(frequence, 1);
    signaux::Canaux x{signaux::dentDeScie(8192, 220.0, frequence)};
    signaux::traiterParBlocs(m, x, 512, r);
    ASSERT_NEAR(sonde(m).analyse().fondamentale(), 220.0f, 2.0f);

    EXPECT_GT(sonde(m).analyse().masqueHarmoniquesLisse()[caseDe(m, 220.0)], 0.0f);
    EXPECT_EQ(sonde(m).analyse().masqueHarmoniquesLisse()[caseDe(m, 3300.0)], 0.0f);

    x = {signaux::dentDeScie(8192, 330.0, frequence)};
    signaux::traiterParBlocs(m, x, 512, r);
    ASSERT_NEAR(sonde(m).analyse().fondamentale(), 330.0f, 3.0f);
    EXPECT_GT(sonde(m).analyse().masqueHarmoniquesLisse()[caseDe(m, 220.0)], 0.0f);
    EXPECT_GT(sonde(m).analyse().masqueHarmoniquesLisse()[caseDe(m, 3300.0)], 0.0f);
    EXPECT_GT(sonde(m).analyse().masqueFondamentalLisse()[caseDe(m, 990.0)], 0.0f);
    // 220, 1100 and 1540 Hz are no harmonic of 330 Hz.
    for (const double hz : {220.0, 1100.0, 1540.0})
    {
        EXPECT_EQ(sonde(m).analyse().masqueHarmoniques()[caseDe(m, hz)], 0.0f) << hz;
        EXPECT_EQ(sonde(m).analyse().masqueFondamental()[caseDe(m, hz)], 0.0f) << hz;
    }
    EXPECT_GT(sonde(m).analyse().masqueHarmoniques()[caseDe(m, 3300.0)], 0.9f);

    x = {std::vector<float>(8192, 0.0f)};
    signaux::traiterParBlocs(m, x, 512, r);
    ASSERT_EQ(sonde(m).analyse().fondamentale(), 0.0f);
    for (size_t k = 0; k < sonde(m).analyse().masqueHarmoniques().size(); ++k)
    {
        ASSERT_EQ(sonde(m).analyse().masqueHarmoniques()[k], 0.0f) << k;
        ASSERT_EQ(sonde(m).analyse().masqueFondamental()[k], 0.0f) << k;
    }
}

TEST(MoteurAnalyse, moyenneLongTermeAmorceeParLaPremiereTrameActive)
{
    Moteur m;
    m.preparer(48000, 1);
    signaux::Canaux x{std::vector<float>(2048, 0.0f)};
    signaux::traiterParBlocs(m, x, 512, Reglages());
    EXPECT_FALSE(sonde(m).analyse().moyennePrete()); // silence is never active
    for (float v : sonde(m).analyse().moyenne())
        ASSERT_EQ(v, 0.0f);

    // One hop of noise: the first active frame copies the fine spectrum.
    signaux::Canaux bruit{signaux::bruitBlanc(512, 3)};
    signaux::traiterParBlocs(m, bruit, 512, Reglages());
    ASSERT_TRUE(sonde(m).analyse().moyennePrete());
    EXPECT_EQ(sonde(m).analyse().moyenne(), sonde(m).analyse().spectreFin());

    // The next frames average.
    signaux::Canaux suite{signaux::bruitBlanc(512, 4)};
    signaux::traiterParBlocs(m, suite, 512, Reglages());
    EXPECT_NE(sonde(m).analyse().moyenne(), sonde(m).analyse().spectreFin());

    // Silence then freezes every long-term statistic, once the last noisy
    // frame has gone by.
    signaux::Canaux longue{signaux::bruitBlanc(24000, 5)};
    longue[0].resize(24000 + 2048, 0.0f);
    signaux::traiterParBlocs(m, longue, 512, Reglages());
    const auto moyenne = sonde(m).analyse().moyenne();
    const auto exces = sonde(m).analyse().exces();
    const auto masque = sonde(m).analyse().masqueHarmoniquesLisse();
    signaux::Canaux fin{std::vector<float>(8192, 0.0f)};
    signaux::traiterParBlocs(m, fin, 512, Reglages());
    EXPECT_EQ(sonde(m).analyse().moyenne(), moyenne);
    EXPECT_EQ(sonde(m).analyse().exces(), exces);
    EXPECT_EQ(sonde(m).analyse().masqueHarmoniquesLisse(), masque);
}

TEST(MoteurAnalyse, resonanceDansLeBruitCoupeeASaFrequenceSeulement)
{
    // White noise with a narrow +9 dB resonance at 2 kHz, default settings.
    const double frequence = 48000.0;
    const double hz = 2000.0;
    const int n = 5 * 48000;
    const auto entree = signaux::resonance(signaux::bruitBlanc(n, 21), hz, 9.0, 20.0, frequence);

    Moteur m;
    m.preparer(frequence, 1);
    signaux::Canaux sortie{entree};
    signaux::traiterParBlocs(m, sortie, 512, Reglages());

    // Compare the aligned input and output once the statistics have settled.
    std::vector<float> sec(entree.begin(), entree.end() - m.latence());
    std::vector<float> corrige(sortie[0].begin() + m.latence(), sortie[0].end());
    const int debut = 2 * 48000;
    const auto avant = signaux::spectreMoyen(sec, debut);
    const auto apres = signaux::spectreMoyen(corrige, debut);
    const auto ecart = [&](double f)
    { return signaux::niveauAutour(apres, f, frequence) - signaux::niveauAutour(avant, f, frequence); };
    const double tiers = std::pow(2.0, 1.0 / 3.0);
    EXPECT_LT(ecart(hz), -3.0);
    EXPECT_LT(std::abs(ecart(hz * tiers)), 1.0);
    EXPECT_LT(std::abs(ecart(hz / tiers)), 1.0);
    EXPECT_LT(courbes(m).correctionMaximale, -3.0f);
    EXPECT_LT(sonde(m).courbe().gainLisse()[caseDe(m, hz)], -3.0f);
}

TEST(MoteurAnalyse, equilibreBorneSesLeveesEtSesCoupes)
{
    // A broad +20 dB hump and a broad -30 dB hole in noise: balance alone.
    const double frequence = 48000.0;
    auto signal = signaux::bruitBlanc(48000, 31);
    signal = signaux::resonance(signal, 3000.0, 20.0, 1.5, frequence);
    signal = signaux::resonance(signal, 700.0, -30.0, 1.5, frequence);
    signal = signaux::resonance(signal, 9000.0, -30.0, 1.5, frequence);
    Reglages r = signaux::neutres();
    r.equilibre = 100.0f;
    for (const bool instrument : {false, true})
    {
        SCOPED_TRACE(instrument ? "instrument" : "voix");
        r.instrument = instrument;
        const auto m = apres(signal, frequence, r);
        const auto& poids =
            instrument ? sonde(*m).analyse().poids().equilibreInstrument : sonde(*m).analyse().poids().voix;
        float levee = 0.0f, coupe = 0.0f;
        for (size_t k = 0; k < (size_t) sonde(*m).flux().cases(); ++k)
        {
            const double f = hzDe(*m, k);
            const float limite = f < (instrument ? 100.0 : 200.0) ? 0.0f : (instrument || f > 6000.0 ? 2.0f : 4.0f);
            ASSERT_LE(sonde(*m).courbe().gain()[k], limite * poids[k] * sonde(*m).courbe().zone()[k] + 1e-6f) << f;
            ASSERT_GE(sonde(*m).courbe().gain()[k], -8.0f) << f;
            levee = std::max(levee, sonde(*m).courbe().gain()[k]);
            coupe = std::min(coupe, sonde(*m).courbe().gain()[k]);
        }
        // Both limits are reached, so the bounds above were really tested.
        EXPECT_NEAR(levee, instrument ? 2.0f : 4.0f, 1e-4f);
        EXPECT_NEAR(coupe, -8.0f, 1e-4f);
    }
}

TEST(MoteurAnalyse, compensationRendLeNiveauDansLaZoneSeulement)
{
    // Darkening inside a 2-8 kHz zone takes 0.9 to 2.7 dB there; the level
    // compensation, weighted by the zone, gives that power back inside it and
    // leaves the rest of the spectrum alone.
    const double frequence = 48000.0;
    const int n = 8 * 48000;
    const auto entree = signaux::bruitBlanc(n, 41);
    Reglages r = signaux::neutres();
    r.brillance = -100.0f;
    r.bas = 2000.0f;
    r.haut = 8000.0f;

    Moteur m;
    m.preparer(frequence, 1);
    signaux::Canaux sortie{entree};
    signaux::traiterParBlocs(m, sortie, 512, r);
    EXPECT_GT(sonde(m).courbe().compensation(), 1.0f);
    EXPECT_LT(sonde(m).courbe().compensation(), 3.0f);

    std::vector<float> sec(entree.begin(), entree.end() - m.latence());
    std::vector<float> corrige(sortie[0].begin() + m.latence(), sortie[0].end());
    const int debut = 5 * 48000; // the 2-second smoothing has settled
    const auto avant = signaux::spectreMoyen(sec, debut);
    const auto apres = signaux::spectreMoyen(corrige, debut);
    const auto bande = [&](const std::vector<double>& db, double de, double a)
    {
        double p = 0.0;
        for (size_t k = 0; k < db.size(); ++k)
        {
            const double f = (double) k * frequence / 8192.0;
            if (f >= de && f <= a)
                p += std::pow(10.0, db[k] / 10.0);
        }
        return 10.0 * std::log10(p);
    };
    const auto ecart = [&](double de, double a) { return bande(apres, de, a) - bande(avant, de, a); };
    EXPECT_NEAR(ecart(2000.0, 8000.0), 0.0, 0.3); // power restored inside the zone
    EXPECT_GT(ecart(2000.0, 2500.0), 0.3);        // while the tilt still shapes it
    EXPECT_LT(ecart(6000.0, 8000.0), -0.3);
    EXPECT_NEAR(ecart(200.0, 1200.0), 0.0, 0.15); // untouched outside
    EXPECT_NEAR(ecart(13000.0, 20000.0), 0.0, 0.15);
}

TEST(MoteurAnalyse, echantillonAberrantNeFigePasLesStatistiques)
{
    // One corrupt sample in the middle of noise: the output recovers within
    // two frames and the long-term statistics keep following the signal.
    struct Cas
    {
        const char* nom;
        float valeur;
    };
    const Cas cas[] = {
        {"1e30", 1e30f}, // finite, but its frame power overflows
        {"infini", std::numeric_limits<float>::infinity()},
        {"NaN", std::numeric_limits<float>::quiet_NaN()},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        Moteur m;
        m.preparer(48000, 1);
        const int glitch = 48000;
        signaux::Canaux x{signaux::bruitBlanc(2 * 48000, 43)};
        x[0][(size_t) glitch] = c.valeur;
        signaux::traiterParBlocs(m, x, 512, Reglages());
        const auto moyenne = sonde(m).analyse().moyenne();
        signaux::Canaux suite{signaux::bruitBlanc(48000, 44, 0.5f)};
        signaux::traiterParBlocs(m, suite, 512, Reglages());

        EXPECT_TRUE(std::isfinite(sonde(m).analyse().crete()));
        EXPECT_LT(sonde(m).analyse().crete(), 100.0f);
        EXPECT_NE(sonde(m).analyse().moyenne(), moyenne); // still averaging after the glitch
        for (size_t k = 0; k < sonde(m).analyse().moyenne().size(); ++k)
            ASSERT_TRUE(std::isfinite(sonde(m).analyse().moyenne()[k]) &&
                        std::isfinite(sonde(m).courbe().gainLisse()[k]))
                << k;
        EXPECT_TRUE(std::isfinite(sonde(m).courbe().compensation()));
        for (size_t i = (size_t) (glitch + 2 * sonde(m).flux().taille()); i < x[0].size(); ++i)
            ASSERT_TRUE(std::isfinite(x[0][i])) << i;
        for (float v : suite[0])
            ASSERT_TRUE(std::isfinite(v));
    }
}

// The long-term average's smoothings are taken when the balance reads them,
// the excess's when instrument mode does. Over a sequence that
// turns the balance off and on, changes mode, pauses (inactive frames, the
// statistics left as they are) and prepares again, every frame that reads
// them finds them equal, bit for bit, to the current statistics smoothed
// afresh.
TEST(MoteurAnalyse, lissagesAJourQuandLaCourbeLesLit)
{
    constexpr double f = 48000.0;
    struct Etape
    {
        float equilibre;
        bool instrument, silence, preparer;
    };
    const Etape etapes[] = {
        {0.0f, false, false, false}, {50.0f, false, false, false}, {50.0f, true, false, false},
        {0.0f, true, false, false},  {50.0f, true, true, false},   {50.0f, false, false, false},
        {50.0f, true, false, true},
    };
    const auto voix = signaux::voixSynthetique(12 * 4096, f);
    // A statistic smoothed afresh, from its own prefix sums.
    const auto lisseAFrais = [](const std::vector<float>& valeurs, const sorvelin::Lissage& lissage)
    {
        std::vector<double> cumul(valeurs.size() + 1);
        sorvelin::Lissage::cumuler(valeurs, cumul);
        std::vector<float> lisse(valeurs.size());
        lissage.moyenner(cumul, lisse);
        return lisse;
    };
    Moteur m;
    m.preparer(f, 1);
    int position = 0, etape = 0;
    for (const auto& e : etapes)
    {
        if (e.preparer)
            m.preparer(f, 1);
        Reglages r;
        r.equilibre = e.equilibre;
        r.instrument = e.instrument;
        for (int trame = 0; trame < 16; ++trame, position += m.latence() / 4)
        {
            // One hop per block: each block completes one frame.
            std::vector<float> bloc((size_t) m.latence() / 4, 0.0f);
            if (!e.silence)
                std::copy_n(voix.begin() + position % (int) (voix.size() - bloc.size()), bloc.size(), bloc.begin());
            float* p = bloc.data();
            m.traiter(&p, 1, (int) bloc.size(), r);
            // Instrument mode also reads the excess's smoothing.
            if (e.instrument)
            {
                ASSERT_EQ(lisseAFrais(sonde(m).analyse().exces(), sonde(m).analyse().lissageTiers()),
                          sonde(m).analyse().excesLisse())
                    << "etape " << etape << ", trame " << trame;
            }
            if (e.equilibre <= 0.0f || !sonde(m).analyse().moyennePrete())
                continue;
            ASSERT_EQ(lisseAFrais(sonde(m).analyse().moyenne(), sonde(m).analyse().lissageLarge()),
                      sonde(m).analyse().moyenneLarge())
                << "etape " << etape << ", trame " << trame;
            if (!e.instrument)
                continue;
            ASSERT_EQ(lisseAFrais(sonde(m).analyse().moyenne(), sonde(m).analyse().lissageFin()),
                      sonde(m).analyse().moyenneFine())
                << "etape " << etape << ", trame " << trame;
        }
        ++etape;
    }
}
