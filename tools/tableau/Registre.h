#pragma once

#include "quendal/reseau/Controleur.h"
#include "quendal/reseau/Message.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace sorvelin::tableau
{

// The instances the controller has heard of, in order of first connection,
// as the dashboard shows them: track name, family from the name, the
// parameter snapshot they last sent, connected or not. An instance that
// reconnects (same identifier) takes its place again; one that stays
// disconnected for a minute is forgotten.
//
// Hosts create instances only to read the plug-in's description, and those
// greet and leave at once: an instance first heard of less than `fantomeMs`
// ago, never named and never changed, is not shown yet, and is forgotten as
// soon as it leaves. One that stays (a standalone without an audio device,
// say) shows once that time has passed. Thread-safe: the link's threads
// write, the web server's read.
class Registre
{
  public:
    static constexpr double oubliMs = 60000.0;
    static constexpr double fantomeMs = 3000.0;
    // Longest track name or identifier kept, in characters.
    static constexpr int longueurMax = 1000;

    // What the link reports: "bonjour", "parametres", "piste" and
    // disconnections; anything else is ignored.
    void entendre(const quendal::reseau::Controleur::Evenement& e, double maintenantMs);

    // From the link, by connection number (an instance is known by its
    // identifier only after its "bonjour").
    void bonjour(int numero, const quendal::reseau::Bonjour& message, double maintenantMs);
    void parametres(const juce::String& id, const juce::var& snapshot);
    void piste(const juce::String& id, const juce::String& nom);
    void deconnexion(int numero, double maintenantMs);

    // Drops the instances disconnected for longer than `oubliMs`, and shows
    // those that stayed for `fantomeMs`.
    void oublier(double maintenantMs);

    // A connected instance as the controller's command line lists it,
    // shown or not yet.
    struct Resume
    {
        juce::String id, piste, famille;
    };
    std::vector<Resume> connectees() const;
    // The snapshot last heard from that instance (as in instances()), or an
    // empty array.
    juce::var parametresDe(const juce::String& id) const;

    // {"version", "instances": [{"id", "piste", "famille", "connectee",
    //  "parametres": [{"id", "nom", "valeur", "brut", "texte"}]}]}
    juce::var instances() const;
    // Grows with every change the dashboard would show.
    std::uint64_t version() const;

    // Connected instances: the one `debut` names (its identifier or a unique
    // prefix), or every one of the family labelled `famille`.
    juce::StringArray trouver(const juce::String& debut) const;
    juce::StringArray deLaFamille(const juce::String& famille) const;

  private:
    struct Instance
    {
        juce::String id;
        int numero = 0;
        juce::String piste;
        juce::String famille;
        bool connectee = true;
        double quitteeMs = 0.0;
        double vueDepuisMs = 0.0;
        // Named, changed, or there for `fantomeMs`: not a host's passing probe.
        bool etablie = false;
        juce::Array<juce::var> parametres;
    };

    Instance* chercher(const juce::String& id);
    static juce::String familleDe(const juce::String& piste);
    static juce::Array<juce::var> lireParametres(const juce::var& snapshot);

    mutable std::mutex verrou;
    std::vector<Instance> liste;
    std::uint64_t compteur = 0;
};

} // namespace sorvelin::tableau
