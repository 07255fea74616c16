#include "lv2/Banc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace banc;

constexpr uint32_t bloc = 512;

class LV2Controles : public testing::TestWithParam<Variante>
{
};
} // namespace

// "retrait" automated from one block to the next: the block that brings the
// switch is already the removed part (with the instance that stays
// corrected, it sums to the delayed input), and the block that brings it
// back is the corrected signal again.
TEST_P(LV2Controles, interrupteurAuBlocQuiLeChange)
{
    const auto entree = voix(GetParam().canaux, 44100.0, 2.0);
    Greffon automatise(GetParam(), 44100.0), temoin(GetParam(), 44100.0);
    for (auto* g : {&automatise, &temoin})
    {
        g->port("resonances") = 90;
        g->entree = entree;
    }
    constexpr int bascule = 20, retour = 26, blocs = 40;
    for (int k = 0; k < blocs; ++k)
    {
        SCOPED_TRACE(k);
        if (k == bascule)
            automatise.port("retrait") = 1.0f;
        if (k == retour)
            automatise.port("retrait") = 0.0f;
        automatise.jouer(bloc);
        temoin.jouer(bloc);

        const size_t debut = (size_t) k * bloc, fin = debut + bloc;
        const auto retard = (size_t) temoin.latence;
        ASSERT_EQ(retard, 2048u);
        if (k >= bascule && k < retour)
        {
            float ecart = 0.0f, retire = 0.0f;
            for (size_t c = 0; c < entree.size(); ++c)
                for (size_t i = debut; i < fin; ++i)
                {
                    ecart = std::max(ecart,
                                     std::abs(automatise.sortie[c][i] + temoin.sortie[c][i] - entree[c][i - retard]));
                    retire = std::max(retire, std::abs(automatise.sortie[c][i]));
                }
            EXPECT_LT(ecart, 1e-5f);
            EXPECT_GT(retire, 1e-3f); // something is removed: the sum says something
        }
        else
        {
            EXPECT_EQ(ecartMax(automatise.sortie, temoin.sortie, debut, fin), 0.0f);
        }
    }
}

// A port value that is not a number leaves the parameter as it is; one out of
// its range, or between its steps, counts as the nearest legal value: the
// audio path takes that value in the block, and the parameter becomes it.
TEST_P(LV2Controles, valeursHorsPlageOuPasUnNombre)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float infini = std::numeric_limits<float>::infinity();
    struct Cas
    {
        const char* id;
        float avant, envoye, attendu;
    };
    const Cas cas[] = {
        {"resonances", 30, nan, 30},
        {"mode", 1, nan, 1},
        {"retrait", 0, nan, 0},
        {"resonances", 30, 250, 100},
        {"resonances", 30, infini, 100},
        {"brillance", 0, -400, -100},
        {"profondeur", 100, 0, 25},
        {"bas", 200, 1, 20},
        {"bas", 200, -infini, 20},
        {"haut", 5000, 1e6f, 20000},
        {"mode", 0, 7, 1},
        {"haut", 20000, 12345, 12350},
    };
    // Moved on both instances with the value under test: once the parameters
    // hold it, a NaN sent in the same block has had its chance to change
    // something.
    const char* const temoin = "equilibre";
    const auto entree = voix(GetParam().canaux, 44100.0, 1.5);
    for (const auto& c : cas)
    {
        SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.envoye));
        Greffon envoye(GetParam(), 44100.0), attendu(GetParam(), 44100.0);
        for (auto* g : {&envoye, &attendu})
        {
            g->port(c.id) = c.avant;
            g->entree = entree;
        }
        for (int k = 0; k < 30; ++k)
        {
            if (k == 8)
            {
                envoye.port(c.id) = c.envoye;
                attendu.port(c.id) = c.attendu;
                envoye.port(temoin) = attendu.port(temoin) = 45;
            }
            envoye.jouer(bloc);
            attendu.jouer(bloc);
        }
        EXPECT_EQ(ecartMax(envoye.sortie, attendu.sortie, 0, entree[0].size()), 0.0f);

        const auto indice = (size_t) sorvelin::trouverParametre(c.id)->quoi;
        const auto indiceTemoin = (size_t) sorvelin::trouverParametre(temoin)->quoi;
        std::optional<EtatLu> lu;
        EXPECT_TRUE(attendre(
            [&]
            {
                lu = lireEtat(envoye.texteEtat());
                return lu && lu->valeurs[indiceTemoin] == 45.0f && lu->valeurs[indice] == c.attendu;
            }))
            << (lu ? lu->valeurs[indice] : nan);
    }
}

// The host's bypass (lv2:enabled): the input comes out as it went in, with
// the same delay, once the frames that straddle the switch are out (a frame
// is twice the delay); switched on again, the correction comes back. A value
// that is not a number keeps the correction.
TEST_P(LV2Controles, contournementParLHote)
{
    const auto entree = voix(GetParam().canaux, 44100.0, 2.0);
    Greffon coupe(GetParam(), 44100.0), nan(GetParam(), 44100.0), temoin(GetParam(), 44100.0);
    for (auto* g : {&coupe, &nan, &temoin})
    {
        g->port("resonances") = 90;
        g->entree = entree;
    }
    nan.actif = std::numeric_limits<float>::quiet_NaN();
    const auto bloc = [](int k, const Canaux& c)
    {
        Canaux extrait;
        for (const auto& canal : c)
            extrait.emplace_back(canal.begin() + k * 512, canal.begin() + (k + 1) * 512);
        return extrait;
    };
    constexpr int coupure = 20, reprise = 80, blocs = 160;
    for (int k = 0; k < blocs; ++k)
    {
        SCOPED_TRACE(k);
        if (k == coupure)
            coupe.actif = 0.0f;
        if (k == reprise)
            coupe.actif = 1.0f;
        for (auto* g : {&coupe, &nan, &temoin})
            g->jouer(512);
        ASSERT_EQ(coupe.latence, 2048.0f);
        const auto retard = (int) coupe.latence;
        if (k * 512 < 2 * retard)
            continue;

        Canaux retardee;
        for (const auto& canal : entree)
            retardee.emplace_back(canal.begin() + k * 512 - retard, canal.begin() + (k + 1) * 512 - retard);
        const double ecart = ecartDb(bloc(k, coupe.sortie), retardee);
        if (k * 512 >= coupure * 512 + 2 * retard && k < reprise)
        {
            EXPECT_LT(ecart, -100.0);
        }
        else if (k * 512 >= reprise * 512 + 2 * retard || k < coupure)
        {
            EXPECT_GT(ecart, -40.0);
        }
    }
    EXPECT_EQ(ecartDb(nan.sortie, temoin.sortie), -std::numeric_limits<double>::infinity());
}

INSTANTIATE_TEST_SUITE_P(Variantes, LV2Controles, testing::ValuesIn(variantes),
                         [](const auto& cas) { return nomDeCas(cas.param); });
