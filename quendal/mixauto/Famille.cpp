/*
 * Maps each instrument family to fixed text: a French label for display and an identifier for
 * reports. Both functions return string literals, so callers own nothing and the pointers stay
 * valid.
 */
#include "quendal/mixauto/Famille.h"

namespace quendal::mixauto
{

const char* libelleCourt(Famille famille)
{
    // clang-format off
    switch (famille)
    {
    case Famille::Kick: return "kick";
    case Famille::CaisseClaire: return "caisse claire";
    case Famille::Percussions: return "charley / percus";
    case Famille::Basse: return "basse";
    case Famille::Sub: return "sub / 808";
    // The two escaped bytes are œ in UTF-8. The second escape ends before the u, which is not a
    // hexadecimal digit.
    case Famille::Choeurs: return "ch\xc5\x93urs";
    case Famille::InstrumentSolo: return "instrument solo";
    case Famille::Accords: return "accords / nappes";
    case Famille::Effets: return "effets";
    case Famille::Batterie: return "batterie";
    case Famille::Voix:
    case Famille::Inconnue:
    case Famille::Bus: break;
    }
    // clang-format on
    return "";
}

// The switch has no default, so a compiler can warn when an enumerator is missing; a number
// outside the enumeration falls through to "Inconnue".
const char* nomFamille(Famille famille)
{
    // clang-format off
    switch (famille)
    {
    case Famille::Kick: return "Kick";
    case Famille::CaisseClaire: return "CaisseClaire";
    case Famille::Percussions: return "Percussions";
    case Famille::Basse: return "Basse";
    case Famille::Sub: return "Sub";
    case Famille::Voix: return "Voix";
    case Famille::Choeurs: return "Choeurs";
    case Famille::InstrumentSolo: return "InstrumentSolo";
    case Famille::Accords: return "Accords";
    case Famille::Effets: return "Effets";
    case Famille::Batterie: return "Batterie";
    case Famille::Inconnue: return "Inconnue";
    case Famille::Bus: return "Bus";
    }
    // clang-format on
    return "Inconnue";
}

} // namespace quendal::mixauto
