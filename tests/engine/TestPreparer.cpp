#include "aides/Signaux.h"
#include "aides/SondeMoteur.h"
#include "engine/Trame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using sorvelin::Moteur;
using sorvelin::Reglages;

// At every rate and channel count: the latency is one frame, and neutral
// settings give back the input delayed by exactly that, on the channels
// prepared; a channel beyond them is left as it was.
TEST(MoteurPreparer, reconstructionParfaiteATouteFrequence)
{
    struct Cas
    {
        double frequence;
        int canauxDemandes;
        int taille;
        int canaux;
        double frequenceRetenue;
    };
    const Cas cas[] = {
        {44100, 2, 2048, 2, 44100},   {48000, 2, 2048, 2, 48000},   {56000, 1, 2048, 1, 56000},
        {56001, 2, 4096, 2, 56001},   {88200, 2, 4096, 2, 88200},   {96000, 2, 4096, 2, 96000},
        {112000, 2, 4096, 2, 112000}, {112001, 2, 8192, 2, 112001}, {176400, 2, 8192, 2, 176400},
        {192000, 2, 8192, 2, 192000}, {0, 2, 2048, 2, 48000},       {-1, 2, 2048, 2, 48000},
        {48000, 6, 2048, 2, 48000},   {48000, 0, 2048, 1, 48000},   {48000, -3, 2048, 1, 48000},
    };
    Moteur m;
    EXPECT_EQ(m.latence(), 0);
    for (const auto& c : cas)
    {
        SCOPED_TRACE(std::to_string(c.frequence) + " Hz, " + std::to_string(c.canauxDemandes) + " canaux");
        m.preparer(c.frequence, c.canauxDemandes);
        EXPECT_EQ(m.latence(), c.taille);
        EXPECT_EQ(m.frequence(), c.frequenceRetenue);

        const int n = 3 * c.taille + 777;
        signaux::Canaux entree{signaux::bruitBlanc(n, 3), signaux::bruitBlanc(n, 4)};
        auto sortie = entree;
        signaux::traiterParBlocs(m, sortie, 500, signaux::neutres());
        for (size_t ch = 0; ch < 2; ++ch)
        {
            const bool traite = (int) ch < c.canaux;
            for (int i = 0; i < n; ++i)
            {
                const float attendu = !traite        ? entree[ch][(size_t) i]
                                      : i < c.taille ? 0.0f
                                                     : entree[ch][(size_t) (i - c.taille)];
                ASSERT_NEAR(sortie[ch][(size_t) i], attendu, 1e-5f) << ch << " " << i;
            }
        }
    }
}

TEST(MoteurPreparer, fenetreEtConstantes44100)
{
    Moteur m;
    m.preparer(44100, 2);
    EXPECT_DOUBLE_EQ(m.frequence() / sonde(m).flux().taille(), 21.533203125);
    EXPECT_FLOAT_EQ(sonde(m).flux().fenetre()[0], 0.0f);
    EXPECT_FLOAT_EQ(sonde(m).flux().fenetre()[1024], 1.0f);
    EXPECT_NEAR(sonde(m).flux().fenetre()[512], std::sqrt(0.5f), 1e-6f);

    // Analysis x synthesis window x normalisation, overlap-added at the hop,
    // sums to one at every sample.
    for (int i = 0; i < sonde(m).flux().pas(); ++i)
    {
        double s = 0.0;
        for (int k = 0; k < 4; ++k)
        {
            const float w = sonde(m).flux().fenetre()[(size_t) (i + k * sonde(m).flux().pas())];
            s += (double) w * w * sonde(m).flux().normalisation();
        }
        EXPECT_NEAR(s, 1.0, 1e-6) << i;
    }

    // Window autocorrelation at lag 0 is the window's energy, N / 2.
    EXPECT_NEAR(sonde(m).analyse().autocorrelationFenetre()[0], 1024.0f, 1e-2f);
    EXPECT_LT(sonde(m).analyse().autocorrelationFenetre()[1024], sonde(m).analyse().autocorrelationFenetre()[0]);
}

TEST(MoteurPreparer, coefficientsEtPoids48000)
{
    Moteur m;
    m.preparer(48000, 2);
    EXPECT_NEAR(sonde(m).courbe().coefCompensation(), 0.99468f, 1e-5f);
    EXPECT_EQ(sonde(m).analyse().coefMasques(), sonde(m).courbe().coefCompensation());
    EXPECT_NEAR(sonde(m).analyse().coefMoyenne(), 0.99645f, 1e-5f);
    EXPECT_EQ(sonde(m).analyse().coefExces(), sonde(m).analyse().coefMoyenne());
    EXPECT_EQ(sonde(m).courbe().zoneBas(), -1.0f);
    EXPECT_EQ(sonde(m).courbe().zoneHaut(), -1.0f);
    for (float z : sonde(m).courbe().zone())
        ASSERT_EQ(z, 1.0f);

    // Bin spacing 23.4375 Hz: look the weights up at chosen frequencies.
    const double hz = m.frequence() / sonde(m).flux().taille();
    const auto caseA = [&](double f) { return (size_t) std::lround(f / hz); };
    struct Cas
    {
        double f;
        float voix, resonances, equilibre;
    };
    const Cas cas[] = {
        {0, 0, 0, 0},
        {93.75, 0, 0, 0.5625f},          // 4 bins: ramp of the instrument balance
        {187.5, 0.48214286f, 0.875f, 1}, // 8 bins
        {1000.78125, 1, 1, 1},
        {11250, 0.75f, 1, 1},
        {14062.5, 0.45f, 0.8968750f, 0.8968750f},
        {24000, 0.45f, 0.6f, 0.6f},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.f);
        const auto k = caseA(c.f);
        EXPECT_NEAR(sonde(m).analyse().poids().voix[k], c.voix, 1e-5f);
        EXPECT_NEAR(sonde(m).analyse().poids().resonancesInstrument[k], c.resonances, 1e-5f);
        EXPECT_NEAR(sonde(m).analyse().poids().equilibreInstrument[k], c.equilibre, 1e-5f);
    }
}

// A new preparation starts every stage over: whatever the engine went
// through before (another rate or channel count, other settings, a hop left
// half collected, a corrupt sample), it then renders bit for bit what a
// fresh engine renders, curve and deepest cut included. The display record
// alone carries over, as long as the bin count stays.
TEST(MoteurPreparer, unMoteurReprepareRendCommeUnNeuf)
{
    struct Cas
    {
        const char* nom;
        double frequence;
        int canaux;
        int echantillons;
        bool instrument, retrait, aberrant;
        float bas, haut;
    };
    const Cas cas[] = {
        {"meme preparation", 48000.0, 2, 48000 + 301, false, false, false, 20.0f, 20000.0f},
        {"instrument, zone, retrait", 48000.0, 2, 3 * 48000 + 77, true, true, false, 300.0f, 5000.0f},
        {"mono a 44,1 kHz", 44100.0, 1, 44100 + 5, true, false, false, 20.0f, 20000.0f},
        {"96 kHz", 96000.0, 2, 96000 + 1000, false, false, false, 100.0f, 12000.0f},
        {"echantillon aberrant", 48000.0, 2, 48000 + 123, false, false, true, 20.0f, 20000.0f},
    };
    constexpr double frequence = 48000.0;
    const int n = 2 * 48000 + 333;
    const signaux::Canaux entree{signaux::voixSynthetique(n, frequence), signaux::bruitBlanc(n, 7, 0.3f)};
    Reglages r;
    r.resonances = 80.0f;
    r.equilibre = 60.0f;
    r.brillance = 20.0f;
    r.instrument = true;

    Moteur neuf;
    neuf.preparer(frequence, 2);
    auto attendu = entree;
    signaux::traiterParBlocs(neuf, attendu, 300, r);

    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        Moteur m;
        m.preparer(c.frequence, c.canaux);
        signaux::Canaux passe{signaux::voixSynthetique(c.echantillons, c.frequence),
                              signaux::bruitBlanc(c.echantillons, 9)};
        if (c.aberrant)
            passe[0][(size_t) c.echantillons / 2] = std::numeric_limits<float>::quiet_NaN();
        Reglages avant;
        avant.instrument = c.instrument;
        avant.retrait = c.retrait;
        avant.bas = c.bas;
        avant.haut = c.haut;
        signaux::traiterParBlocs(m, passe, 517, avant);
        const auto affiche = courbes(m);

        m.preparer(frequence, 2);
        const auto garde = courbes(m);
        if (affiche.spectre.size() == garde.spectre.size())
        {
            EXPECT_EQ(garde.spectre, affiche.spectre);
            EXPECT_EQ(garde.correction, affiche.correction);
            EXPECT_EQ(garde.correctionMaximale, affiche.correctionMaximale);
        }
        else
        {
            EXPECT_EQ(garde.spectre, std::vector<float>(garde.spectre.size(), -120.0f));
            EXPECT_EQ(garde.correction, std::vector<float>(garde.correction.size(), 0.0f));
        }

        auto sortie = entree;
        signaux::traiterParBlocs(m, sortie, 300, r);
        ASSERT_EQ(sortie, attendu);
        EXPECT_EQ(courbes(m).correction, courbes(neuf).correction);
        EXPECT_EQ(courbes(m).correctionMaximale, courbes(neuf).correctionMaximale);
    }
}

TEST(Lissage, bandesEnOctaves)
{
    const double hz = 48000.0 / 2048.0;
    const int n = 1025;
    sorvelin::Lissage l;
    l.preparer(n, hz, 1.0 / 3.0);
    const double r = std::pow(2.0, 1.0 / 3.0);
    // Bin 0 counts as 1 Hz: it averages bins 0 to ceil(r / hz).
    EXPECT_EQ(l.debut(0), 0);
    EXPECT_EQ(l.fin(0), (int) std::ceil(r / hz));
    // At 1 kHz: a third of an octave either side.
    const int k = 43;
    EXPECT_EQ(l.debut((size_t) k), (int) std::floor(k * hz / r / hz));
    EXPECT_EQ(l.fin((size_t) k), (int) std::ceil(k * hz * r / hz));
    // The top bin's band is clamped to the last bin.
    EXPECT_EQ(l.fin((size_t) n - 1), n - 1);
    for (int i = 0; i < n; ++i)
    {
        ASSERT_LE(0, l.debut((size_t) i));
        ASSERT_LE(l.debut((size_t) i), l.fin((size_t) i));
        ASSERT_LE(l.fin((size_t) i), n - 1);
    }
}

TEST(Lissage, moyenneDesBandes)
{
    sorvelin::Lissage l;
    l.preparer(5, 100.0, 1.0);
    // Bands: bin 0 -> 0..1 (1 Hz), bin 1 -> 0..2, bin 2 -> 1..4, bin 3 -> 1..4, bin 4 -> 2..4.
    const std::vector<float> entree{1, 2, 3, 4, 5};
    std::vector<float> sortie(5);
    std::vector<double> cumul(6);
    l.appliquer(entree, sortie, cumul);
    const float attendu[] = {1.5f, 2.0f, 3.5f, 3.5f, 4.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(sortie[(size_t) i], attendu[i]) << i;

    // A constant passes unchanged.
    std::vector<float> constante(5, 7.0f);
    l.appliquer(constante, sortie, cumul);
    for (float v : sortie)
        EXPECT_FLOAT_EQ(v, 7.0f);
}

// However the means are read (in runs of whole vectors, eight at a time by
// permutation or gather where the processor has AVX-512, or one at a time),
// they give the bits of the plain formula for every width the engine uses,
// at the three frame sizes, from padded prefix sums and from unpadded ones;
// the padding holds NaNs, which a wrong permutation would let through.
TEST(Lissage, moyennesEgalesALaFormule)
{
    std::mt19937 g(11);
    std::uniform_real_distribution<float> u(0.0f, 1e6f);
    for (const double frequence : {44100.0, 96000.0, 192000.0})
    {
        const int n = (1 << sorvelin::ordreTrame(frequence)) / 2 + 1;
        std::vector<float> entree((size_t) n);
        for (auto& v : entree)
            v = u(g);
        for (const double demi : {1.0 / 24.0, 1.0 / 12.0, 1.0 / 6.0, 1.0 / 3.0, 1.5})
        {
            sorvelin::Lissage l;
            l.preparer(n, frequence / (2 * (n - 1)), demi);
            std::vector<double> cumul((size_t) n + 1),
                cumulLarge((size_t) n + 1 + sorvelin::Lissage::marge, std::numeric_limits<double>::quiet_NaN());
            sorvelin::Lissage::cumuler(entree, cumul);
            sorvelin::Lissage::cumuler(entree, cumulLarge);
            std::vector<float> attendu((size_t) n), sansMarge((size_t) n), avecMarge((size_t) n);
            for (size_t i = 0; i < (size_t) n; ++i)
            {
                const auto d = (size_t) l.debut(i), f = (size_t) l.fin(i);
                attendu[i] = (float) ((cumul[f + 1] - cumul[d]) * (1.0 / (double) (f - d + 1)));
            }
            l.moyenner(cumul, sansMarge);
            l.moyenner(cumulLarge, avecMarge);
            for (int i = 0; i < n; ++i)
            {
                ASSERT_EQ(attendu[(size_t) i], sansMarge[(size_t) i]) << frequence << " Hz, " << demi << ", case " << i;
                ASSERT_EQ(attendu[(size_t) i], avecMarge[(size_t) i]) << frequence << " Hz, " << demi << ", case " << i;
            }
        }
    }
}
