/*
 * Replaces the global operator new and delete to count heap allocations per thread. The new
 * operators pass through two helpers that raise a thread-local total while that thread's flag is
 * set; direct malloc calls are not counted. A CompteurAllocations sets the flag and reports the
 * total's growth since its construction.
 */
#include "aides/Allocations.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool compter = false;
thread_local std::size_t allocations = 0;

void* allouer(std::size_t taille)
{
    if (compter)
        ++allocations;
    // malloc(0) may return null, which would look like a failure here, so an empty request takes
    // one byte.
    if (void* p = std::malloc(taille == 0 ? 1 : taille))
        return p;
    throw std::bad_alloc();
}

void* allouerAligne(std::size_t taille, std::align_val_t alignement)
{
    if (compter)
        ++allocations;
    const auto a = static_cast<std::size_t>(alignement);
    // aligned_alloc wants a multiple of the alignment: 20 bytes aligned on 16 become 35 / 16 * 16
    // = 32. Size 0 stays 0, hence the fallback to one full alignment.
    const std::size_t arrondi = (taille + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, arrondi == 0 ? a : arrondi))
        return p;
    throw std::bad_alloc();
}
} // namespace

// The whole test program's allocations go through these; counting is only on
// for the thread that holds a CompteurAllocations.
void* operator new(std::size_t taille)
{
    return allouer(taille);
}
void* operator new[](std::size_t taille)
{
    return allouer(taille);
}
void* operator new(std::size_t taille, std::align_val_t a)
{
    return allouerAligne(taille, a);
}
void* operator new[](std::size_t taille, std::align_val_t a)
{
    return allouerAligne(taille, a);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}

namespace aides
{

CompteurAllocations::CompteurAllocations() : depart(allocations), actifAvant(compter)
{
    compter = true;
}

CompteurAllocations::~CompteurAllocations()
{
    // Restoring the earlier value, not false, keeps an enclosing counter on the same thread
    // counting.
    compter = actifAvant;
}

std::size_t CompteurAllocations::nombre() const
{
    return allocations - depart;
}

} // namespace aides
