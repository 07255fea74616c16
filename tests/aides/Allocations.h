#pragma once

#include <cstddef>

namespace aides
{

// Counts the heap allocations made by the current thread while an instance
// is alive, so a test can prove that a real-time path allocates nothing:
//
//   aides::CompteurAllocations compteur;
//   moteur.traiter(...);
//   EXPECT_EQ(compteur.nombre(), 0u);
class CompteurAllocations
{
  public:
    CompteurAllocations();
    ~CompteurAllocations();

    std::size_t nombre() const;

    CompteurAllocations(const CompteurAllocations&) = delete;
    CompteurAllocations& operator=(const CompteurAllocations&) = delete;

  private:
    std::size_t depart;
    bool actifAvant;
};

} // namespace aides
