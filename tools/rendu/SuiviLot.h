#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace sorvelin::rendu
{

// What a batch shows while it runs. Each file's lines (its Auto line,
// warnings, summary) are printed once it and every file before it are done,
// so the output reads in input order however many files run at once. A lone
// file shows its progress as before (every percent on a terminal, every ten
// in a log, from 20 seconds of audio); a batch on a terminal keeps one
// status line: files done over total and the files under way.
class SuiviLot
{
  public:
    SuiviLot(const juce::StringArray& nomsDesFichiers, std::vector<double> durees);

    // From the file's worker.
    void commencer(int fichier);
    void avancer(int fichier, double part);

    // A line of the file's output, for the standard output or the error
    // stream, kept until its turn.
    void ajouter(int fichier, std::FILE* flux, const juce::String& ligne);
    // The file is done: prints every file whose turn has come.
    void terminer(int fichier);

    // On the main thread, now and then: redraws the status line.
    void rafraichir();

  private:
    struct Fichier
    {
        juce::String nom;
        double duree = 0.0;
        std::atomic<int> pourcent{-1}; // -1 before it starts
        std::atomic<bool> fini{false};
        std::vector<std::pair<std::FILE*, juce::String>> lignes;
        int affiche = -1; // progress last shown, for a lone file
    };

    void effacerLigneDEtat();
    void ecrire(std::FILE* flux, const juce::String& texte);

    std::vector<std::unique_ptr<Fichier>> fichiers;
    const bool terminal;
    std::mutex verrou; // the lines, the next file to print, the terminal
    size_t prochain = 0;
    bool ligneDEtat = false;
};

} // namespace sorvelin::rendu
