#include "aides/Allocations.h"
#include "lv2/Banc.h"

#include <gtest/gtest.h>

// The host's audio thread: whatever its blocks and its port moves, the
// plug-in's run allocates nothing. The test program's allocator counts the
// plug-in's allocations too (the program exports it, and the plug-in's
// binary takes it from there).
namespace
{
using namespace banc;

class LV2TempsReel : public testing::TestWithParam<Variante>
{
};
} // namespace

TEST_P(LV2TempsReel, executerNAlloueRien)
{
    std::unique_ptr<Greffon> g;
    {
        aides::CompteurAllocations creation;
        g = std::make_unique<Greffon>(GetParam(), 48000.0, Fonctions{true, 256, false});
        ASSERT_GT(creation.nombre(), 0u) << "le compteur ne voit pas les allocations du plug-in";
    }
    const auto entree = voix(GetParam().canaux, 48000.0, 1.0);
    for (size_t c = 0; c < g->entrees.size(); ++c)
        std::copy(entree[c].begin(), entree[c].begin() + 1000, g->entrees[c].begin());
    lilv_instance_run(g->instance, 256);

    std::array<float*, sorvelin::nombreParametres> ports{};
    for (const auto& d : sorvelin::tableParametres())
        ports[(size_t) d.quoi] = &g->port(d.id);

    aides::CompteurAllocations compteur;
    for (int k = 0; k < 60; ++k)
    {
        // Every parameter moves, blocks longer and shorter than announced.
        for (const auto& d : sorvelin::tableParametres())
            *ports[(size_t) d.quoi] = d.debut + (d.fin - d.debut) * (float) ((k * 7 + (int) d.quoi) % 11) / 10.0f;
        g->actif = k % 9 == 0 ? 0.0f : 1.0f;
        lilv_instance_run(g->instance, k % 3 == 0 ? 1000u : (uint32_t) (1 + k * 13 % 300));
    }
    EXPECT_EQ(compteur.nombre(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Variantes, LV2TempsReel, testing::ValuesIn(variantes),
                         [](const auto& cas) { return nomDeCas(cas.param); });
