/*
 * Builds the batch's report as one HTML page, with its styles, plots and window pictures inside
 * it. sectionDuRapport makes one file's part and can run beside the renders; ecrireRapport later
 * puts the table of the batch and the sections together and writes the page. A window picture may
 * be drawn after its section is made, so the section then holds a marker which ecrireRapport
 * replaces. The table rows, the section anchors and the class names in the style sheet depend on
 * one another.
 */
#include "tools/rendu/Rapport.h"

#include "autovox/Ligne.h"
#include "plugin/Parametres.h"
#include "quendal/Texte.h"
#include "tools/rendu/Ecriture.h"
#include "tools/rendu/Graphiques.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sorvelin::rendu
{

using quendal::fr;

namespace
{
// The ampersand goes first: done later, it would turn the "&lt;" just made from "<" into
// "&amp;lt;". Both kinds of quotes are covered, so the result can also stand inside an attribute.
juce::String html(const juce::String& texte)
{
    return texte.replace("&", "&amp;")
        .replace("<", "&lt;")
        .replace(">", "&gt;")
        .replace("\"", "&quot;")
        .replace("'", "&#39;");
}

// A figure with one decimal, a decimal comma and the minus sign of
// typesetting, as the plots write them; a dash when there is none.
juce::String chiffre(double v)
{
    if (!std::isfinite(v))
        return fr("—");
    // To a tenth, without "−0,0".
    return quendal::texteDecimal(std::abs(v) < 0.05 ? 0.0 : v, 1).replace("-", fr("−"));
}

juce::String avantApres(double avant, double apres)
{
    // The class keeps each number on one line with digits of equal width; the arrow stays outside,
    // so a narrow cell can still break there.
    return "<span class=\"chiffre\">" + chiffre(avant) + "</span> → <span class=\"chiffre\">" + chiffre(apres) +
           "</span>";
}

// A picture inline, as JPEG (the window: a photograph of a plug-in).
juce::String imageJpeg(const juce::Image& image, const juce::String& alt)
{
    // The JPEG goes to memory and then into a data URI, so the page needs no picture file beside
    // it. The width and height are the image's own; the style sheet shrinks it to the page while
    // keeping its proportions.
    juce::MemoryOutputStream flux;
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality(0.9f);
    jpeg.writeImageToStream(image, flux);
    return "<img src=\"data:image/jpeg;base64," + juce::Base64::toBase64(flux.getData(), flux.getDataSize()) +
           "\" alt=\"" + html(alt) + "\" width=\"" + juce::String(image.getWidth()) + "\" height=\"" +
           juce::String(image.getHeight()) + "\" />";
}

// Where a section takes its window picture once drawn.
const char* const marqueFenetre = "<!--fenetre-->";

// Auto's line as the report shows it: the diagnostic line after "Auto : ",
// or why it failed (which says "Auto : " itself).
juce::String ligneAuto(const ResultatAuto& r)
{
    return r.reussi ? fr("Auto : ") + r.message : r.message;
}

// A figure in dB with a sign: "+1,2", "−3,4".
juce::String signe(double v)
{
    // The threshold matches the rounding in chiffre: −0.04 is shown as "+0,0", not as a bare zero,
    // and 1.23 as "+1,2". A negative figure gets its sign from chiffre.
    return (v > -0.05 ? "+" : "") + chiffre(v);
}

// The zone as the file can hold it: above half the sample rate there is
// nothing to process (the value set stays as it is).
std::pair<float, float> zoneMontree(const Bilan& b, float bas, float haut)
{
    const float nyquist = (float) (b.frequence / 2.0);
    // Written as a negation so that a NaN is caught along with zero: with no usable rate the edges
    // are returned as they are.
    if (!(nyquist > 0.0f))
        return {bas, haut};
    // At 16000 Hz the limit is 8000 Hz, so a zone from 120 to 12000 Hz is shown as 120 to 8000 Hz.
    // A zone wholly above the limit shrinks to that single frequency.
    return {std::min(bas, nyquist), std::min(haut, nyquist)};
}

// "Résonances 60 %", "Zone traitée : début 120 Hz", "Onglet Voix".
juce::String texteReglage(const juce::String& id, float valeur)
{
    // An id that no parameter bears gives an empty text, not an error.
    const auto* d = trouverParametre(id);
    if (d == nullptr)
        return {};
    juce::String texte;
    // The parameter's kind decides how its value is worded: a rounded percentage, a frequency, yes
    // or no, or the name of the choice. A new kind needs its own case here, or the text would hold
    // the name alone.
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

// Looks the parameter up among the settings recorded for the render and falls back on its default,
// so callers get a usable value even when the setting is absent.
float valeurDe(const Bilan& b, Parametre p)
{
    for (const auto& [id, v] : b.reglages)
        if (id == sorvelin::id(p))
            return v;
    return description(p).defaut;
}

// The classes here are those written by the table, the sections and the plots; renaming one means
// renaming it on both sides. In the legends, a class gives its entry the colour of the curve or
// area it names.
juce::String styles()
{
    // On a narrow screen the batch's heading row is hidden and each cell becomes a small grid with
    // its title drawn from data-titre, so a cell without that attribute would lose its label. The
    // raw string ends at the first closing parenthesis followed by a double quote, a pair that
    // must not appear in the styles.
    return R"(
:root { color-scheme: light; --accent: #1f6fd1; --trait: #d8d8e0; --discret: #6b6b78; --bosse: #d1342f; }
* { box-sizing: border-box; }
body { margin: 0; font: 15px/1.45 system-ui, "DejaVu Sans", sans-serif; color: #1c1c24; background: #f4f4f7; }
main { max-width: 1120px; margin: 0 auto; padding: 24px 20px 48px; }
header h1 { margin: 0 0 4px; font-size: 26px; }
header p { margin: 0; color: var(--discret); }
h2 { font-size: 19px; margin: 0 0 10px; overflow-wrap: anywhere; }
h3 { font-size: 16px; margin: 20px 0 6px; }
section { background: #fff; border: 1px solid var(--trait); border-radius: 10px; padding: 18px 20px; margin-top: 22px; }
table { border-collapse: collapse; width: 100%; font-size: 14px; }
th, td { text-align: left; vertical-align: top; padding: 7px 8px; border-bottom: 1px solid var(--trait); }
th { font-weight: 600; color: var(--discret); font-size: 13px; }
td.chemin { overflow-wrap: anywhere; min-width: 9em; }
td.nom { overflow-wrap: break-word; min-width: 7em; }
td.reglages { min-width: 16em; }
.chiffre { font-variant-numeric: tabular-nums; white-space: nowrap; }
.erreur { color: #b3261e; overflow-wrap: anywhere; }
.auto { margin: 0 0 6px; padding: 8px 12px; background: #eef4fc; border-left: 3px solid var(--accent); border-radius: 4px; overflow-wrap: anywhere; }
.petit { color: var(--discret); font-size: 13px; }
.explication { color: var(--discret); font-size: 13px; margin: 4px 0 10px; }
dl.lexique { margin: 12px 0 0; font-size: 13px; color: var(--discret); }
dl.lexique dt { font-weight: 600; color: #1c1c24; margin-top: 6px; }
dl.lexique dd { margin: 0; }
td .petit { margin: 0 0 4px; }
figure { margin: 18px 0 0; }
figure img { display: block; max-width: 100%; height: auto; border: 1px solid var(--trait); border-radius: 6px; }
figcaption { color: var(--discret); font-size: 13px; margin-top: 4px; }
.legende { display: flex; flex-wrap: wrap; gap: 4px 16px; margin: 0 0 4px; font-size: 13px; }
.legende span::before { content: ""; display: inline-block; width: 22px; height: 0; margin-right: 6px; vertical-align: middle; border-top: 3px solid; }
.legende .avant::before { border-color: #9a9aa6; }
.legende .apres::before { border-color: var(--accent); }
.legende .bosse::before { border-top: 2px dashed var(--bosse); }
.legende .zone::before { height: 12px; border: 1px solid #b9cdef; background: #e9f0fb; }
.legende .absent::before { height: 12px; border: 1px solid var(--trait); background: #ececf0; }
svg.graphique { display: block; width: 100%; max-width: 860px; height: auto; background: #fff; border: 1px solid var(--trait); border-radius: 6px; }
svg.graphique text { font-size: 12px; fill: var(--discret); font-family: system-ui, "DejaVu Sans", sans-serif; }
svg.graphique text.bosse { fill: var(--bosse); font-weight: 600; }
svg.graphique .grille { stroke: #e6e6ec; stroke-width: 1; }
svg.graphique .cadre { fill: none; stroke: var(--trait); stroke-width: 1; }
svg.graphique rect.cadre[fill] { fill-opacity: 1; }
svg.graphique .zone { fill: #1f6fd1; fill-opacity: 0.09; stroke: #1f6fd1; stroke-opacity: 0.35; }
svg.graphique .absent { fill: #ececf0; }
svg.graphique .avant { fill: none; stroke: #9a9aa6; stroke-width: 1.5; stroke-linejoin: round; }
svg.graphique .apres { fill: none; stroke: var(--accent); stroke-width: 2; stroke-linejoin: round; }
svg.graphique line.bosse { stroke: var(--bosse); stroke-opacity: 0.75; stroke-width: 1.2; stroke-dasharray: 4 3; }
svg.graphique .cellules { image-rendering: pixelated; }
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
  svg.graphique text { font-size: 24px; }
  svg.graphique .secondaire { display: none; }
}
)";
}

// What the figures of the batch's table measure.
juce::String lexique(bool avecAuto, bool niveau)
{
    juce::String s = "<dl class=\"lexique\">";
    // Terms and definitions are inserted without going through html(), so a text added here must
    // escape its own markup characters.
    auto entree = [&s](const char* terme, const char* definition)
    { s << "<dt>" << fr(terme) << "</dt><dd>" << fr(definition) << "</dd>"; };
    if (avecAuto)
        entree("« ~… dB retirés sur ce qui ressort »",
               "dans la ligne de l'Auto : de combien son réglage abaisse, en moyenne, les bosses du spectre qu'il a "
               "trouvées (les plus hautes comptent plus), mesuré sur les secondes qu'il a écoutées.");
    entree("Sonie intégrée (LUFS)", "le niveau perçu sur tout le fichier, les silences écartés (EBU R 128).");
    entree("Crête vraie (dBTP)",
           "le plus haut point du signal, y compris entre les échantillons ; 0 dBTP est la pleine échelle.");
    entree("Coupe la plus profonde (dB)",
           "la plus forte atténuation que le correcteur a appliquée, à une fréquence et à un instant, sur tout le "
           "fichier.");
    // The gain is explained only when the batch uses it, as the table shows that line only then.
    if (niveau)
        entree("Gain", "avec --niveau-conserve : le gain donné à la sortie pour qu'elle garde la sonie de "
                       "l'entrée, arrêté là où la crête vraie atteindrait −1 dBTP.");
    return s + "</dl>\n";
}

// Makes the table row of one result. `i` counts from zero while the link targets "fichier-" and i
// + 1, the anchor sectionDuRapport gives to the same file.
juce::String ligneDuLot(int i, const ResultatFichier& r)
{
    const auto& c = r.commande;
    const auto& b = r.bilan;
    // The content is inserted as it is, since it may carry markup: plain text such as a path must
    // go through html() beforehand. The inner div keeps that content a single item of the narrow
    // layout's grid, beside its title.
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
    // The error takes the place of the seven columns that follow the file's name; this number must
    // change with the list of headings in ecrireRapport.
    if (r.erreur.isNotEmpty())
        return ligne + "<td colspan=\"7\" class=\"erreur\" data-titre=\"" + fr("Erreur") + "\">" + html(r.erreur) +
               "</td></tr>\n";

    // Samples over rate: 220500 samples at 44100 Hz last 5 s; without a rate the duration is shown
    // as zero.
    const double duree = b.frequence > 0 ? (double) b.echantillons / b.frequence : 0.0;
    juce::String reglages;
    if (c.autoReglage)
        reglages << "<p class=\"petit\">" << html(ligneAuto(r.resultatAuto)) << "</p>";
    // The zone's two edges as one range; "retrait" only when on.
    juce::StringArray textes;
    for (const auto& [id, v] : b.reglages)
        if ((id != sorvelin::id(Parametre::retrait) || sorvelin::actif(v)) && id != sorvelin::id(Parametre::bas) &&
            id != sorvelin::id(Parametre::haut))
            textes.add(html(texteReglage(id, v)));
    // The edges left out of the loop come back as one range, lowered to what the file can hold, so
    // the row and the plot's legend show the same zone.
    const auto [bas, haut] = zoneMontree(b, valeurDe(b, Parametre::bas), valeurDe(b, Parametre::haut));
    textes.add(fr("zone ") + autovox::texteHz(bas) + fr(" – ") + autovox::texteHz(haut));
    reglages << textes.joinIntoString(", ");
    // The loudness cell takes a second line when the level is kept: the gain with its sign, and a
    // note when the peak limit stopped it.
    auto sonie = avantApres(b.mesures.sonieAvant, b.mesures.sonieApres);
    if (c.niveauConserve)
        sonie << "<br /><span class=\"petit\">" << fr("gain ") << "<span class=\"chiffre\">" << signe(b.gainNiveau)
              << " dB</span>" << (b.niveauLimite ? fr(", arrêté à −1 dBTP") : juce::String()) << "</span>";
    // The cells must come in the order of the headings in ecrireRapport, and their titles repeat
    // those headings for the narrow layout. Any channel count other than one is worded as stereo.
    return ligne + cellule("Durée", "<span class=\"chiffre\">" + texteDuree(duree) + "</span>") +
           cellule("Format", juce::String(juce::roundToInt(b.frequence)) + " Hz, " +
                                 (b.canaux == 1 ? fr("mono") : fr("stéréo"))) +
           cellule("Réglages", reglages, "reglages") + cellule("Sonie intégrée (LUFS), avant → après", sonie) +
           cellule("Crête vraie (dBTP), avant → après", avantApres(b.mesures.creteAvant, b.mesures.creteApres)) +
           cellule("Coupe la plus profonde (dB)",
                   "<span class=\"chiffre\">" + chiffre(b.correctionMaximale) + "</span>") +
           cellule("Sortie", html(c.sortie.getFullPathName()), "chemin") + "</tr>\n";
}

} // namespace

// Reached in two ways: from the callback set up in rendreFichier, when the window is drawn later,
// or from sectionDuRapport, when the account already holds the picture. Both give the same markup.
juce::String imageDuRapport(const juce::Image& fenetre)
{
    return imageJpeg(fenetre, fr("La fenêtre du plug-in à la fin du fichier"));
}

// rendreFichier calls this from its worker threads, several at a time, so it must work from its
// arguments and keep no shared state.
juce::String sectionDuRapport(int i, const ResultatFichier& r)
{
    const auto& c = r.commande;
    const auto& b = r.bilan;
    juce::String s;
    s << "<section id=\"fichier-" << (i + 1) << "\">\n<h2>" << (i + 1) << ". " << html(c.entree.getFileName())
      << "</h2>\n";
    // A failed file still gets its section, holding the error alone, because its table row links
    // to this anchor.
    if (r.erreur.isNotEmpty())
        return s + "<p class=\"erreur\">" + html(r.erreur) + "</p>\n</section>\n";

    // Stays empty without Auto or when it found no hump; the plot then gets no marks and the
    // legend no entry for them.
    std::vector<double> bosses;
    if (c.autoReglage)
    {
        const auto& conclusion = r.resultatAuto.diagnostic.conclusion;
        s << "<p class=\"auto\">" << html(ligneAuto(r.resultatAuto)) << "</p>\n";
        // The explanation quotes a phrase of Auto's message and appears only if that phrase is in
        // it. Should the message be reworded, this search and the quotation have to follow.
        if (r.resultatAuto.analyse && r.resultatAuto.message.contains(fr(" dB retirés")))
            s << "<p class=\"explication\">" << fr("« ~") << chiffre(conclusion.retrait)
              << fr(" dB retirés » : de combien son réglage abaisse, en moyenne, les bosses ci-dessous (les plus "
                    "hautes comptent plus), mesuré par l'Auto sur les secondes qu'il a écoutées")
              << (c.autoDepuis > 0.0 ? fr(" à partir de ") + texteInstant(c.autoDepuis) : juce::String()) << ".</p>\n";
        // The test is on the analysis and not on success, so the humps found can be listed even
        // under a message saying why Auto failed.
        if (r.resultatAuto.analyse && !conclusion.bosses.empty())
        {
            s << "<table class=\"bosses\"><thead><tr><th>" << fr("Bosse") << "</th><th>" << fr("Hauteur avant (dB)")
              << "</th><th>" << fr("Après (dB)") << "</th></tr></thead><tbody>\n";
            for (const auto& bosse : conclusion.bosses)
            {
                // The same pass fills the table and collects the frequencies that svgSpectres will
                // mark, so the two show the same humps.
                bosses.push_back(bosse.frequence);
                s << "<tr><td class=\"chiffre\">" << autovox::texteHz(bosse.frequence) << "</td><td class=\"chiffre\">"
                  << chiffre(bosse.hauteur) << "</td><td class=\"chiffre\">" << chiffre(bosse.apres) << "</td></tr>\n";
            }
            s << "</tbody></table>\n<p class=\"explication\">"
              << fr("Hauteur : de combien la bosse dépasse le spectre autour d'elle, dans ce que l'Auto a écouté ; "
                    "après : la même mesure une fois son réglage appliqué.")
              << "</p>\n";
        }
    }
    for (const auto& a : b.avertissements)
        s << "<p class=\"petit\">" << fr("Attention : ") << html(a) << "</p>\n";

    const double nyquist = b.frequence / 2.0;
    const auto [bas, haut] = zoneMontree(b, valeurDe(b, Parametre::bas), valeurDe(b, Parametre::haut));
    // The plot runs up to 20 kHz, so the greyed part exists only below that: a 32000 Hz file stops
    // at 16000 Hz and gets the note, a 44100 Hz one reaches 22050 Hz and does not. A missing rate
    // gives no note either.
    const bool coupe = nyquist > 0.0 && nyquist < 20000.0;
    const auto texteNyquist = autovox::texteHz(nyquist);
    // Built once and placed in both legends, since both plots grey the same range.
    const auto auDela = coupe ? "<span class=\"absent\">" + fr("au-delà de ") + texteNyquist +
                                    fr(" : rien dans le fichier (la moitié de sa fréquence d'échantillonnage)") +
                                    "</span>"
                              : juce::String();

    s << "<figure>\n<p class=\"legende\"><span class=\"avant\">" << fr("avant") << "</span><span class=\"apres\">"
      << fr("après") << "</span><span class=\"zone\">" << fr("zone traitée ") << autovox::texteHz(bas) << fr(" – ")
      << autovox::texteHz(haut) << "</span>"
      << (bosses.empty() ? juce::String() : "<span class=\"bosse\">" + fr("bosses traitées par l'Auto") + "</span>")
      << auDela << "</p>\n"
      << svgSpectres(b.mesures, bas, haut, nyquist, bosses) << "\n<figcaption>"
      << fr("Spectre moyen du fichier avant et après, en dB sous son point le plus haut avant : là où la courbe "
            "bleue passe sous la grise, le correcteur a retiré.")
      << "</figcaption></figure>\n";

    // The file's number is handed over as the plot's own, so that the correction plots of a batch
    // stay distinct once gathered in one page.
    s << "<figure>\n<p class=\"legende\">" << auDela << "</p>\n"
      << svgCorrection(b.mesures, nyquist, i + 1) << "\n<figcaption>"
      << fr("Ce qui a été retiré au fil du temps : pour chaque instant (en bas) et chaque bande de fréquences (à "
            "gauche), la coupe la plus profonde, en dB selon l'échelle ; blanc : rien de retiré. La plus profonde "
            "sur tout le fichier : ")
      << "<span class=\"chiffre\">" << chiffre(b.correctionMaximale) << " dB</span>.</figcaption></figure>\n";

    // Three cases: a picture in hand is written inline; one still to be drawn leaves the marker;
    // with neither there is no figure. The shared string must not be read here, because the main
    // thread may not have filled it yet.
    if (b.fenetre.isValid() || r.imageFenetre != nullptr)
        s << "<figure>" << (b.fenetre.isValid() ? imageDuRapport(b.fenetre) : juce::String(marqueFenetre))
          << "<figcaption>" << fr("La fenêtre du plug-in à la fin du fichier. Sa « correction maximale » (")
          << "<span class=\"chiffre\">" << chiffre(b.correctionFinale) << " dB</span>"
          << fr(", écrite avec un point dans la fenêtre) est la coupe la plus profonde de la dernière trame "
                "seulement, et non de tout le fichier comme dans le tableau.")
          << "</figcaption></figure>\n";
    return s + "</section>\n";
}
// To be called once rendreLot has returned and the pictures are drawn, since it reads the strings
// those drawings fill. The text returned is the one remplacerPar gives for the writing of the
// page.
juce::String ecrireRapport(const Commande& lot, const std::vector<ResultatFichier>& resultats)
{
    const auto compte = compter(resultats);
    const int rendus = compte.rendus, echecs = compte.echecs;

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
    // Eight headings, in the order of the cells made by ligneDuLot; adding one also means changing
    // the width of its error cell.
    for (const char* titre : {"Fichier", "Durée", "Format", "Réglages", "Sonie intégrée (LUFS), avant → après",
                              "Crête vraie (dBTP), avant → après", "Coupe la plus profonde (dB)", "Sortie"})
        page << "<th>" << fr(titre) << "</th>";
    page << "</tr></thead>\n<tbody>\n";
    for (size_t i = 0; i < resultats.size(); ++i)
        page << ligneDuLot((int) i, resultats[i]);
    bool avecAuto = false, niveau = false;
    for (const auto& r : resultats)
    {
        // A failed file does not count for Auto's entry, because its row shows the error in place
        // of Auto's line.
        avecAuto = avecAuto || (r.commande.autoReglage && r.erreur.isEmpty());
        niveau = niveau || r.commande.niveauConserve;
    }
    page << "</tbody></table>\n" << lexique(avecAuto, niveau) << "</section>\n";

    for (size_t i = 0; i < resultats.size(); ++i)
    {
        const auto& r = resultats[i];
        // A section made during the render is used as it is; otherwise it is built now from the
        // same result.
        const auto section = r.sectionRapport.isNotEmpty() ? r.sectionRapport : sectionDuRapport((int) i, r);
        // Only now is the picture's text there to take the marker's place. A file name cannot be
        // mistaken for the marker, since html() has escaped its "<". If nothing was drawn, the
        // string is empty and the figure keeps its caption alone.
        page << (r.imageFenetre != nullptr ? section.replace(marqueFenetre, *r.imageFenetre) : section);
    }
    page << "</main>\n</body>\n</html>\n";

    // The size is in UTF-8 bytes and not in characters: an accented letter such as "é" takes two,
    // so a count of characters would cut off the end of the page.
    return remplacerPar(lot.rapport, fr("le rapport"), page.toRawUTF8(), page.getNumBytesAsUTF8());
}

} // namespace sorvelin::rendu
