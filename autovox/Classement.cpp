/*
 * Decides which family of source the capture belongs to and derives the mode, the zone's lowest
 * edge and the "resonances" range from it. A track name within one span of families is held unless
 * the band shares contradict it; otherwise a heard voice decides, and failing that the spectrum.
 * The chosen family then indexes one table of base values.
 */
#include "autovox/Classement.h"

#include "quendal/mixauto/FamilleDuNom.h"

#include <algorithm>

namespace sorvelin::autovox
{

using quendal::mixauto::Famille;

namespace
{
// Band shares of the loudness meter, in its band order.
enum Bande
{
    b20 = 0, // 20–60 Hz
    b60 = 1, // 60–150 Hz
    b2k = 4, // 2–6 kHz
    b6k = 5  // 6–14 kHz
};

struct Base
{
    double frequence; // Hz
    int resonances;   // percent
};

Base baseDeLaFamille(Famille f)
{
    switch (f)
    {
    case Famille::Voix:
        return {100.0, 60};
    case Famille::Choeurs:
        return {150.0, 55};
    case Famille::InstrumentSolo:
        return {150.0, 50};
    case Famille::Percussions:
        return {2000.0, 40};
    case Famille::CaisseClaire:
        return {150.0, 40};
    case Famille::Effets:
        return {200.0, 35};
    case Famille::Kick:
    case Famille::Basse:
        return {150.0, 30};
    case Famille::Sub:
        return {150.0, 25};
    // These families take the general values below, the same as the defaults in Classement.
    case Famille::Accords:
    case Famille::Batterie:
    case Famille::Inconnue:
    case Famille::Bus:
        break;
    }
    return {150.0, 45};
}

// Limits base + 10: an unknown family gets 45 to 55, choirs 55 to 60, and a voice starts at 60 and
// stays there.
constexpr int resonancesPlafond = 60;
constexpr int ecartMax = 10;

// Depends on the declaration order of Famille: moving or inserting an enumerator between Kick and
// Batterie changes which names are held.
bool sourceUnique(Famille f)
{
    return (int) f >= (int) Famille::Kick && (int) f <= (int) Famille::Batterie;
}

Famille familleDuNomDePiste(const juce::String& nomPiste)
{
    const auto nom = nomPiste.trim();
    if (nom.isEmpty())
        return Famille::Inconnue;
    return quendal::mixauto::familleDuNom(nom.toStdString());
}

// The name said a low source but the capture has no low end, or a
// percussion with no top: the spectrum is trusted instead.
bool nomDementi(Famille nom, const quendal::Analyseur::Bilan& b)
{
    if (b.muet)
        return false;
    // The stronger of the two bands decides, so a kick centred in either low band keeps its name.
    const double graves = std::max(b.parts[b20], b.parts[b60]);
    const double aigus = std::max(b.parts[b2k], b.parts[b6k]);
    if (nom == Famille::Kick || nom == Famille::Basse || nom == Famille::Sub)
        return graves < -12.0;
    if (nom == Famille::Percussions)
        return aigus < -15.0;
    return false;
}
} // namespace

bool voixDuSon(const Ecoute& e)
{
    // The last condition and the 5 cent median step set a moving voice apart from a held note.
    // With no voiced frame, the defaults of Ecoute fail the test.
    return e.clarteMediane >= 0.88 && e.sautMedian >= 5.0 && e.f0Median >= 75.0 && e.f0Median <= 1000.0 &&
           e.partVoisee >= 0.5 && e.partStable <= 0.2;
}

Famille familleSpectrale(const quendal::Analyseur::Bilan& b)
{
    // The order matters: a 20–60 Hz share of -2 would also pass the bass test below, and must be
    // caught here to give Sub. A share of -3.5 goes on to Basse.
    if (b.parts[b20] > -3.0)
        return Famille::Sub;
    if (std::max(b.parts[b20], b.parts[b60]) > -4.0)
        return Famille::Basse;
    if (b.parts[b2k] > -5.0 || b.parts[b6k] > -8.0)
        return Famille::Percussions;
    return Famille::Inconnue;
}

Classement classer(const juce::String& nomPiste, const Ecoute& ecoute, const quendal::Analyseur::Bilan& bilan)
{
    Classement c;
    const Famille nom = familleDuNomDePiste(nomPiste);
    // A strong 20–60 Hz share rules a voice out, but it is consulted only when the bands hold
    // energy.
    c.voixEntendue = voixDuSon(ecoute) && (!(bilan.energieBandes > 0.0) || bilan.parts[b20] < -15.0);
    const Famille spectrale = familleSpectrale(bilan);

    // Other names, even one that says voice, do not set the family here; the sound decides for
    // them.
    if (sourceUnique(nom))
    {
        // A refuted name cannot return through the spectrum: a refuted bass has both low shares
        // under -12, too low for Sub or Basse. The next line is therefore true exactly when the
        // name was kept.
        c.famille = nomDementi(nom, bilan) ? spectrale : nom;
        c.familleConfirmee = c.famille == nom;
    }
    else if (c.voixEntendue)
        c.famille = Famille::Voix;
    else
    {
        const Famille e = bilan.energieBandes > 0.0 ? spectrale : Famille::Inconnue;
        // Voiced half of the time or more: not the percussion the top end suggests.
        c.famille = e == Famille::Percussions && ecoute.partVoisee >= 0.5 ? Famille::Inconnue : e;
    }

    c.instrument = c.famille != Famille::Voix && c.famille != Famille::Choeurs;
    const auto base = baseDeLaFamille(c.famille);
    c.frequenceBase = base.frequence;
    c.resonancesBase = base.resonances;
    c.resonancesMax = std::min(base.resonances + ecartMax, resonancesPlafond);
    return c;
}

} // namespace sorvelin::autovox
