#pragma once

#include "plugin/table/TableParametres.h"

#include <array>

// The factory starting points, written once: every format offers the same
// named set, each a full set of plain values in host index order. "retrait"
// is always off.
namespace sorvelin
{

struct Prereglage
{
    const char* id;  // a short ASCII name, for file names and URIs
    const char* nom; // what users read, UTF-8
    Valeurs valeurs;
};

constexpr int nombrePrereglages = 7;

// "Réglages par défaut" first.
const std::array<Prereglage, nombrePrereglages>& tablePrereglages();

} // namespace sorvelin
