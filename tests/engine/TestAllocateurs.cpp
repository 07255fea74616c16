#include "engine/Allocateurs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
bool alignSur(const void* p, std::uintptr_t octets)
{
    return reinterpret_cast<std::uintptr_t>(p) % octets == 0;
}
} // namespace

TEST(Allocateurs, tableauxAlignesSur64Octets)
{
    for (const std::size_t n : {1u, 3u, 1025u, 2050u, 8194u})
    {
        sorvelin::TableauAligne t(n, 1.0f);
        EXPECT_TRUE(alignSur(t.data(), 64)) << n;
        t.resize(3 * n + 5);
        EXPECT_TRUE(alignSur(t.data(), 64)) << n;
    }
}

// A recording grows from nothing to tens of megabytes and may be shrunk
// again: each array must go back to the allocator it came from (the
// sanitizer pass of the tests checks the pairs), the large ones start on a
// 2 MiB boundary, and nothing written is lost across the reallocations.
TEST(Allocateurs, grandsTableauxCroissentEtRetrecissentSansRienPerdre)
{
    using Lignes = std::vector<float, sorvelin::AllocateurGrand<float>>;
    constexpr std::size_t grand = sorvelin::AllocateurGrand<float>::grandePage / sizeof(float);
    Lignes v;
    for (std::size_t i = 0; i < 3 * grand + 17; ++i)
        v.push_back((float) (i % 1000003));
    EXPECT_TRUE(alignSur(v.data(), sorvelin::AllocateurGrand<float>::grandePage));
    for (std::size_t i = 0; i < v.size(); i += 4097)
        ASSERT_EQ(v[i], (float) (i % 1000003)) << i;

    v.resize(100);
    v.shrink_to_fit(); // back under the threshold: an ordinary array again
    EXPECT_EQ(v.back(), 99.0f);
    v.reserve(grand); // exactly at the threshold
    EXPECT_TRUE(alignSur(v.data(), sorvelin::AllocateurGrand<float>::grandePage));
    EXPECT_EQ(v[50], 50.0f);
}
