#include "engine/Moteur.h"

#include <gtest/gtest.h>

#include <cmath>

using sorvelin::Moteur;

TEST(MoteurPreparer, taillesSelonLaFrequence)
{
    struct Cas { double frequence; int canauxDemandes; int taille; int canaux; double frequenceRetenue; };
    const Cas cas[] = {
        { 44100, 2, 2048, 2, 44100 },   { 48000, 2, 2048, 2, 48000 },   { 56000, 1, 2048, 1, 56000 },
        { 56001, 2, 4096, 2, 56001 },   { 88200, 2, 4096, 2, 88200 },   { 96000, 2, 4096, 2, 96000 },
        { 112000, 2, 4096, 2, 112000 }, { 112001, 2, 8192, 2, 112001 }, { 176400, 2, 8192, 2, 176400 },
        { 192000, 2, 8192, 2, 192000 }, { 0, 2, 2048, 2, 48000 },       { -1, 2, 2048, 2, 48000 },
        { 48000, 6, 2048, 2, 48000 },   { 48000, 0, 2048, 1, 48000 },   { 48000, -3, 2048, 1, 48000 },
    };
    Moteur m;
    for (const auto& c : cas)
    {
        SCOPED_TRACE(std::to_string(c.frequence) + " Hz, " + std::to_string(c.canauxDemandes) + " canaux");
        m.preparer(c.frequence, c.canauxDemandes);
        const int n = c.taille;
        EXPECT_EQ(m.frequence, c.frequenceRetenue);
        EXPECT_EQ(m.taille, n);
        EXPECT_EQ(m.pas, n / 4);
        EXPECT_EQ(m.cases, n / 2 + 1);
        EXPECT_EQ(m.canaux, c.canaux);
        EXPECT_EQ(m.latence, n);
        ASSERT_NE(m.fft, nullptr);
        EXPECT_EQ(m.fft->taille(), n);
        EXPECT_EQ(m.fenetre.size(), (size_t) n);
        EXPECT_NEAR(m.normalisation, 0.5f, 1e-6f);

        for (auto* parCanal : { &m.trames, &m.sorties, &m.retards })
        {
            ASSERT_EQ(parCanal->size(), (size_t) c.canaux);
            for (const auto& v : *parCanal)
                EXPECT_EQ(v.size(), (size_t) n);
        }
        ASSERT_EQ(m.spectres.size(), (size_t) c.canaux);
        EXPECT_EQ(m.spectres[0].size(), (size_t) (2 * n));
        EXPECT_EQ(m.entrees[0].size(), (size_t) (n / 4));
        EXPECT_EQ(m.blocsSortie.back().size(), (size_t) (n / 4));

        for (auto* v : { &m.zone, &m.puissance, &m.spectreFin, &m.spectreTiers, &m.moyenne, &m.moyenneLarge,
                         &m.gain, &m.gainLisse, &m.poidsVoix, &m.poidsResonancesInstrument,
                         &m.poidsEquilibreInstrument, &m.moyenneFine, &m.masqueFondamental,
                         &m.masqueHarmoniques, &m.masqueHarmoniquesLisse, &m.exces, &m.excesLisse,
                         &m.masqueFondamentalLisse })
            EXPECT_EQ(v->size(), (size_t) m.cases);
        EXPECT_EQ(m.autocorrelation.size(), (size_t) (2 * n));
        EXPECT_EQ(m.autocorrelationFenetre.size(), (size_t) (n / 2 + 1));
        EXPECT_EQ(m.cumul.size(), (size_t) (m.cases + 1));
        for (auto* l : { &m.lissage24, &m.lissageTiers, &m.lissageLarge, &m.lissage12, &m.lissage6 })
            EXPECT_EQ(l->debut.size(), (size_t) m.cases);
    }
}

TEST(MoteurPreparer, fenetreEtConstantes44100)
{
    Moteur m;
    m.preparer(44100, 2);
    EXPECT_DOUBLE_EQ(m.frequence / m.taille, 21.533203125);
    EXPECT_FLOAT_EQ(m.fenetre[0], 0.0f);
    EXPECT_FLOAT_EQ(m.fenetre[1024], 1.0f);
    EXPECT_NEAR(m.fenetre[512], std::sqrt(0.5f), 1e-6f);

    // Analysis x synthesis window x normalisation, overlap-added at the hop,
    // sums to one at every sample.
    for (int i = 0; i < m.pas; ++i)
    {
        double s = 0.0;
        for (int k = 0; k < 4; ++k)
        {
            const float w = m.fenetre[(size_t) (i + k * m.pas)];
            s += (double) w * w * m.normalisation;
        }
        EXPECT_NEAR(s, 1.0, 1e-6) << i;
    }

    // Window autocorrelation at lag 0 is the window's energy, N / 2.
    EXPECT_NEAR(m.autocorrelationFenetre[0], 1024.0f, 1e-2f);
    EXPECT_LT(m.autocorrelationFenetre[1024], m.autocorrelationFenetre[0]);
}

TEST(MoteurPreparer, coefficientsEtPoids48000)
{
    Moteur m;
    m.preparer(48000, 2);
    EXPECT_NEAR(m.coefCompensation, 0.99468f, 1e-5f);
    EXPECT_EQ(m.coefMasques, m.coefCompensation);
    EXPECT_NEAR(m.coefMoyenne, 0.99645f, 1e-5f);
    EXPECT_EQ(m.coefExces, m.coefMoyenne);
    EXPECT_EQ(m.zoneBas, -1.0f);
    EXPECT_EQ(m.zoneHaut, -1.0f);
    for (float z : m.zone)
        ASSERT_EQ(z, 1.0f);

    // Bin spacing 23.4375 Hz: look the weights up at chosen frequencies.
    const double hz = m.frequence / m.taille;
    const auto caseA = [&](double f) { return (size_t) std::lround(f / hz); };
    struct Cas { double f; float voix, resonances, equilibre; };
    const Cas cas[] = {
        { 0, 0, 0, 0 },
        { 93.75, 0, 0, 0.5625f },          // 4 bins: ramp of the instrument balance
        { 187.5, 0.48214286f, 0.875f, 1 }, // 8 bins
        { 1000.78125, 1, 1, 1 },
        { 11250, 0.75f, 1, 1 },
        { 14062.5, 0.45f, 0.8968750f, 0.8968750f },
        { 24000, 0.45f, 0.6f, 0.6f },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.f);
        const auto k = caseA(c.f);
        EXPECT_NEAR(m.poidsVoix[k], c.voix, 1e-5f);
        EXPECT_NEAR(m.poidsResonancesInstrument[k], c.resonances, 1e-5f);
        EXPECT_NEAR(m.poidsEquilibreInstrument[k], c.equilibre, 1e-5f);
    }
}

TEST(MoteurPreparer, unSecondAppelRepartDeZero)
{
    Moteur m;
    m.preparer(48000, 2);
    m.crete = -12.0f;
    m.moyennePrete = true;
    m.compensation = 3.0f;
    m.fondamentale = 220.0f;
    m.position = 17;
    m.moyenne.assign(m.moyenne.size(), 5.0f);
    m.retards[0].assign(m.retards[0].size(), 1.0f);
    m.courbes.correctionMaximale = -4.0f;

    m.preparer(48000, 2);
    EXPECT_EQ(m.crete, -300.0f);
    EXPECT_FALSE(m.moyennePrete);
    EXPECT_EQ(m.compensation, 0.0f);
    EXPECT_EQ(m.fondamentale, 0.0f);
    EXPECT_EQ(m.position, 0);
    EXPECT_EQ(m.indexRetard, 0);
    for (float v : m.moyenne)
        ASSERT_EQ(v, 0.0f);
    for (float v : m.retards[0])
        ASSERT_EQ(v, 0.0f);
    // The display record survives a new preparation.
    EXPECT_EQ(m.courbes.correctionMaximale, -4.0f);
}

TEST(Lissage, bandesEnOctaves)
{
    const double hz = 48000.0 / 2048.0;
    const int n = 1025;
    Moteur::Lissage l;
    l.preparer(n, hz, 1.0 / 3.0);
    const double r = std::pow(2.0, 1.0 / 3.0);
    // Bin 0 counts as 1 Hz: it averages bins 0 to ceil(r / hz).
    EXPECT_EQ(l.debut[0], 0);
    EXPECT_EQ(l.fin[0], (int) std::ceil(r / hz));
    // At 1 kHz: a third of an octave either side.
    const int k = 43;
    EXPECT_EQ(l.debut[(size_t) k], (int) std::floor(k * hz / r / hz));
    EXPECT_EQ(l.fin[(size_t) k], (int) std::ceil(k * hz * r / hz));
    // The top bin's band is clamped to the last bin.
    EXPECT_EQ(l.fin[(size_t) n - 1], n - 1);
    for (int i = 0; i < n; ++i)
    {
        ASSERT_LE(0, l.debut[(size_t) i]);
        ASSERT_LE(l.debut[(size_t) i], l.fin[(size_t) i]);
        ASSERT_LE(l.fin[(size_t) i], n - 1);
    }
}

TEST(Lissage, moyenneDesBandes)
{
    Moteur::Lissage l;
    l.preparer(5, 100.0, 1.0);
    // Bands: bin 0 -> 0..1 (1 Hz), bin 1 -> 0..2, bin 2 -> 1..4, bin 3 -> 1..4, bin 4 -> 2..4.
    const std::vector<float> entree { 1, 2, 3, 4, 5 };
    std::vector<float> sortie(5);
    std::vector<double> cumul(6);
    l.appliquer(entree, sortie, cumul);
    const float attendu[] = { 1.5f, 2.0f, 3.5f, 3.5f, 4.0f };
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(sortie[(size_t) i], attendu[i]) << i;

    // A constant passes unchanged.
    std::vector<float> constante(5, 7.0f);
    l.appliquer(constante, sortie, cumul);
    for (float v : sortie)
        EXPECT_FLOAT_EQ(v, 7.0f);
}
