#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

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

// An allocator for large arrays written once from end to end (the Auto
// trials' recording, tens of megabytes): from 2 MiB up, on 2 MiB boundaries
// and, on Linux, offered to the kernel's huge pages, so that filling them
// takes one page fault per 2 MiB instead of one per 4 KiB (each fault costs
// microseconds, more under virtualisation). Smaller arrays are ordinary
// ones.
template <typename T> struct AllocateurGrand
{
    using value_type = T;
    static constexpr std::size_t grandePage = std::size_t(2) << 20;

    AllocateurGrand() = default;
    template <typename U> AllocateurGrand(const AllocateurGrand<U>&) noexcept {}

    T* allocate(std::size_t n)
    {
        const std::size_t octets = n * sizeof(T);
        if (octets < grandePage)
            return std::allocator<T>().allocate(n);
        void* p = ::operator new(arrondi(octets), std::align_val_t(grandePage));
#if defined(MADV_HUGEPAGE)
        // Advice only: where the kernel has no huge pages, nothing changes.
        ::madvise(p, arrondi(octets), MADV_HUGEPAGE);
#endif
        return static_cast<T*>(p);
    }

    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n * sizeof(T) < grandePage)
            std::allocator<T>().deallocate(p, n);
        else
            ::operator delete(p, std::align_val_t(grandePage));
    }

    template <typename U> bool operator==(const AllocateurGrand<U>&) const noexcept
    {
        return true;
    }
    template <typename U> bool operator!=(const AllocateurGrand<U>&) const noexcept
    {
        return false;
    }

  private:
    static std::size_t arrondi(std::size_t octets)
    {
        return (octets + grandePage - 1) / grandePage * grandePage;
    }
};

} // namespace sorvelin
