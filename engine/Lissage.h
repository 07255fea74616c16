#pragma once

#include <cstddef>
#include <vector>

namespace sorvelin
{

// Mean over a band of bins whose half-width is fixed in octaves, computed
// from prefix sums so its cost does not depend on the width.
class Lissage
{
  public:
    void preparer(int n, double hzParCase, double demiLargeur);
    void appliquer(const std::vector<float>& entree, std::vector<float>& sortie, std::vector<double>& cumul) const;

    // `appliquer` in its two halves, for several widths over one input:
    // the prefix sums of the input (n + 1 values), then the means. Sums
    // sized `marge` entries beyond n + 1 let the means read them by
    // whole vectors.
    static constexpr size_t marge = 16;
    static void cumuler(const std::vector<float>& entree, std::vector<double>& cumul);
    // Same results with or without the margin; with it, eight at a time
    // where the processor allows.
    void moyenner(const std::vector<double>& cumul, std::vector<float>& sortie) const;

    // The band averaged into output bin i: bins `debut(i)` to `fin(i)`,
    // both ascending with i.
    int debut(size_t i) const { return debuts[i]; }
    int fin(size_t i) const { return fins[i]; }
    size_t taille() const { return debuts.size(); }

  private:
    std::vector<int> debuts;
    std::vector<int> fins;
    std::vector<double> inverseLargeur; // 1 / (fin - debut + 1)
    // Per block of four outputs: 1 where both edges of the band move
    // one bin per output, so that the block's means are read in order.
    std::vector<unsigned char> contigus;
};

} // namespace sorvelin
