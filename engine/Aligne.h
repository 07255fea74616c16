#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace sorvelin
{

// An allocator that starts every array on a 64-byte boundary: the engine's
// transform buffers then have the alignment FFTW's plans were made for, and
// the transforms run on them directly instead of through a copy.
template <typename T> struct AllocateurAligne
{
    using value_type = T;
    static constexpr std::size_t alignement = 64;

    AllocateurAligne() = default;
    template <typename U> AllocateurAligne(const AllocateurAligne<U>&) noexcept {}

    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(alignement))); }
    void deallocate(T* p, std::size_t) noexcept { ::operator delete(p, std::align_val_t(alignement)); }

    template <typename U> bool operator==(const AllocateurAligne<U>&) const noexcept { return true; }
    template <typename U> bool operator!=(const AllocateurAligne<U>&) const noexcept { return false; }
};

// Floats on a 64-byte boundary.
using TableauAligne = std::vector<float, AllocateurAligne<float>>;

} // namespace sorvelin
