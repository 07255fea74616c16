#pragma once

#include "tools/rendu/Formats.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

struct sf_private_tag;

namespace sorvelin::rendu
{

class Remplacement;

// An output file written through libsndfile: WAV (32-bit float, or 16/24-bit
// integers; RF64 past 4 GB), AIFF or FLAC. Integer samples are clipped at
// full scale (and counted); 16-bit ones get TPDF dither, the same for every
// run so that a render is reproducible to the byte.
class FichierEcrit
{
  public:
    FichierEcrit() = default;
    ~FichierEcrit();
    FichierEcrit(const FichierEcrit&) = delete;
    FichierEcrit& operator=(const FichierEcrit&) = delete;

    // Starts the file in `destination`'s temporary; empty on success, else
    // the French reason. A WAV expected to outgrow 4 GB, or of unknown length
    // (`tramesPrevues` < 0), is written as RF64. A failure to write is told
    // to `destination`, which says why once it is finished.
    juce::String ouvrir(Remplacement& destination, FormatSortie format, double frequence, int canaux,
                        juce::int64 tramesPrevues);

    // Frames [debut, debut + n) of `tampon`'s first channels.
    bool ecrire(const juce::AudioBuffer<float>& tampon, int debut, int n);

    // Finishes the file (its header, FLAC's checksum); false if that failed.
    bool fermer();

    // Samples beyond full scale clipped by an integer format.
    juce::int64 ecretes() const { return ecretesTotal; }

  private:
    // Tells the destination of a failed write (with errno as it stands).
    bool ecrits(bool tous);

    sf_private_tag* fichier = nullptr;
    Remplacement* destination = nullptr;
    FormatSortie format;
    int canaux = 0;
    juce::int64 ecretesTotal = 0;
    juce::Random alea{0x536f72}; // the dither's source, seeded alike for every file
    std::vector<float> flottants;
    std::vector<int> entiers;
};

} // namespace sorvelin::rendu
