#include "tools/rendu/Json.h"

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
    operator juce::var() const { return juce::var(o.get()); }

  private:
    juce::DynamicObject::Ptr o{new juce::DynamicObject()};
};

juce::var objetAuto(const ResultatAuto& r)
{
    Objet valeurs;
    for (const auto& [nom, valeur] : r.valeurs)
        valeurs(nom.toRawUTF8(), (double) valeur);
    return Objet()("reussi", r.reussi)("message", r.message)("valeurs", valeurs)(
        "diagnostic", r.analyse ? objetDiagnostic(r.diagnostic) : juce::var());
}
} // namespace

juce::var objetDiagnostic(const autovox::Diagnostic& d)
{
    juce::Array<juce::var> bosses, courbe;
    for (const auto& b : d.bosses)
        bosses.add(
            Objet()("frequence", b.frequence)("hauteur", b.hauteur)("apres", b.apres)("harmonique", b.harmonique));
    for (const auto& e : d.courbe)
        courbe.add(Objet()("resonances", e[0])("profondeur", e[1])("retrait", e[2])("creux", e[3]));
    const auto ecoute = Objet()("partVoisee", d.partVoisee)("sautMedian", d.sautMedian)("partStable", d.partStable)(
        "f0Median", d.f0Median)("f0Bas", d.f0Bas)("f0Haut", d.f0Haut)("partSifflante", d.partSifflante)(
        "variationTimbre", d.variationTimbre)("clarteMediane", d.clarteMediane)("voixEntendue", d.voixEntendue);

    return Objet()("famille", quendal::mixauto::nomFamille(d.famille))("familleConfirmee", d.familleConfirmee)(
        "instrument", d.instrument)("zone", Objet()("bas", d.bas)("haut", d.haut))("resonancesBase", d.resonancesBase)(
        "resonancesMax", d.resonancesMax)("resonances", d.resonances)("profondeur", d.profondeur)("bosses", bosses)(
        "immobiles", d.immobiles)("essais", d.essais)("cible", d.cible)("retrait", d.retrait)("creux", d.creux)(
        "courbe", courbe)("ecoute", ecoute);
}

juce::var objetRendu(const Commande& commande, const Bilan* bilan, const ResultatAuto* resultatAuto,
                     const juce::String& erreur)
{
    Objet o;
    o("entree", commande.entree.getFullPathName())("sortie", commande.sortie.getFullPathName());
    if (bilan != nullptr)
        o("frequence", bilan->frequence)("canaux", bilan->canaux)("latence", bilan->latence)(
            "duree", bilan->frequence > 0 ? (double) bilan->echantillons / bilan->frequence
                                          : 0.0)("correctionMaximale", (double) bilan->correctionMaximale);
    if (commande.image != juce::File() && bilan != nullptr)
        o("image", commande.image.getFullPathName());
    if (resultatAuto != nullptr)
        o("auto", objetAuto(*resultatAuto));
    if (erreur.isNotEmpty())
        o("erreur", erreur);
    return o;
}

} // namespace sorvelin::rendu
