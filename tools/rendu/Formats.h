#pragma once

#include <juce_core/juce_core.h>

namespace sorvelin::rendu
{

// The container an output file is written in, from its extension.
enum class Conteneur
{
    inconnu,
    wav,
    aiff,
    flac
};

// An output file's container and sample format: 16 or 24-bit integers, or 32
// for floating point (WAV only).
struct FormatSortie
{
    Conteneur conteneur = Conteneur::inconnu;
    int bits = 0;

    bool entier() const { return bits != 32; }
};

// What `fichier`'s extension asks for (.wav, .aif, .aiff, .flac, in any
// case), with `bitsDemandes` or, at 0, the container's own depth: 32-bit
// float for WAV, 24-bit for AIFF and FLAC.
FormatSortie formatDeSortie(const juce::File& fichier, int bitsDemandes = 0);

// Why that format cannot be written (extension, depth), in French; empty when
// it can.
juce::String refusFormat(const juce::File& fichier, int bitsDemandes);

// The extension written for a container name given to --format ("wav",
// "aiff", "flac"), or empty.
juce::String extensionDuFormat(const juce::String& nom);

// Whether the file starts as a WAV (RIFF, RF64, BW64) or an AIFF does.
bool commeWavOuAiff(const juce::File& fichier);

// The sample data a WAV (RIFF, RF64) or AIFF header announces, in bytes,
// although the file may have been cut short; -1 for any other file.
juce::int64 octetsAnnonces(const juce::File& fichier);

} // namespace sorvelin::rendu
