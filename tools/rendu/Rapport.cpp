#include "tools/rendu/Rapport.h"

#include "plugin/Parametres.h"
#include "quendal/Texte.h"
#include "tools/rendu/Ecriture.h"
#include "tools/rendu/Graphiques.h"

#include <cmath>

namespace sorvelin::rendu
{

using quendal::fr;

namespace
{
juce::String html(const juce::String& texte)
{
    return texte.replace("&", "&amp;")
        .replace("<", "&lt;")
        .replace(">", "&gt;")
        .replace("\"", "&quot;")
        .replace("'", "&#39;");
}

// A figure with one decimal and a decimal comma; a dash when there is none.
juce::String chiffre(double v)
{
    return std::isfinite(v) ? juce::String(v, 1).replaceCharacter('.', ',') : fr("—");
}

juce::String avantApres(double avant, double apres)
{
    return "<span class=\"chiffre\">" + chiffre(avant) + "</span> → <span class=\"chiffre\">" + chiffre(apres) +
           "</span>";
}

juce::String dataUri(const juce::Image& image, bool photo)
{
    juce::MemoryOutputStream flux;
    if (photo)
    {
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality(0.9f);
        jpeg.writeImageToStream(image, flux);
    }
    else
    {
        juce::PNGImageFormat png;
        png.writeImageToStream(image, flux);
    }
    return juce::String(photo ? "data:image/jpeg;base64," : "data:image/png;base64,") +
           juce::Base64::toBase64(flux.getData(), flux.getDataSize());
}

juce::String figure(const juce::Image& image, bool photo, const juce::String& legende)
{
    return "<figure><img src=\"" + dataUri(image, photo) + "\" alt=\"" + html(legende) + "\" width=\"" +
           juce::String(image.getWidth() / (photo ? 1 : 2)) + "\" /><figcaption>" + html(legende) +
           "</figcaption></figure>\n";
}

// "Résonances 60 %", "Zone traitée : début 120 Hz", "Onglet Voix".
juce::String texteReglage(const juce::String& id, float valeur)
{
    const auto* d = trouverParametre(id);
    if (d == nullptr)
        return {};
    juce::String texte;
    switch (d->genre)
    {
    case Genre::lineaire:
        texte = juce::String(juce::roundToInt(valeur)) + " %";
        break;
    case Genre::frequence:
        texte = texteHz(valeur);
        break;
    case Genre::interrupteur:
        texte = sorvelin::actif(valeur) ? fr("oui") : fr("non");
        break;
    case Genre::choix:
        texte = fr(sorvelin::texteChoix(*d, valeur));
        break;
    }
    return fr(d->nom) + " " + texte;
}

float valeurDe(const Bilan& b, Parametre p)
{
    for (const auto& [id, v] : b.reglages)
        if (id == sorvelin::id(p))
            return v;
    return description(p).defaut;
}

juce::String styles()
{
    return R"(
:root { color-scheme: light; --accent: #1f6fd1; --trait: #d8d8e0; --discret: #6b6b78; }
* { box-sizing: border-box; }
body { margin: 0; font: 15px/1.45 system-ui, "DejaVu Sans", sans-serif; color: #1c1c24; background: #f4f4f7; }
main { max-width: 1120px; margin: 0 auto; padding: 24px 20px 48px; }
header h1 { margin: 0 0 4px; font-size: 26px; }
header p { margin: 0; color: var(--discret); }
h2 { font-size: 19px; margin: 0 0 10px; overflow-wrap: anywhere; }
section { background: #fff; border: 1px solid var(--trait); border-radius: 10px; padding: 18px 20px; margin-top: 22px; }
table { border-collapse: collapse; width: 100%; font-size: 14px; }
th, td { text-align: left; vertical-align: top; padding: 7px 8px; border-bottom: 1px solid var(--trait); }
th { font-weight: 600; color: var(--discret); font-size: 13px; }
td.chemin { overflow-wrap: anywhere; min-width: 9em; }
td.nom { overflow-wrap: break-word; min-width: 7em; }
td.reglages { min-width: 16em; }
.chiffre { font-variant-numeric: tabular-nums; white-space: nowrap; }
.erreur { color: #b3261e; overflow-wrap: anywhere; }
.auto { margin: 0 0 12px; padding: 8px 12px; background: #eef4fc; border-left: 3px solid var(--accent); border-radius: 4px; }
.petit { color: var(--discret); font-size: 13px; }
td .petit { margin: 0 0 4px; }
figure { margin: 16px 0 0; }
figure img { display: block; width: 100%; height: auto; border: 1px solid var(--trait); border-radius: 6px; }
figcaption { color: var(--discret); font-size: 13px; margin-top: 4px; }
table.bosses { width: auto; min-width: 320px; }
a { color: var(--accent); }
@media (max-width: 760px) {
  main { padding: 14px 10px 32px; }
  section { padding: 14px 12px; }
  table.lot thead { display: none; }
  table.lot, table.lot tbody, table.lot tr, table.lot td { display: block; width: 100%; }
  table.lot tr { border-bottom: 2px solid var(--trait); padding: 8px 0; }
  table.lot td { border: none; padding: 3px 0; display: grid; grid-template-columns: 8.5em 1fr; gap: 8px; }
  table.lot td::before { content: attr(data-titre); color: var(--discret); font-size: 12px; }
  table.bosses { min-width: 0; }
}
)";
}

juce::String ligneDuLot(int i, const ResultatFichier& r)
{
    const auto& c = r.commande;
    const auto& b = r.bilan;
    auto cellule = [](const char* titre, const juce::String& contenu, const char* classe = "")
    {
        return juce::String("<td data-titre=\"") + fr(titre) + "\"" +
               (juce::String(classe).isNotEmpty() ? juce::String(" class=\"") + classe + "\"" : juce::String()) +
               "><div>" + contenu + "</div></td>";
    };
    juce::String ligne =
        "<tr>" + cellule("Fichier",
                         "<a href=\"#fichier-" + juce::String(i + 1) + "\">" + html(c.entree.getFileName()) + "</a>",
                         "nom");
    if (r.erreur.isNotEmpty())
        return ligne + "<td colspan=\"7\" class=\"erreur\" data-titre=\"" + fr("Erreur") + "\">" + html(r.erreur) +
               "</td></tr>\n";

    const double duree = b.frequence > 0 ? (double) b.echantillons / b.frequence : 0.0;
    juce::String reglages;
    if (c.autoReglage)
        reglages << "<p class=\"petit\">Auto : " << html(r.resultatAuto.message) << "</p>";
    // The zone's two edges as one range; "retrait" only when on.
    juce::StringArray textes;
    for (const auto& [id, v] : b.reglages)
        if ((id != sorvelin::id(Parametre::retrait) || sorvelin::actif(v)) && id != sorvelin::id(Parametre::bas) &&
            id != sorvelin::id(Parametre::haut))
            textes.add(html(texteReglage(id, v)));
    textes.add(fr("zone ") + texteHz(valeurDe(b, Parametre::bas)) + fr(" – ") + texteHz(valeurDe(b, Parametre::haut)));
    reglages << textes.joinIntoString(", ");
    return ligne + cellule("Durée", "<span class=\"chiffre\">" + texteDuree(duree) + "</span>") +
           cellule("Format", juce::String(juce::roundToInt(b.frequence)) + " Hz, " +
                                 (b.canaux == 1 ? fr("mono") : fr("stéréo"))) +
           cellule("Réglages", reglages, "reglages") +
           cellule("Sonie intégrée (LUFS), avant → après", avantApres(b.mesures.sonieAvant, b.mesures.sonieApres)) +
           cellule("Crête vraie (dBTP), avant → après", avantApres(b.mesures.creteAvant, b.mesures.creteApres)) +
           cellule("Coupe la plus profonde (dB)",
                   "<span class=\"chiffre\">" + chiffre(b.correctionMaximale) + "</span>") +
           cellule("Sortie", html(c.sortie.getFullPathName()), "chemin") + "</tr>\n";
}

// One file's section; pictures drawn here.
juce::String sectionDuFichier(int i, const ResultatFichier& r)
{
    const auto& c = r.commande;
    const auto& b = r.bilan;
    juce::String s;
    s << "<section id=\"fichier-" << (i + 1) << "\">\n<h2>" << (i + 1) << ". " << html(c.entree.getFileName())
      << "</h2>\n";
    if (r.erreur.isNotEmpty())
        return s + "<p class=\"erreur\">" + html(r.erreur) + "</p>\n</section>\n";

    std::vector<double> bosses;
    if (c.autoReglage)
    {
        s << "<p class=\"auto\">Auto : " << html(r.resultatAuto.message) << "</p>\n";
        if (r.resultatAuto.analyse && !r.resultatAuto.diagnostic.conclusion.bosses.empty())
        {
            s << "<table class=\"bosses\"><thead><tr><th>" << fr("Bosse") << "</th><th>" << fr("Hauteur avant (dB)")
              << "</th><th>" << fr("Après (dB)") << "</th></tr></thead><tbody>\n";
            for (const auto& bosse : r.resultatAuto.diagnostic.conclusion.bosses)
            {
                bosses.push_back(bosse.frequence);
                s << "<tr><td class=\"chiffre\">" << texteHz((float) bosse.frequence) << "</td><td class=\"chiffre\">"
                  << chiffre(bosse.hauteur) << "</td><td class=\"chiffre\">" << chiffre(bosse.apres) << "</td></tr>\n";
            }
            s << "</tbody></table>\n";
        }
    }
    for (const auto& a : b.avertissements)
        s << "<p class=\"petit\">" << fr("Attention : ") << html(a) << "</p>\n";

    const float bas = valeurDe(b, Parametre::bas), haut = valeurDe(b, Parametre::haut);
    s << figure(imageSpectres(b.mesures, bas, haut, bosses), false,
                fr("Spectre moyen avant (gris) et après (bleu), zone traitée ") + texteHz(bas) + fr(" – ") +
                    texteHz(haut) + (bosses.empty() ? juce::String() : fr(", bosses traitées en rouge")));
    s << figure(imageCorrection(b.mesures), false,
                fr("Ce qui a été retiré au fil du temps : la coupe la plus profonde par bande et par instant, en "
                   "dB"));
    if (b.fenetre.isValid())
        s << figure(b.fenetre, true, fr("La fenêtre du plug-in à la fin du fichier"));
    return s + "</section>\n";
}
} // namespace

juce::String ecrireRapport(const Commande& lot, const std::vector<ResultatFichier>& resultats)
{
    int rendus = 0;
    for (const auto& r : resultats)
        rendus += r.erreur.isEmpty() ? 1 : 0;
    const int echecs = (int) resultats.size() - rendus;

    juce::String page;
    page << "<!DOCTYPE html>\n<html lang=\"fr\">\n<head>\n<meta charset=\"utf-8\" />\n"
         << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />\n<title>"
         << fr("Sorvelin — rapport de rendu") << "</title>\n<style>" << styles()
         << "</style>\n</head>\n<body>\n<main>\n"
         << "<header><h1>" << fr("Rapport de rendu") << "</h1><p>Sorvelin " << SORVELIN_VERSION << " · "
         << juce::Time::getCurrentTime().formatted("%d/%m/%Y %H:%M") << " · " << (int) resultats.size()
         << (resultats.size() > 1 ? fr(" fichiers, ") : fr(" fichier, ")) << rendus
         << (rendus > 1 ? fr(" rendus") : fr(" rendu"));
    if (echecs > 0)
        page << ", <span class=\"erreur\">" << echecs << fr(" en erreur") << "</span>";
    page << "</p></header>\n";

    page << "<section>\n<h2>" << fr("Le lot") << "</h2>\n<table class=\"lot\"><thead><tr>";
    for (const char* titre : {"Fichier", "Durée", "Format", "Réglages", "Sonie intégrée (LUFS), avant → après",
                              "Crête vraie (dBTP), avant → après", "Coupe la plus profonde (dB)", "Sortie"})
        page << "<th>" << fr(titre) << "</th>";
    page << "</tr></thead>\n<tbody>\n";
    for (size_t i = 0; i < resultats.size(); ++i)
        page << ligneDuLot((int) i, resultats[i]);
    page << "</tbody></table>\n</section>\n";

    for (size_t i = 0; i < resultats.size(); ++i)
        page << sectionDuFichier((int) i, resultats[i]);
    page << "</main>\n</body>\n</html>\n";

    return remplacerPar(lot.rapport, fr("le rapport"), page.toRawUTF8(), page.getNumBytesAsUTF8());
}

} // namespace sorvelin::rendu
