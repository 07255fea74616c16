#include "aides/Signaux.h"
#include "engine/Courbe.h"
#include "engine/Flux.h"
#include "engine/Publication.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using sorvelin::Courbe;
using sorvelin::Flux;
using sorvelin::Publication;
using sorvelin::Reglages;
using sorvelin::Termes;

namespace
{
// A frame's terms, each the same value over every bin: nothing to cut, no
// balance, unit power, until a case sets them otherwise.
struct TermesFixes
{
    explicit TermesFixes(size_t cases)
        : equilibre(cases, 0.0f), ecart(cases, -std::numeric_limits<float>::infinity()), masque(cases, 0.0f),
          puissance(cases, 1.0f)
    {
    }
    Termes termes() const
    {
        Termes t;
        t.equilibre = equilibre.data();
        t.ecart = ecart.data();
        t.masque = masque.data();
        t.puissance = puissance.data();
        return t;
    }
    std::vector<float> equilibre, ecart, masque, puissance;
};

Reglages sansReglage()
{
    Reglages r = signaux::neutres();
    r.profondeur = 100.0f;
    return r;
}
} // namespace

// A narrow peak's cut, from the curve's terms alone: its margin and slope
// grow with the amount, the cut stops at 18 dB times the amount, the
// fundamental's mask spares 80 % of it and the depth scales it within
// -15 dB. Only the peak's bin is cut.
TEST(EtageCourbe, coupeDUnPicSelonSonEcartEtSonMasque)
{
    struct Cas
    {
        float ecart, masque, resonances, profondeur, attendu;
    };
    const Cas cas[] = {
        {6.0f, 0.0f, 100.0f, 100.0f, -9.0f}, // (6 - 1) x 1.8
        {6.0f, 1.0f, 100.0f, 100.0f, -1.8f}, // the mask keeps a fifth
        {6.0f, 0.0f, 100.0f, 300.0f, -15.0f},
        {20.0f, 0.0f, 100.0f, 100.0f, -15.0f}, // 18 dB at most, then the curve's own floor
        {20.0f, 0.0f, 100.0f, 50.0f, -9.0f},
        {6.0f, 0.0f, 50.0f, 100.0f, -4.5f}, // (6 - 2.25) x 1.2
        {20.0f, 0.0f, 50.0f, 100.0f, -9.0f},
        {2.0f, 0.0f, 50.0f, 100.0f, 0.0f}, // within the margin
        {6.0f, 0.0f, 0.0f, 100.0f, 0.0f},
    };
    Courbe courbe;
    courbe.preparer(48000.0, 11);
    const size_t k = 43; // 1 kHz, where the voice weight is 1
    for (const auto& c : cas)
    {
        SCOPED_TRACE(std::to_string(c.ecart) + " dB, masque " + std::to_string(c.masque) + ", " +
                     std::to_string(c.resonances) + " %, profondeur " + std::to_string(c.profondeur));
        TermesFixes t(1025);
        t.ecart[k] = c.ecart;
        t.masque[k] = c.masque;
        Reglages r = sansReglage();
        r.resonances = c.resonances;
        r.profondeur = c.profondeur;
        courbe.calculer(t.termes(), r);
        EXPECT_NEAR(courbe.gain()[k], c.attendu, 1e-5f);
        for (size_t i = 0; i < courbe.gain().size(); ++i)
            if (i != k)
                ASSERT_EQ(courbe.gain()[i], 0.0f) << i;
        EXPECT_NEAR(courbe.coupeMaximale(), *std::min_element(courbe.gainLisse().begin(), courbe.gainLisse().end()),
                    0.0f);
    }
}

// A curve that takes 2 dB from the whole zone: the compensation gives it
// back, a one-pole step of 2 s per frame towards it, and the factors are
// the curve's amplitude times the compensation's, twice per bin. Inactive,
// the engine aims at no compensation at all.
TEST(EtageCourbe, compensationRendCeQueLaCourbePrend)
{
    Courbe courbe;
    courbe.preparer(48000.0, 11);
    TermesFixes t(1025);
    std::fill(t.equilibre.begin(), t.equilibre.end(), -2.0f);
    Reglages r = sansReglage();
    r.bas = 200.0f;
    r.haut = 8000.0f;
    courbe.calculer(t.termes(), r);
    // The zone's power over its power through the curve, in dB: a little
    // under 2 in all, the skirts being cut less.
    double avant = 0.0, apres = 0.0;
    for (size_t k = 0; k < 1025; ++k)
    {
        avant += courbe.zone()[k];
        apres += courbe.zone()[k] * std::pow(10.0, courbe.gainLisse()[k] / 10.0);
    }
    const float premier = courbe.compensation() / (1.0f - courbe.coefCompensation());
    EXPECT_NEAR(premier, 10.0 * std::log10(avant / apres), 1e-3);
    EXPECT_GT(premier, 1.8f);
    EXPECT_LT(premier, 2.0f);
    for (int trame = 0; trame < 2000; ++trame)
        courbe.calculer(t.termes(), r);
    EXPECT_NEAR(courbe.compensation(), premier, 1e-3f);

    const float* f = courbe.facteurs();
    const size_t k = 43; // 1 kHz, inside the zone
    EXPECT_EQ(courbe.zone()[k], 1.0f);
    EXPECT_NEAR(courbe.gainLisse()[k], -2.0f, 1e-5f);
    EXPECT_NEAR(f[2 * k], std::pow(10.0f, (courbe.gainLisse()[k] + courbe.compensation()) / 20.0f), 1e-6f);
    EXPECT_EQ(courbe.zone()[0], 0.0f); // outside: neither curve nor compensation
    EXPECT_EQ(f[0], 1.0f);
    for (size_t i = 0; i < 1025; ++i)
        ASSERT_EQ(f[2 * i], f[2 * i + 1]) << i;

    r.actif = false;
    const float pleine = courbe.compensation();
    courbe.calculer(t.termes(), r);
    EXPECT_FLOAT_EQ(courbe.compensation(), courbe.coefCompensation() * pleine);
}

// The streaming alone: the frame step runs once per completed hop, whatever
// the blocks; resynthesised with one factor, the output is the input that
// much louder, exactly one frame late; what is removed is then the rest.
TEST(EtageFlux, unFacteurParCaseRetardeDUneTrame)
{
    for (const bool retrait : {false, true})
    {
        SCOPED_TRACE(retrait);
        Flux flux;
        flux.preparer(11, 2);
        const int n = flux.taille();
        const std::vector<float> facteurs(2 * (size_t) flux.cases(), 0.5f);
        const int total = 5 * n + 123;
        signaux::Canaux entree{signaux::bruitBlanc(total, 3), signaux::bruitBlanc(total, 4)};
        auto x = entree;
        int trames = 0;
        for (int debut = 0, bloc = 1; debut < total; debut += bloc, bloc = bloc * 7 % 1000 + 1)
        {
            bloc = std::min(bloc, total - debut);
            float* p[2] = {x[0].data() + debut, x[1].data() + debut};
            flux.traiter(p, 2, bloc, retrait,
                         [&]
                         {
                             flux.transformer();
                             flux.resynthetiser(facteurs.data());
                             ++trames;
                         });
        }
        EXPECT_EQ(trames, total / flux.pas());
        for (size_t c = 0; c < 2; ++c)
            for (int i = n; i < total; ++i)
                ASSERT_NEAR(x[c][(size_t) i], 0.5f * entree[c][(size_t) (i - n)], 1e-6f) << c << " " << i;
    }
}

// The display record alone: the peak-hold falls 0.28 dB a frame and rises
// to the frame's levels, the curve and its deepest cut are replaced; a new
// preparation keeps it all unless the bin count changes.
TEST(EtagePublication, cretesEtCourbeParTrame)
{
    Publication p;
    p.preparer(4);
    sorvelin::CourbesAffichees c;
    p.copier(c);
    EXPECT_EQ(c.spectre, std::vector<float>(4, -120.0f));
    EXPECT_EQ(c.correction, std::vector<float>(4, 0.0f));

    const float niveaux[] = {-100.0f, -120.1f, -130.0f, -20.0f};
    const std::vector<float> correction{0.0f, -3.0f, 1.0f, -0.5f};
    p.publier(23.4375, -3.0f, niveaux, correction);
    p.copier(c);
    EXPECT_EQ(c.spectre, (std::vector<float>{-100.0f, -120.1f, -120.28f, -20.0f}));
    EXPECT_EQ(c.correction, correction);
    EXPECT_EQ(c.correctionMaximale, -3.0f);
    EXPECT_EQ(c.hzParCase, 23.4375);

    p.preparer(4);
    sorvelin::CourbesAffichees garde;
    p.copier(garde);
    EXPECT_EQ(garde.spectre, c.spectre);
    EXPECT_EQ(garde.correction, c.correction);
    p.preparer(6);
    p.copier(c);
    EXPECT_EQ(c.spectre, std::vector<float>(6, -120.0f));
    EXPECT_EQ(c.correction, std::vector<float>(6, 0.0f));
}
