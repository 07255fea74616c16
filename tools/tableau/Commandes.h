#pragma once

#include "tools/tableau/Registre.h"

#include <functional>

namespace sorvelin::tableau
{

// The commands of the controller's command line that read the registry or
// reach the instances: "liste" and "regler".
struct Commandes
{
    // Sends {"type": "regler", ...} to the instance with that identifier;
    // false if it could not.
    using Envoi = std::function<bool(const juce::String& id, const juce::var& message)>;

    // What a command has to say: lines to print, and whether it sent
    // something (the line saying so is then the first).
    struct Reponse
    {
        juce::StringArray lignes;
        bool envoye = false;
    };

    // The parameters' identifiers, as "regler" takes them: "resonances,
    // equilibre, …".
    static juce::String identifiants();

    // The connected instances, one a line: identifier, track name, family.
    static Reponse liste(const Registre& registre);

    // `regler <id> <parametre> brut|valeur <nombre…>`, the words after
    // "regler". A value "brut" is read in the parameter's units as the
    // plug-in reads typed text ("12,5 kHz", "250 Hz", "800" for the zone
    // edges; "60" or "60 %" for the amounts); one outside the parameter's
    // range is refused with that range, and nothing is sent.
    static Reponse regler(const Registre& registre, const juce::StringArray& mots, const Envoi& envoi);

    // What a new snapshot changes, as the controller prints it: "bas 120 Hz
    // → 130 Hz, haut 18 kHz → 16 kHz".
    static juce::String changements(const juce::var& avant, const juce::var& apres);
};

} // namespace sorvelin::tableau
