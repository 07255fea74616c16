#pragma once

#include "RessourcesBinaires.h"

#include <cstddef>

// The window's background picture, a 1400 x 960 JPEG made by
// resources/generer_decor.py and embedded in the library.
namespace decorclair
{
inline const void* const donnees = ressources::decorclair_jpg;
inline const std::size_t taille = (std::size_t) ressources::decorclair_jpgSize;
} // namespace decorclair
