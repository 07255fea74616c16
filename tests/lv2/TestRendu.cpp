#include "lv2/Banc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using namespace banc;

double niveau(const Canaux& c)
{
    double e = 0.0;
    size_t n = 0;
    for (const auto& canal : c)
        for (const float x : canal)
        {
            e += (double) x * x;
            ++n;
        }
    return n > 0 ? 10.0 * std::log10(e / (double) n + 1e-30) : -300.0;
}

class LV2Rendu : public testing::TestWithParam<Variante>
{
};
} // namespace

// Through its ports, each plug-in renders what the renderer renders with the
// same settings, the latency kept: every parameter reaches the audio path
// from its port, at the rates where the engine's sizes change.
TEST_P(LV2Rendu, commeLeRenduHorsLigne)
{
#ifndef SORVELIN_RENDU
    GTEST_SKIP() << "sorvelin-rendu n'est pas construit";
#endif
    struct Cas
    {
        const char* nom;
        double frequence;
        Valeurs valeurs;
    };
    // resonances equilibre brillance retrait mode profondeur bas haut
    const Cas cas[] = {
        {"voix à 44,1 kHz", 44100, {73, 41, -12, 0, 0, 150, 180, 12000}},
        {"instrument à 96 kHz", 96000, {35, 80, 25, 0, 1, 60, 90, 9000}},
        {"retrait à 44,1 kHz", 44100, {80, 60, 0, 1, 1, 200, 20, 20000}},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        const auto entree = voix(GetParam().canaux, c.frequence);
        Greffon g(GetParam(), c.frequence);
        g.controles = c.valeurs;
        g.entree = entree;
        g.jouerTout(512);

        const auto reference = rendreParLOutil(entree, c.frequence, c.valeurs, 512);
        ASSERT_TRUE(reference.has_value());
        EXPECT_GT(niveau(*reference), -60.0);
        EXPECT_LT(ecartDb(g.sortie, *reference), -100.0);
    }
}

// Whatever the host announces and gives, the blocks it runs do not change the
// output: longer than announced, with no announcement or no feature at all,
// or in place (the output in the input's buffer, as most hosts do).
TEST_P(LV2Rendu, blocsEtFonctionsDeLHote)
{
    const Valeurs reglages{80, 60, 20, 0, 1, 120, 100, 16000};
    const auto entree = voix(GetParam().canaux, 44100.0);
    Greffon normal(GetParam(), 44100.0);
    normal.controles = reglages;
    normal.entree = entree;
    normal.jouerTout(512);

    struct Cas
    {
        const char* nom;
        Fonctions fonctions;
        uint32_t bloc;
    };
    const Cas cas[] = {
        {"blocs de 3000 pour 256 annoncés", {true, 256, false}, 3000},
        {"sans options", {true, 0, false}, 512},
        {"sans aucune fonction", {false, 0, false}, 512},
        {"en place", {true, 512, true}, 512},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        Greffon g(GetParam(), 44100.0, c.fonctions);
        g.controles = reglages;
        g.entree = entree;
        g.jouerTout(c.bloc);
        EXPECT_LT(ecartDb(g.sortie, normal.sortie), -100.0);
    }
}

// A host may leave audio ports unconnected (the connection is theirs to make):
// the plug-in then runs without touching them, its connected outputs silent,
// and plays again once everything is connected.
TEST_P(LV2Rendu, portsAudioNonConnectes)
{
    const auto canaux = (size_t) GetParam().canaux;
    struct Cas
    {
        const char* nom;
        std::vector<size_t> entrees, sorties; // the channels left unconnected
    };
    std::vector<size_t> tous;
    for (size_t c = 0; c < canaux; ++c)
        tous.push_back(c);
    const Cas cas[] = {
        {"aucun", tous, tous},
        {"sans entrées", tous, {}},
        {"sans sorties", {}, tous},
        {"sans la dernière entrée", {canaux - 1}, {}},
        {"sans la première sortie", {}, {0}},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        Greffon g(GetParam(), 44100.0);
        g.port("resonances") = 90;
        g.entree = voix(GetParam().canaux, 44100.0, 1.0);
        for (const auto k : c.entrees)
            lilv_instance_connect_port(g.instance, g.portsEntree[k], nullptr);
        for (const auto k : c.sorties)
            lilv_instance_connect_port(g.instance, g.portsSortie[k], nullptr);
        const auto connectee = [&](size_t k)
        { return std::find(c.sorties.begin(), c.sorties.end(), k) == c.sorties.end(); };

        for (int b = 0; b < 12; ++b)
        {
            for (auto& t : g.sorties)
                std::fill(t.begin(), t.end(), 1.0f);
            g.jouer(512);
            for (size_t k = 0; k < canaux; ++k)
            {
                if (connectee(k))
                {
                    ASSERT_TRUE(std::all_of(g.sorties[k].begin(), g.sorties[k].begin() + 512,
                                            [](float x) { return x == 0.0f; }))
                        << "bloc " << b << ", sortie " << k;
                }
            }
        }
        EXPECT_EQ(g.latence, 2048.0f);

        for (size_t k = 0; k < canaux; ++k)
        {
            lilv_instance_connect_port(g.instance, g.portsEntree[k], g.entrees[k].data());
            lilv_instance_connect_port(g.instance, g.portsSortie[k], g.sorties[k].data());
        }
        const size_t reprise = g.position;
        g.jouerTout(512);
        for (const auto& canal : g.sortie)
        {
            const std::vector<float> suite(canal.begin() + (long) (reprise + 2048), canal.end());
            EXPECT_TRUE(std::all_of(suite.begin(), suite.end(), [](float x) { return std::isfinite(x); }));
            EXPECT_GT(niveau({suite}), -60.0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Variantes, LV2Rendu, testing::ValuesIn(variantes),
                         [](const auto& cas) { return nomDeCas(cas.param); });
