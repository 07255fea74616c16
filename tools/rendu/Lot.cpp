/*
 * Checks a batch before anything is rendered, renders its files on one or several threads, then
 * sums up how it went. verifierLot compares the paths the batch would write and makes their
 * folders; rendreLot then takes each input through rendreFichier, where an error text filled by
 * one stage keeps the later ones from running. Workers share an atomic index and write their own
 * slots of the results, while the calling thread serves their drawing requests. compter,
 * ligneDeFin and statutDuLot work from the finished results alone.
 */
#include "tools/rendu/Lot.h"

#include "quendal/Texte.h"
#include "tools/rendu/Ecriture.h"
#include "tools/rendu/Rapport.h"

#include <atomic>
#include <set>
#include <thread>

namespace sorvelin::rendu
{

using quendal::fr;

namespace
{
// Why nothing can be written in `dossier`, nor made where it is missing,
// or nothing: a file is tried in its nearest existing ancestor.
juce::String refusDuDossier(juce::File dossier)
{
    // Climbs until something exists; the root is its own parent, which ends the loop. For /a/b/c
    // where only /a exists, the trial is made in /a.
    while (!dossier.exists() && dossier.getParentDirectory() != dossier)
        dossier = dossier.getParentDirectory();
    if (!dossier.isDirectory())
        return dossier.getFullPathName() + fr(" n'est pas un dossier");
    return essayerEcriture(dossier);
}

// A path as the file system tells paths apart.
juce::String cle(const juce::File& f)
{
    // Where case does not count, "Voix.wav" and "voix.wav" get the same key and are seen as one
    // file.
    return juce::File::areFileNamesCaseSensitive() ? f.getFullPathName() : f.getFullPathName().toLowerCase();
}

// For the second of five inputs: "[2/5] voix.wav : ". A single input needs no prefix.
juce::String prefixeDe(const Commande& lot, int i, const Commande& c)
{
    const auto nombre = (int) lot.entrees.size();
    return nombre > 1 ? "[" + juce::String(i + 1) + "/" + juce::String(nombre) + "] " + c.entree.getFileName() + " : "
                      : juce::String();
}

// r.erreur is the gate between stages: the output check, Auto and the render each run only while
// it is empty. The report section and the closing messages are made in either case.
ResultatFichier rendreFichier(const Commande& lot, int i, SuiviLot& suivi, FilPrincipal& fil)
{
    ResultatFichier r;
    auto& c = r.commande;
    c = lot.pour(lot.entrees[(size_t) i]);
    suivi.commencer(i);
    const auto prefixe = prefixeDe(lot, i, c);
    // With json set, messages move to stderr, leaving stdout free of them.
    std::FILE* messages = c.json ? stderr : stdout;

    for (const auto& e : c.entrees)
        if (memeFichier(c.sortie, e))
            r.erreur =
                fr("la sortie ") + c.sortie.getFullPathName() + fr(" serait une des entrées : rien n'est écrit.");
    if (r.erreur.isEmpty())
        r.erreur = verifierSortie(c);
    if (r.erreur.isEmpty() && c.autoReglage)
    {
        r.erreur = ecouterPourAuto(c, r.resultatAuto);
        if (r.erreur.isEmpty())
        {
            suivi.ajouter(i, messages, prefixe + r.resultatAuto.message);
            // From here the file's command carries Auto's values, so the render and the results
            // handed back agree on them. An Auto that did not succeed but gave no error still
            // leads to a render; statutDuLot looks at that case.
            c = avecValeursAuto(c, r.resultatAuto);
        }
    }
    // The report's window picture is drawn on the main thread while the
    // renders go on.
    FenetrePrete fenetrePrete;
    if (c.rapport != juce::File() && c.image == juce::File())
    {
        // The callback holds its own reference to the string, which therefore stays alive and in
        // place while `r` is moved into the results and the picture is still to be drawn.
        r.imageFenetre = std::make_shared<juce::String>();
        fenetrePrete = [image = r.imageFenetre](const juce::Image& fenetre) { *image = imageDuRapport(fenetre); };
    }
    // These callbacks refer to this function's locals, so rendre must be done with them when it
    // returns.
    if (r.erreur.isEmpty())
        r.erreur = rendre(
            c, r.bilan, [&](double part) { suivi.avancer(i, part); },
            [&](const std::function<void()>& dessin) { fil.executer(dessin); },
            [&](std::function<void()> dessin) { fil.confier(std::move(dessin)); }, fenetrePrete);

    // The report's part for this file, made here beside the other renders
    // rather than after them all.
    if (lot.rapport != juce::File())
    {
        r.sectionRapport = sectionDuRapport(i, r);
        // Must come after the section, which has by now taken in the picture; letting it go keeps
        // a long batch from holding a window image per file.
        r.bilan.fenetre = {};
    }

    if (r.erreur.isNotEmpty())
        suivi.ajouter(i, stderr, "sorvelin-rendu : " + prefixe + r.erreur);
    else
    {
        if (lot.entrees.size() > 1)
            suivi.ajouter(i, stderr, prefixe + fr("→ ") + c.sortie.getFullPathName());
        for (const auto& a : r.bilan.avertissements)
            suivi.ajouter(i, stderr, "sorvelin-rendu : " + prefixe + fr("attention : ") + a.texte);
        if (!c.json)
            suivi.ajouter(i, stdout, resume(c, r.bilan));
    }
    return r;
}
} // namespace

juce::String verifierLot(const Commande& lot)
{
    std::set<juce::String> sorties, images, entrees;
    // An input is known by its path and by the file it is on the disk,
    // which another path may reach (a link).
    for (const auto& e : lot.entrees)
    {
        entrees.insert(cle(e));
        // An empty identity is kept out of the set: otherwise estEntree would take each path
        // without an identity for an input.
        if (const auto i = identite(e); i.isNotEmpty())
            entrees.insert(i);
    }
    const auto estEntree = [&entrees](const juce::File& f)
    { return entrees.count(cle(f)) != 0 || entrees.count(identite(f)) != 0; };
    std::vector<juce::File> aEcrire;
    for (const auto& e : lot.entrees)
    {
        const auto c = lot.pour(e);
        if (auto refus = verifierSortie(c); refus.isNotEmpty())
            return refus;
        if (!sorties.insert(cle(c.sortie)).second)
            return fr("deux entrées donneraient la même sortie ") + c.sortie.getFullPathName() +
                   fr(" : rien n'est rendu.");
        if (c.image != juce::File() && !images.insert(cle(c.image)).second)
            return fr("deux entrées donneraient la même image ") + c.image.getFullPathName() +
                   fr(" : rien n'est rendu.");
        if (c.image != juce::File() && (sorties.count(cle(c.image)) != 0 || estEntree(c.image)))
            return fr("l'image ") + c.image.getFullPathName() + fr(" prendrait la place d'une entrée ou d'une sortie.");
        aEcrire.push_back(c.sortie);
        if (c.image != juce::File())
            aEcrire.push_back(c.image);
    }
    // The loop above compares a picture only with the outputs met so far; this catches the first
    // file's picture landing on the second file's output.
    for (const auto& s : sorties)
        if (images.count(s) != 0)
            return fr("une image prendrait la place d'une sortie : rien n'est rendu.");

    if (lot.rapport != juce::File())
    {
        // Tested once the sets of outputs and pictures are complete, so the report is compared
        // with them all.
        const auto r = cle(lot.rapport);
        if (estEntree(lot.rapport) || sorties.count(r) != 0 || images.count(r) != 0)
            return fr("le rapport ") + lot.rapport.getFullPathName() +
                   fr(" prendrait la place d'une entrée, d'une sortie ou d'une image.");
        if (lot.rapport.isDirectory())
            return fr("--rapport est un dossier : ") + lot.rapport.getFullPathName();
        aEcrire.push_back(lot.rapport);
    }

    // Every folder something will be written in: all looked at first, made
    // only once all can be.
    std::set<juce::String> vus;
    std::vector<juce::File> dossiers;
    for (const auto& f : aEcrire)
        if (vus.insert(f.getParentDirectory().getFullPathName()).second)
            dossiers.push_back(f.getParentDirectory());
    for (const auto& d : dossiers)
        if (const auto refus = refusDuDossier(d); refus.isNotEmpty())
            return fr("impossible d'écrire dans le dossier ") + d.getFullPathName() + " (" + refus +
                   fr(") : rien n'est rendu.");
    for (const auto& d : dossiers)
        if (!d.createDirectory().wasOk())
            return fr("impossible de créer le dossier ") + d.getFullPathName() + fr(" : rien n'est rendu.");
    return {};
}

std::vector<ResultatFichier> rendreLot(const Commande& lot, SuiviLot& suivi, FilPrincipal& fil)
{
    const int nombre = (int) lot.entrees.size();
    std::vector<ResultatFichier> resultats((size_t) nombre);
    // Eight tasks for three files give three threads; zero tasks count as one. An empty batch
    // gives 0 and goes through the loop below without a turn.
    const int taches = std::min(std::max(1, lot.taches), nombre);
    if (taches <= 1)
    {
        for (int i = 0; i < nombre; ++i)
        {
            resultats[(size_t) i] = rendreFichier(lot, i, suivi, fil);
            suivi.terminer(i);
        }
        return resultats;
    }

    // Each worker takes the next file until none is left; the main thread
    // draws pictures for them and keeps the status line.
    std::atomic<int> suivant{0}, finis{0};
    std::vector<std::thread> ouvriers;
    for (int t = 0; t < taches; ++t)
        ouvriers.emplace_back(
            [&]
            {
                // The atomic increment gives each index to one worker only. Each writes its own
                // slot of a vector sized beforehand, so no lock is needed as long as the vector is
                // not resized.
                for (int i = suivant++; i < nombre; i = suivant++)
                {
                    resultats[(size_t) i] = rendreFichier(lot, i, suivi, fil);
                    suivi.terminer(i);
                    // Counted before the wake-up: the other way round, the main thread could read
                    // the old count and go back to waiting.
                    ++finis;
                    fil.reveiller();
                }
            });
    // Serving comes before joining, since a worker may need a picture drawn by this thread before
    // it can finish.
    fil.servir([&] { return finis.load() == nombre; }, [&] { suivi.rafraichir(); }, 250);
    for (auto& o : ouvriers)
        o.join();
    return resultats;
}

Compte compter(const std::vector<ResultatFichier>& resultats)
{
    Compte n;
    for (const auto& r : resultats)
    {
        // The conditional yields the counter itself, so the increment lands on the one chosen.
        ++(r.erreur.isEmpty() ? n.rendus : n.echecs);
        if (r.erreur.isEmpty())
            n.avertissements += (int) r.bilan.avertissements.size();
    }
    return n;
}

juce::String ligneDeFin(const Compte& n)
{
    // Zero and one take the singular: with none rendered and two failed, the line reads "Terminé :
    // 0 fichier rendu sur 2, 2 en erreur."
    const int total = n.rendus + n.echecs;
    auto ligne = fr("Terminé : ") + juce::String(n.rendus) +
                 (n.rendus > 1 ? fr(" fichiers rendus sur ") : fr(" fichier rendu sur ")) + juce::String(total);
    if (n.echecs > 0)
        ligne << ", " << n.echecs << fr(" en erreur");
    if (n.avertissements > 0)
        ligne << ", " << n.avertissements << (n.avertissements > 1 ? fr(" avertissements") : fr(" avertissement"));
    return ligne + ".";
}

int statutDuLot(const std::vector<ResultatFichier>& resultats)
{
    int statut = 0;
    for (const auto& r : resultats)
    {
        // A failed file settles the status at once; 3 is only remembered, since a later file may
        // still have failed.
        if (r.erreur.isNotEmpty())
            return 1;
        if (r.commande.autoStrict && !r.resultatAuto.reussi)
            statut = 3;
    }
    return statut;
}

} // namespace sorvelin::rendu
