/*
 * Turns the outcome of one render, or of a whole batch, into a tree of juce::var objects. objetLot
 * calls objetRendu for each result, which nests the measures, Auto's outcome with its diagnostic,
 * and the warnings. All of it goes through one small chaining builder, so that each key stands
 * beside its value. What does not apply to a render is left out of its object, while a measure
 * that is not a finite number stays as a null.
 */
#include "tools/rendu/Json.h"

#include <cmath>

namespace sorvelin::rendu
{

namespace
{
// Properties set in the order written.
class Objet
{
  public:
    Objet& operator()(const char* nom, const juce::var& valeur)
    {
        o->setProperty(nom, valeur);
        return *this;
    }
    // The var shares the reference-counted object instead of copying it: the object outlives the
    // builder, and a property set afterwards would show in the var too.
    operator juce::var() const { return juce::var(o.get()); }

  private:
    juce::DynamicObject::Ptr o{new juce::DynamicObject()};
};

juce::var objetAuto(const ResultatAuto& r)
{
    Objet valeurs;
    for (const auto& [nom, valeur] : r.valeurs)
        valeurs(nom.toRawUTF8(), (double) valeur);
    // "diagnostic" is null when no analysis took place, so the key is there in both cases.
    return Objet()("reussi", r.reussi)("message", r.message)("valeurs", valeurs)(
        "diagnostic", r.analyse ? objetDiagnostic(r.diagnostic) : juce::var());
}

juce::var nombreOuNul(double v)
{
    // JSON has no notation for an infinity or a NaN.
    return std::isfinite(v) ? juce::var(v) : juce::var();
}

// {"genre": ..., "message": ..., and its figures}.
juce::var objetAvertissement(const Avertissement& a)
{
    Objet o;
    o("genre", a.genre)("message", a.texte);
    // The figures are laid flat beside "genre" and "message"; set after them, a figure bearing one
    // of these names would replace it.
    if (auto* chiffres = a.chiffres.getDynamicObject())
        for (const auto& [nom, valeur] : chiffres->getProperties())
            o(nom.toString().toRawUTF8(), valeur);
    return o;
}
} // namespace

juce::var objetMesures(const Mesures& m)
{
    return Objet()("sonieAvant", nombreOuNul(m.sonieAvant))("sonieApres", nombreOuNul(m.sonieApres))(
        "creteAvant", nombreOuNul(m.creteAvant))("creteApres", nombreOuNul(m.creteApres));
}

juce::var objetDiagnostic(const autovox::Diagnostic& d)
{
    const auto& e = d.ecoute;
    const auto& c = d.classement;
    const auto& f = d.conclusion;
    juce::Array<juce::var> bosses, courbe;
    for (const auto& b : f.bosses)
        bosses.add(
            Objet()("frequence", b.frequence)("hauteur", b.hauteur)("apres", b.apres)("harmonique", b.harmonique));
    // Each trial is read by position, so these four names must follow the order in which the
    // curve's entries are filled.
    for (const auto& essai : f.courbe)
        courbe.add(Objet()("resonances", essai[0])("profondeur", essai[1])("retrait", essai[2])("creux", essai[3]));
    const auto ecoute = Objet()("partVoisee", e.partVoisee)("sautMedian", e.sautMedian)("partStable", e.partStable)(
        "f0Median", e.f0Median)("f0Bas", e.f0Bas)("f0Haut", e.f0Haut)("partSifflante", e.partSifflante)(
        "variationTimbre", e.variationTimbre)("clarteMediane", e.clarteMediane)("voixEntendue", c.voixEntendue);

    // Numbers as the parameters hold them: the edges in single precision,
    // the amounts as decimal numbers.
    const auto nombre = [](double v) { return juce::var(v); };
    // The edges go through float first: a zone starting at 120.1 comes out as about 120.0999985,
    // the value single precision can hold.
    return Objet()("famille", quendal::mixauto::nomFamille(c.famille))("familleConfirmee", c.familleConfirmee)(
        "instrument", c.instrument)("zone", Objet()("bas", (float) d.zone.bas)("haut", (float) d.zone.haut))(
        "resonancesBase", nombre(c.resonancesBase))("resonancesMax", nombre(c.resonancesMax))("resonances",
                                                                                              nombre(f.resonances))(
        "profondeur", nombre(f.profondeur))("bosses", bosses)("immobiles", f.immobiles)("essais", f.essais)(
        "cible", f.cible)("retrait", f.retrait)("creux", f.creux)("courbe", courbe)("ecoute", ecoute);
}

// A null `bilan` leaves out the figures, measures, level and picture; the paths and the warnings'
// array are written all the same.
juce::var objetRendu(const Commande& commande, const Bilan* bilan, const ResultatAuto* resultatAuto,
                     const juce::String& erreur)
{
    Objet o;
    o("entree", commande.entree.getFullPathName())("sortie", commande.sortie.getFullPathName());
    // Samples over rate: 441000 samples at 44100 Hz give 10 s. A rate of zero gives 0 rather than
    // a division by zero.
    if (bilan != nullptr)
        o("frequence", bilan->frequence)("canaux", bilan->canaux)("latence", bilan->latence)(
            "duree", bilan->frequence > 0 ? (double) bilan->echantillons / bilan->frequence
                                          : 0.0)("correctionMaximale", (double) bilan->correctionMaximale);
    if (bilan != nullptr && commande.mesurer())
        o("mesures", objetMesures(bilan->mesures));
    if (bilan != nullptr && commande.niveauConserve)
        o("niveau", Objet()("gain", bilan->gainNiveau)("limiteCrete", bilan->niveauLimite));
    if (commande.image != juce::File() && bilan != nullptr)
        o("image", commande.image.getFullPathName());
    if (resultatAuto != nullptr)
        o("auto", objetAuto(*resultatAuto));
    juce::Array<juce::var> avertissements;
    if (bilan != nullptr)
        for (const auto& a : bilan->avertissements)
            avertissements.add(objetAvertissement(a));
    o("avertissements", avertissements);
    if (erreur.isNotEmpty())
        o("erreur", erreur);
    return o;
}

juce::var objetLot(const Commande& lot, const std::vector<ResultatFichier>& resultats,
                   const juce::String& erreurRapport)
{
    juce::Array<juce::var> rendus;
    // The account is withheld from a failed file, but Auto's result is still passed, so its
    // message is kept beside the error.
    for (const auto& r : resultats)
        rendus.add(objetRendu(r.commande, r.erreur.isEmpty() ? &r.bilan : nullptr,
                              r.commande.autoReglage ? &r.resultatAuto : nullptr, r.erreur));
    const auto n = compter(resultats);
    Objet resume;
    resume("fichiers", (int) resultats.size())("rendus", n.rendus)("echecs", n.echecs)("avertissements",
                                                                                       n.avertissements);
    if (lot.rapport != juce::File())
    {
        resume("rapport", lot.rapport.getFullPathName());
        if (erreurRapport.isNotEmpty())
            resume("erreurRapport", erreurRapport);
    }
    return Objet()("rendus", rendus)("resume", resume);
}

} // namespace sorvelin::rendu
