/*
 * Holds the French wording of the track families and finds it by family name. The search reads
 * each row's own family field, but the fallback picks its row by position, so the order of the
 * table matters.
 */
#include "tools/tableau/Familles.h"

namespace sorvelin::tableau
{

namespace
{
using F = quendal::mixauto::Famille;

// clang-format off
const std::array<Formulation, 13> table{{
    {F::Kick, "Grosse caisse", "à toutes les grosses caisses"},
    {F::CaisseClaire, "Caisse claire", "à toutes les caisses claires"},
    {F::Percussions, "Percussions", "à toutes les percussions"},
    {F::Basse, "Basse", "à toutes les basses"},
    {F::Sub, "Sub / 808", "à tous les subs"},
    {F::Voix, "Voix", "à toutes les voix"},
    {F::Choeurs, "Chœurs", "à tous les chœurs"},
    {F::InstrumentSolo, "Instrument solo", "à tous les instruments solo"},
    {F::Accords, "Accords / nappes", "à toutes les pistes d'accords et de nappes"},
    {F::Effets, "Effets", "à toutes les pistes d'effets"},
    {F::Batterie, "Batterie", "à toutes les batteries"},
    {F::Inconnue, "Famille inconnue", "à toutes les pistes de famille inconnue"},
    {F::Bus, "Bus", "à tous les bus"},
}};
// clang-format on
} // namespace

const std::array<Formulation, 13>& formulations()
{
    return table;
}

const Formulation& formulation(const juce::String& nom)
{
    for (const auto& f : table)
        if (nom == quendal::mixauto::nomFamille(f.famille))
            return f;
    // Relies on Inconnue having the value 11, its row's place counting from zero; inserting or
    // moving a row before it must keep the two equal.
    return table[(size_t) F::Inconnue];
}

} // namespace sorvelin::tableau
