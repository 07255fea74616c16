/*
 * Carries out the controller's text commands against the registry of connected instances and words
 * the outcome. Nothing is kept between calls: a command takes the registry, and for a change also
 * a sending function, and hands back lines to print. For a change, the form of the command, the
 * parameter, the value, its range and the instance are checked in that order, and the message
 * leaves once they have all passed. Ranges, choices and identifiers come from the parameter table,
 * so reading a value and explaining a refusal follow the same data. Comparing two snapshots is
 * separate and works on displayed texts.
 */
#include "tools/tableau/Commandes.h"

#include "plugin/table/TableParametres.h"
#include "quendal/Texte.h"
#include "quendal/reseau/Message.h"
#include "tools/tableau/Familles.h"

#include <cmath>

namespace sorvelin::tableau
{

using quendal::fr;

namespace
{
// A plain value of the parameter as the plug-in shows it.
juce::String texteBrut(const DescriptionParametre& d, float v)
{
    // Other kinds come out as bare numbers; the caller adds the per cent sign or the names of the
    // choices.
    if (d.genre == Genre::frequence)
        return texteHz(v);
    return juce::String(v, 0);
}

// The parameter's range, in words: "1 kHz à 20 kHz", "25 à 300 %".
juce::String plageEnMots(const DescriptionParametre& d)
{
    auto texte = texteBrut(d, d.debut) + fr(" à ") + texteBrut(d, d.fin);
    if (d.genre == Genre::lineaire)
        texte << " %";
    // A choice's value is its index, so the names are listed in index order to show which number
    // stands for which.
    if (d.genre == Genre::choix)
    {
        juce::StringArray choix;
        for (int c = 0; c < nombreChoix(d); ++c)
            choix.add(fr(d.choix[(size_t) c]));
        texte << " (" << choix.joinIntoString(", ") << ")";
    }
    return texte;
}

// A plain value typed for that parameter, in its units; false when the text
// is not one.
bool lireBrut(const DescriptionParametre& d, const juce::String& texte, double& valeur)
{
    auto t = texte.trim();
    switch (d.genre)
    {
    case Genre::frequence:
        // As the plug-in reads typed text, and only text it reads as a
        // frequency: a number, then "Hz", "kHz" or nothing.
        return lireFrequence(t, valeur);
    case Genre::interrupteur:
    {
        // A word is tried first and gives 1 or 0; a text that is no such word may still be read as
        // a number.
        bool allume = false;
        if (!lireMotInterrupteur(t, allume))
            return quendal::lireNombre(t, valeur);
        valeur = allume ? 1.0 : 0.0;
        return true;
    }
    // A choice can be typed by name, in any case, or by number. A name gives its index, so the
    // third label gives 2.
    case Genre::choix:
        for (int c = 0; c < nombreChoix(d); ++c)
            if (t.equalsIgnoreCase(fr(d.choix[(size_t) c])))
                return valeur = c, true;
        return quendal::lireNombre(t, valeur);
    case Genre::lineaire:
        if (t.endsWith("%"))
            t = t.dropLastCharacters(1);
        return quendal::lireNombre(t, valeur);
    }
    return false;
}
} // namespace

juce::String Commandes::identifiants()
{
    juce::StringArray ids;
    for (const auto& d : tableParametres())
        ids.add(d.id);
    return ids.joinIntoString(", ");
}

Commandes::Reponse Commandes::liste(const Registre& registre)
{
    Reponse r;
    const auto instances = registre.connectees();
    if (instances.empty())
    {
        r.lignes.add(fr("Aucune instance connectée."));
        return r;
    }
    r.lignes.add(juce::String((int) instances.size()) +
                 (instances.size() > 1 ? fr(" instances connectées :") : fr(" instance connectée :")));
    for (const auto& i : instances)
        r.lignes.add("  " + i.id + "  " +
                     (i.piste.isNotEmpty() ? fr("« ") + i.piste + fr(" »") : fr("(piste sans nom)")) + "  " +
                     fr(formulation(i.famille).libelle));
    return r;
}

// The words are the instance, the parameter, the unit, then the value, hence at least four. Each
// refusal returns early with `envoye` still false; it turns true only once the sender has reported
// success.
Commandes::Reponse Commandes::regler(const Registre& registre, const juce::StringArray& mots, const Envoi& envoi)
{
    Reponse r;
    if (mots.size() < 4 || (mots[2] != "brut" && mots[2] != "valeur"))
    {
        r.lignes.add(fr("Usage : regler <id> <parametre> brut|valeur <nombre>"));
        return r;
    }
    const auto* d = trouverParametre(mots[1]);
    if (d == nullptr)
    {
        r.lignes.add(fr("Paramètre inconnu : ") + mots[1] + " (" + identifiants() + ").");
        return r;
    }
    const bool brut = mots[2] == "brut";
    // "12,5 kHz" comes as two words.
    const auto texte = juce::StringArray(mots.begin() + 3, mots.size() - 3).joinIntoString(" ");
    double nombre = 0.0;
    if (brut ? !lireBrut(*d, texte, nombre) : !quendal::lireNombre(texte, nombre))
    {
        r.lignes.add(
            fr("Valeur illisible pour ") + d->id + " : " + texte +
            (d->genre == Genre::frequence ? fr(" (par exemple 250 Hz, 12,5 kHz ou 800).") : juce::String(".")));
        return r;
    }
    // Both ends of the range are allowed. NaN fails these comparisons, so it is refused here too.
    const bool dedans = brut ? nombre >= d->debut && nombre <= d->fin : nombre >= 0.0 && nombre <= 1.0;
    if (!dedans)
    {
        r.lignes.add(fr("Hors plage : ") + d->id + fr(" va de ") +
                     (brut ? plageEnMots(*d) : fr("0 à 1 en valeur normalisée")) + fr(" ; rien n'est envoyé."));
        return r;
    }
    // Exactly one instance must match: with none or several, nothing is sent.
    const auto ids = registre.trouver(mots[0]);
    if (ids.size() != 1)
    {
        r.lignes.add(fr("Aucune instance (ou plusieurs) pour l'identifiant ") + mots[0] + fr(" (tapez « liste »)."));
        return r;
    }
    using quendal::reseau::Regler;
    const auto message = quendal::reseau::versObjet(
        Regler{d->id, brut ? Regler::Unite::brut : Regler::Unite::valeur, juce::var(nombre)});
    if (!envoi(ids[0], message))
    {
        r.lignes.add(fr("Envoi impossible à ") + ids[0] + ".");
        return r;
    }
    r.envoye = true;
    auto ligne = fr("Envoyé à ") + ids[0] + " : " + juce::JSON::toString(message, true);
    // The message carries the number as read, while the parenthesis shows what valeurLegale makes
    // of it; the two can differ.
    if (brut && d->genre == Genre::frequence)
        ligne << " (" << texteHz(valeurLegale(*d, (float) nombre)) << ")";
    r.lignes.add(ligne);
    return r;
}

// Walks the new snapshot only: a parameter absent from the old one is listed with its text alone,
// one with the same text is left out, and one that has disappeared is not mentioned.
juce::String Commandes::changements(const juce::var& avant, const juce::var& apres)
{
    static const juce::Identifier champId("id"), champTexte("texte");
    // Snapshots list the parameters in the same order: the one at the same
    // place first, then a search.
    const auto ancien = [&](int i, const juce::var& id) -> const juce::var*
    {
        if (i < avant.size() && avant[i].getProperty(champId, {}) == id)
            return &avant[i];
        for (int k = 0; k < avant.size(); ++k)
            if (avant[k].getProperty(champId, {}) == id)
                return &avant[k];
        return nullptr;
    };
    juce::StringArray parties;
    for (int i = 0; i < apres.size(); ++i)
    {
        const auto id = apres[i].getProperty(champId, {});
        const auto nouveau = apres[i].getProperty(champTexte, {}).toString();
        const auto* a = ancien(i, id);
        if (a == nullptr)
            parties.add(id.toString() + " " + nouveau);
        else if (const auto texte = a->getProperty(champTexte, {}).toString(); texte != nouveau)
            parties.add(id.toString() + " " + texte + fr(" → ") + nouveau);
    }
    return parties.isEmpty() ? fr("rien de changé") : parties.joinIntoString(", ");
}

} // namespace sorvelin::tableau
