#include "quendal/mixauto/Famille.h"

namespace quendal::mixauto
{

const char* libelleCourt(Famille famille)
{
    switch (famille)
    {
    case Famille::Kick: return "kick";
    case Famille::CaisseClaire: return "caisse claire";
    case Famille::Percussions: return "charley / percus";
    case Famille::Basse: return "basse";
    case Famille::Sub: return "sub / 808";
    case Famille::Choeurs: return "ch\xc5\x93urs";
    case Famille::InstrumentSolo: return "instrument solo";
    case Famille::Accords: return "accords / nappes";
    case Famille::Effets: return "effets";
    case Famille::Batterie: return "batterie";
    case Famille::Voix:
    case Famille::Inconnue:
    case Famille::Bus: break;
    }
    return "";
}

} // namespace quendal::mixauto
