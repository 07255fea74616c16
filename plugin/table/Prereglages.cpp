#include "plugin/table/Prereglages.h"

namespace sorvelin
{

namespace
{
Valeurs defauts()
{
    Valeurs v{};
    for (const auto& d : tableParametres())
        v[(size_t) d.quoi] = d.defaut;
    return v;
}

// The starting points are what the Auto chooses on typical takes of each
// kind (scripts/prereglages-auto.sh: the median of its choices over several
// takes); "equilibre" and "brillance", which the Auto leaves alone, keep
// their defaults.
// clang-format off
//                                    resonances equilibre brillance retrait mode profondeur bas  haut
const std::array<Prereglage, nombrePrereglages> table{{
    {"defaut", "Réglages par défaut", defauts()},
    {"voix-parlee", "Voix parlée",              {60, 60, 0, 0, 0, 100, 80, 16000}},
    {"voix-chantee", "Voix chantée",            {60, 60, 0, 0, 0, 100, 100, 18000}},
    {"podcast", "Podcast / voix off",           {60, 60, 0, 0, 0, 100, 70, 14000}},
    {"guitare-acoustique", "Guitare acoustique", {60, 60, 0, 0, 1, 100, 80, 16000}},
    {"vent", "Instrument à vent",               {60, 60, 0, 0, 1, 100, 200, 16000}},
    {"cordes", "Cordes",                        {60, 60, 0, 0, 1, 100, 180, 16000}},
}};
// clang-format on
} // namespace

const std::array<Prereglage, nombrePrereglages>& tablePrereglages()
{
    return table;
}

} // namespace sorvelin
