/*
 * Builds the French line that sums up a finished analysis. ligneDiagnostic appends from left to
 * right the mode, family, setting, zone and effect, and leaves units and rounding to texteHz and
 * texteDb. It only reads its arguments.
 */
#include "autovox/Ligne.h"

#include "engine/ZoneEffective.h"
#include "quendal/Texte.h"

#include <cmath>

namespace sorvelin::autovox
{

using quendal::fr;

namespace
{
constexpr double retraitNet = 0.3; // dB: below it, nothing stood out clearly
constexpr int profondeurNominale = 100;
} // namespace

juce::String texteHz(double hz)
{
    if (hz < 1000.0)
        return juce::String((long long) std::round(hz)) + " Hz";
    // Rounded to a tenth first: 2540 Hz gives 25.4, then 25, hence 2.5.
    const double k = std::round(hz / 100.0) / 10.0;
    const double entier = std::round(k);
    // From 10 kHz up the tenth is dropped, so 12600 Hz reads "13 kHz"; below that, 2030 Hz has k =
    // 2.0 and reads "2 kHz".
    if (k >= 10.0 || std::abs(k - entier) < 0.05)
        return juce::String((long long) entier) + " kHz";
    return quendal::texteDecimal(k, 1) + " kHz";
}

juce::String texteDb(double db)
{
    return quendal::texteDecimal(db, 1);
}

juce::String nomCourt(quendal::mixauto::Famille f)
{
    return fr(quendal::mixauto::libelleCourt(f));
}

juce::String ligneDiagnostic(const Classement& classement, const Zone& zone, const Conclusion& c, double frequence)
{
    juce::String ligne = classement.instrument ? "Instrument" : "Voix";
    if (const auto nom = nomCourt(classement.famille); nom.isNotEmpty())
        ligne << " (" << nom << ")";
    ligne << fr(" : Résonances ") << c.resonances << " %";
    if (c.profondeur != profondeurNominale)
        ligne << ", Profondeur " << c.profondeur << " %";
    ligne << ", zone " << texteHz(bordMontre(zone.bas, frequence)) << fr(" – ")
          << texteHz(bordMontre(zone.haut, frequence));

    // Tested before the general case, which an empty list would also match: here humps existed but
    // were all dropped as immobile.
    if (c.bosses.empty() && c.immobiles > 0)
        ligne << fr(" → ce qui ressort ne bouge pas avec la correction (des notes ?) : réglage de base");
    else if (c.bosses.empty() || c.retrait < retraitNet)
        ligne << fr(" → rien ne ressort nettement : réglage de base");
    else
    {
        // The list is not empty here and runs highest first, so the one or two frequencies named
        // are the highest humps.
        ligne << fr(" → ~") << texteDb(c.retrait) << fr(" dB retirés sur ce qui ressort (")
              << texteHz(c.bosses[0].frequence);
        if (c.bosses.size() >= 2)
            ligne << ", " << texteHz(c.bosses[1].frequence);
        ligne << ")";
    }
    return ligne;
}

} // namespace sorvelin::autovox
