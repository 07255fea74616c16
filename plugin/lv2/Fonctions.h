#pragma once

#include <lv2/core/lv2.h>

#include <cstring>

namespace sorvelin::lv2
{

// The data of the host's feature with this URI, or null when the host does
// not give it.
inline const void* fonction(const LV2_Feature* const* fonctions, const char* uri)
{
    if (fonctions != nullptr)
        for (auto f = fonctions; *f != nullptr; ++f)
            if (std::strcmp((*f)->URI, uri) == 0)
                return (*f)->data;
    return nullptr;
}

} // namespace sorvelin::lv2
