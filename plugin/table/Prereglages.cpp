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
// kind, named as such tracks are (scripts/prereglages-auto.sh: the median of
// its choices over four takes, the zone edges on their steps); "equilibre"
// and "brillance", which the Auto leaves alone, keep their defaults.
// clang-format off
//                                    resonances equilibre brillance retrait mode profondeur bas  haut
const std::array<Prereglage, nombrePrereglages> table{{
    {"defaut", "Réglages par défaut", defauts()},
    {"voix-parlee", "Voix parlée",               {60, 60, 0, 0, 0,  78, 120, 16000}},
    {"voix-chantee", "Voix chantée",             {60, 60, 0, 0, 0,  70, 230, 13750}},
    {"podcast", "Podcast / voix off",            {60, 60, 0, 0, 0,  80, 100, 16000}},
    {"guitare-acoustique", "Guitare acoustique", {50, 60, 0, 0, 1, 100, 150, 10300}},
    {"vent", "Instrument à vent",                {60, 60, 0, 0, 1, 145, 510, 18000}},
    {"cordes", "Cordes",                         {50, 60, 0, 0, 1, 100, 340, 14500}},
}};
// clang-format on
} // namespace

const std::array<Prereglage, nombrePrereglages>& tablePrereglages()
{
    return table;
}

} // namespace sorvelin
