/*
 * Prints each file's buffered lines in input order, whatever order the files finish in. Each
 * worker reports through its file's index, while `rafraichir` reads the progress of all of them
 * for the status line. The list of files is fixed by the constructor, so indexing needs no lock;
 * percentages and end flags are atomic, and `verrou` covers the buffered lines, the print position
 * and the terminal.
 */
#include "tools/rendu/SuiviLot.h"

#include "quendal/Texte.h"

#include <unistd.h>

namespace sorvelin::rendu
{

using quendal::fr;

namespace
{
constexpr double dureeLongue = 20.0; // seconds of audio from which a lone file's progress is shown
}

SuiviLot::SuiviLot(const juce::StringArray& noms, std::vector<double> durees) : terminal(isatty(fileno(stderr)) != 0)
{
    for (int i = 0; i < noms.size(); ++i)
    {
        // Held by pointer because its atomics make a `Fichier` impossible to move when the vector
        // grows.
        auto f = std::make_unique<Fichier>();
        f->nom = noms[i];
        f->duree = (size_t) i < durees.size() ? durees[(size_t) i] : 0.0;
        fichiers.push_back(std::move(f));
    }
}

void SuiviLot::commencer(int i)
{
    fichiers[(size_t) i]->pourcent = 0;
}

void SuiviLot::avancer(int i, double part)
{
    auto& f = *fichiers[(size_t) i];
    const int pourcent = juce::jlimit(0, 100, (int) (part * 100.0));
    f.pourcent = pourcent;
    if (fichiers.size() != 1 || f.duree < dureeLongue)
        return;

    // A lone file: its own progress line, as the renderer always showed it.
    const int montre = terminal ? pourcent : pourcent / 10 * 10;
    // Prints only on an increase. At 37 % a log shows 30 and a terminal 37; 0 is shown too, since
    // `affiche` starts at -1.
    if (montre <= f.affiche)
        return;
    f.affiche = montre;
    std::lock_guard<std::mutex> l(verrou);
    ecrire(stderr, juce::String(terminal ? "\r" : "") + fr("rendu : ") + juce::String(montre) + " %" +
                       (terminal && montre < 100 ? "" : "\n"));
}

void SuiviLot::ajouter(int i, std::FILE* flux, const juce::String& ligne)
{
    std::lock_guard<std::mutex> l(verrou);
    fichiers[(size_t) i]->lignes.emplace_back(flux, ligne);
}

void SuiviLot::terminer(int i)
{
    std::lock_guard<std::mutex> l(verrou);
    auto& f = *fichiers[(size_t) i];
    f.fini = true;
    // A lone file that ended before 100 % left its progress line open, so it is closed before
    // other text follows.
    if (fichiers.size() == 1 && terminal && f.affiche >= 0 && f.affiche < 100)
        ecrire(stderr, "\n");
    // If the second file ends first, nothing is printed yet; when the first one ends, this loop
    // prints both.
    while (prochain < fichiers.size() && fichiers[prochain]->fini)
    {
        effacerLigneDEtat();
        for (const auto& [flux, ligne] : fichiers[prochain]->lignes)
            ecrire(flux, ligne + "\n");
        fichiers[prochain]->lignes.clear();
        ++prochain;
    }
}

void SuiviLot::rafraichir()
{
    if (!terminal || fichiers.size() < 2)
        return;
    std::lock_guard<std::mutex> l(verrou);
    int faits = 0;
    juce::StringArray enCours;
    for (const auto& f : fichiers)
    {
        if (f->fini)
            ++faits;
        else if (const int p = f->pourcent; p >= 0)
            enCours.add(f->nom + " " + juce::String(p) + " %");
    }
    if (faits == (int) fichiers.size())
        return effacerLigneDEtat();
    auto ligne = juce::String(faits) + "/" + juce::String((int) fichiers.size()) + fr(" fichiers rendus");
    if (!enCours.isEmpty())
        ligne << fr(" — en cours : ") << enCours.joinIntoString(", ");
    ecrire(stderr, "\r\x1b[K" + ligne.substring(0, 200));
    ligneDEtat = true;
}

// Both callers already hold `verrou`, which is not recursive, so it must not be locked here.
void SuiviLot::effacerLigneDEtat()
{
    if (ligneDEtat)
        ecrire(stderr, "\r\x1b[K");
    ligneDEtat = false;
}

void SuiviLot::ecrire(std::FILE* flux, const juce::String& texte)
{
    std::fputs(texte.toRawUTF8(), flux);
    std::fflush(flux);
}

} // namespace sorvelin::rendu
