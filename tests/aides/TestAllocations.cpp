/*
 * Checks that a counter ignores a vector allocated before it exists and counts two heap
 * allocations made after.
 */
#include "aides/Allocations.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(CompteurAllocations, compteSeulementPendantSaVie)
{
    std::vector<int> avant(10);
    aides::CompteurAllocations compteur;
    EXPECT_EQ(compteur.nombre(), 0u);
    auto p = std::make_unique<int>(3);
    std::vector<float> v(100);
    EXPECT_EQ(compteur.nombre(), 2u);
}
