#pragma once

namespace quendal::parametres
{

// A switch or a choice of two read from its raw plain value: on, or the
// second choice, above one half. The one reading for every layer, the
// framework-free ones included.
constexpr float seuilActif = 0.5f;

constexpr bool actif(float brut)
{
    return brut > seuilActif;
}

} // namespace quendal::parametres
