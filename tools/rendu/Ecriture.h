#pragma once

// Every file the renderer writes (the audio outputs, the pictures, the
// report) goes through here: written beside its place under a hidden
// temporary name, flushed to the disk and checked, and only then renamed
// over its target. A full disk, a folder that refuses the file or a disk
// error leaves the temporary removed, any previous file of that name as it
// was, and a French reason that names the target and the system's cause.

#include <juce_core/juce_core.h>

namespace sorvelin::rendu
{

// What the system says of an error number (errno), in French: "plus de
// place sur le disque", "permission refusée"; the system's own words for
// the rarer ones.
juce::String raisonSysteme(int erreur);

class Remplacement
{
  public:
    // Opens the temporary file for `cible`. `quoi` names the target in the
    // messages, article included: "la sortie", "l'image", "le rapport".
    Remplacement(const juce::File& cible, const juce::String& quoi);
    // Removes the temporary unless it took the target's place.
    ~Remplacement();
    Remplacement(const Remplacement&) = delete;
    Remplacement& operator=(const Remplacement&) = delete;

    // The open temporary, for a writer that takes a file descriptor; -1 when
    // it could not be created (`terminer` then says why).
    int descripteur() const { return fd; }
    const juce::File& fichierCible() const { return cible; }

    // Appends bytes to the temporary; false once anything failed.
    bool ecrire(const void* octets, size_t n);
    // A writer working on `descripteur()` tells of its failure, with errno.
    void echouer(int erreur);
    bool enEchec() const { return erreurSysteme != 0; }

    // Flushes the temporary to the disk, closes it and renames it over the
    // target. Empty on success, else the French reason; on failure the
    // temporary is gone and the target untouched.
    juce::String terminer();

  private:
    juce::String message() const;
    void abandonner();

    juce::File cible;
    juce::String quoi;
    bool existait = false; // a file of that name was there before
    juce::File fichierTemporaire;
    int fd = -1;
    int erreurSysteme = 0;
    bool creation = false; // the failure was in creating the temporary
    bool enPlace = false;
    int place = -1; // among the temporaries an interruption removes
};

// From now on, a program stopped by Ctrl-C, SIGTERM or SIGHUP first removes
// the temporaries being written (the files they were to replace stay as
// they were), then ends as the signal asks.
void effacerTemporairesSiInterrompu();

// Writes `n` bytes in place of `cible` as above. Empty, or the French reason.
juce::String remplacerPar(const juce::File& cible, const juce::String& quoi, const void* octets, size_t n);

// Whether writing `cible` would take the place of `autre`: the same path, or
// both there and one file on the disk (a path through a symbolic link to a
// folder or to the file, another hard link). The paths alone do not tell
// "dossier-lien/entree.wav" from "dossier/entree.wav".
bool memeFichier(const juce::File& cible, const juce::File& autre);
// What stands for the file on the disk whatever path leads to it (its
// device and inode numbers); empty when there is no such file.
juce::String identite(const juce::File& f);

// Whether a file can be written in `dossier`, tried by creating one there
// (one byte, then removed): the framework's access test holds for root on
// any folder, and says nothing of a full disk. Empty, or the system's reason
// in French.
juce::String essayerEcriture(const juce::File& dossier);

} // namespace sorvelin::rendu
