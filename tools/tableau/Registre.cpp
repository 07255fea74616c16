/*
 * Keeps the list of instances the link reports and turns it into the JSON the dashboard polls.
 * Events enter through entendre(), which decodes them and passes each to a handler that changes
 * `liste`; the read methods copy results out. The handlers and the readers share `liste` and
 * `compteur` under `verrou`, which is not recursive, so the private helpers they call must not
 * lock it again. Time comes in as an argument, so an instance ages only when oublier() is called,
 * as the web server does before it answers a poll.
 */
#include "tools/tableau/Registre.h"

#include "plugin/table/TableParametres.h"
#include "quendal/mixauto/Famille.h"
#include "quendal/mixauto/FamilleDuNom.h"

#include <algorithm>
#include <cmath>

namespace sorvelin::tableau
{

namespace
{
// The names of the properties, made once: a name made from a literal is
// looked up in the framework's pool, under its lock, every time, and the
// link's threads would queue there for every message.
namespace champ
{
const juce::Identifier id("id"), nom("nom"), valeur("valeur"), brut("brut"), texte("texte"), piste("piste"),
    famille("famille"), connectee("connectee"), parametres("parametres"), version("version"), instances("instances");
} // namespace champ

// A property as text, whatever the peer put there.
juce::String texte(const juce::var& objet, const juce::Identifier& nom)
{
    const auto v = objet.getProperty(nom, {});
    return v.isString() ? v.toString() : juce::String();
}

double nombre(const juce::var& objet, const juce::Identifier& nom)
{
    // Booleans, strings and missing properties count as 0, and so do NaN and infinities, so the
    // clamp and the JSON output only ever see finite numbers.
    const auto v = objet.getProperty(nom, {});
    const double d = v.isDouble() || v.isInt() || v.isInt64() ? (double) v : 0.0;
    return std::isfinite(d) ? d : 0.0;
}
} // namespace

juce::String Registre::familleDe(const juce::String& piste)
{
    using namespace quendal::mixauto;
    return nomFamille(familleDuNom(piste.toStdString()));
}

juce::Array<juce::var> Registre::lireParametres(const juce::var& snapshot)
{
    // Only what the dashboard shows, each field of its own type: a peer's
    // other fields and odd values go no further.
    juce::Array<juce::var> sortie;
    if (!snapshot.isArray())
        return sortie;
    // The bound is on entries read, not kept: of 100 entries whose first 10 are unknown, at most
    // 54 come out.
    for (int i = 0; i < std::min(snapshot.size(), 64); ++i)
    {
        const auto& p = snapshot[i];
        if (!p.isObject() || sorvelin::trouverParametre(texte(p, champ::id)) == nullptr)
            continue; // only the plug-in's own parameters
        auto* o = new juce::DynamicObject();
        o->setProperty(champ::id, texte(p, champ::id).substring(0, 64));
        o->setProperty(champ::nom, texte(p, champ::nom).substring(0, 64));
        // The normalised value is clamped, so 1.7 becomes 1.0; `brut` below is in the parameter's
        // own unit and is only made finite.
        o->setProperty(champ::valeur, juce::jlimit(0.0, 1.0, nombre(p, champ::valeur)));
        o->setProperty(champ::brut, nombre(p, champ::brut));
        o->setProperty(champ::texte, texte(p, champ::texte).substring(0, 64));
        sortie.add(juce::var(o));
    }
    return sortie;
}

void Registre::entendre(const quendal::reseau::Controleur::Evenement& e, double maintenantMs)
{
    using Genre = quendal::reseau::Controleur::Evenement::Genre;
    // A disconnection is matched by connection number alone, so it is handled before the test that
    // requires a message object.
    if (e.genre == Genre::deconnexion)
        return deconnexion(e.numero, maintenantMs);
    if (e.genre != Genre::message || !e.message.isObject())
        return;
    const auto message = quendal::reseau::lire(e.message);
    if (!message.has_value())
        return;
    if (const auto* b = std::get_if<quendal::reseau::Bonjour>(&*message))
        bonjour(e.numero, *b, maintenantMs);
    else if (const auto* p = std::get_if<quendal::reseau::Parametres>(&*message))
        parametres(e.id, p->parametres);
    else if (const auto* n = std::get_if<quendal::reseau::Piste>(&*message))
        piste(e.id, n->piste);
}

// The caller must hold `verrou`. The pointer leads into the vector, so adding or erasing an
// element invalidates it.
Registre::Instance* Registre::chercher(const juce::String& id)
{
    for (auto& i : liste)
        if (i.id == id)
            return &i;
    return nullptr;
}

void Registre::bonjour(int numero, const quendal::reseau::Bonjour& message, double maintenantMs)
{
    const auto id = message.id.substring(0, longueurMax);
    if (id.isEmpty())
        return;
    const std::lock_guard<std::mutex> garde(verrou);
    // A connection speaks for one instance: a second "bonjour" under another
    // identifier replaces the first.
    for (auto& autre : liste)
        if (autre.numero == numero && autre.id != id && autre.connectee)
        {
            autre.connectee = false;
            autre.quitteeMs = maintenantMs;
        }
    auto* i = chercher(id);
    if (i == nullptr)
    {
        liste.push_back({});
        i = &liste.back();
        i->id = id;
        // Set only for a new entry: an instance that reconnects keeps the time it was first heard
        // of.
        i->vueDepuisMs = maintenantMs;
    }
    // Taking the new number also disarms a late disconnection of the old link: if an instance
    // moves from connection 3 to 7, deconnexion(3) no longer matches it and it stays connected.
    i->numero = numero;
    i->connectee = true;
    i->piste = message.piste.substring(0, longueurMax);
    // Once set, `etablie` stays set, even if a later greeting carries an empty name.
    i->etablie = i->etablie || i->piste.isNotEmpty();
    i->famille = familleDe(i->piste);
    i->parametres = lireParametres(message.parametres);
    ++compteur;
}

void Registre::parametres(const juce::String& id, const juce::var& snapshot)
{
    const std::lock_guard<std::mutex> garde(verrou);
    // An identifier that has not greeted is ignored and leaves the version as it was; only
    // bonjour() creates entries.
    if (auto* i = chercher(id))
    {
        i->parametres = lireParametres(snapshot);
        i->etablie = true; // a snapshot follows the greeting only on a change
        ++compteur;
    }
}

void Registre::piste(const juce::String& id, const juce::String& nom)
{
    const std::lock_guard<std::mutex> garde(verrou);
    if (auto* i = chercher(id))
    {
        i->piste = nom.substring(0, longueurMax);
        i->famille = familleDe(nom);
        i->etablie = i->etablie || i->piste.isNotEmpty();
        ++compteur;
    }
}

// An unnamed, unchanged instance first heard of at 10000 ms and leaving at 11000 is erased here,
// since 1000 is below `fantomeMs`. Leaving at 13500 it stays in the list, and oublier() then shows
// it as disconnected until `oubliMs` has passed.
void Registre::deconnexion(int numero, double maintenantMs)
{
    const std::lock_guard<std::mutex> garde(verrou);
    for (auto& i : liste)
        if (i.numero == numero && i.connectee)
        {
            i.connectee = false;
            i.quitteeMs = maintenantMs;
            ++compteur;
        }
    // A host's probe leaves no trace.
    liste.erase(std::remove_if(liste.begin(), liste.end(),
                               [&](const Instance& i)
                               { return !i.connectee && !i.etablie && maintenantMs - i.vueDepuisMs < fantomeMs; }),
                liste.end());
}

void Registre::oublier(double maintenantMs)
{
    const std::lock_guard<std::mutex> garde(verrou);
    // Both limits are exact: an instance shows at 3000 ms, not 2999, and one disconnected for
    // exactly 60000 ms is still kept by the erase below.
    for (auto& i : liste)
        if (!i.etablie && maintenantMs - i.vueDepuisMs >= fantomeMs)
        {
            i.etablie = true;
            ++compteur;
        }
    const auto avant = liste.size();
    liste.erase(std::remove_if(liste.begin(), liste.end(),
                               [&](const Instance& i) { return !i.connectee && maintenantMs - i.quitteeMs > oubliMs; }),
                liste.end());
    if (liste.size() != avant)
        ++compteur;
}

juce::var Registre::instances() const
{
    const std::lock_guard<std::mutex> garde(verrou);
    juce::Array<juce::var> tableau;
    for (const auto& i : liste)
    {
        if (!i.etablie)
            continue;
        auto* o = new juce::DynamicObject();
        o->setProperty(champ::id, i.id);
        o->setProperty(champ::piste, i.piste);
        o->setProperty(champ::famille, i.famille);
        o->setProperty(champ::connectee, i.connectee);
        // The array is copied but its parameter objects are shared by reference count. Reading
        // them after the lock is released works because lireParametres() builds new objects for
        // every snapshot and nothing here alters them afterwards.
        o->setProperty(champ::parametres, i.parametres);
        tableau.add(juce::var(o));
    }
    auto* racine = new juce::DynamicObject();
    // Taken under the same lock as the list, so the number always describes the instances sent
    // with it, even if a change came after the caller's own version() call.
    racine->setProperty(champ::version, (juce::int64) compteur);
    racine->setProperty(champ::instances, tableau);
    return juce::var(racine);
}

std::vector<Registre::Resume> Registre::connectees() const
{
    const std::lock_guard<std::mutex> garde(verrou);
    std::vector<Resume> sortie;
    for (const auto& i : liste)
        if (i.connectee)
            sortie.push_back({i.id, i.piste, i.famille});
    return sortie;
}

juce::var Registre::parametresDe(const juce::String& id) const
{
    const std::lock_guard<std::mutex> garde(verrou);
    for (const auto& i : liste)
        if (i.id == id)
            return i.parametres;
    return juce::Array<juce::var>();
}

std::uint64_t Registre::version() const
{
    const std::lock_guard<std::mutex> garde(verrou);
    return compteur;
}

// With "ab1" and "ab2" connected, "ab" is ambiguous and gives an empty list, while "ab1" gives
// itself. An exact match wins at once, even when longer identifiers share the prefix, and an empty
// `debut` matches nothing.
juce::StringArray Registre::trouver(const juce::String& debut) const
{
    const std::lock_guard<std::mutex> garde(verrou);
    juce::StringArray ids;
    for (const auto& i : liste)
        if (i.connectee && debut.isNotEmpty() && i.id.startsWith(debut))
        {
            if (i.id == debut)
                return {i.id};
            ids.add(i.id);
        }
    return ids.size() == 1 ? ids : juce::StringArray();
}

// Compares whole labels, as stored when the name last changed. No match gives an empty list, which
// the web server answers as a success with nothing set, unlike an unknown identifier.
juce::StringArray Registre::deLaFamille(const juce::String& famille) const
{
    const std::lock_guard<std::mutex> garde(verrou);
    juce::StringArray ids;
    for (const auto& i : liste)
        if (i.connectee && i.famille == famille)
            ids.add(i.id);
    return ids;
}

} // namespace sorvelin::tableau
