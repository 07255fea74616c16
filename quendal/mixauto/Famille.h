#pragma once

namespace quendal::mixauto
{

// Instrument family of a track. The numeric values are fixed: the auto-setting
// analysis compares ranges and single values of them.
enum class Famille : int
{
    Kick = 0,
    CaisseClaire = 1,
    Percussions = 2,
    Basse = 3,
    Sub = 4,
    Voix = 5,
    Choeurs = 6,
    InstrumentSolo = 7,
    Accords = 8,
    Effets = 9,
    Batterie = 10,
    Inconnue = 11,
    Bus = 12
};

// Short label shown by the auto-setting diagnostic, as UTF-8 (read it through
// quendal::fr). Empty for the lead voice, an unknown source and a bus, which
// the diagnostic does not name.
const char* libelleCourt(Famille famille);

// The enumerator's own name ("Kick", "CaisseClaire", …), for machine-read
// reports.
const char* nomFamille(Famille famille);

} // namespace quendal::mixauto
