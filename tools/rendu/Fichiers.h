#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace sorvelin::rendu
{

// An audio file opened for reading: JUCE's readers, plus one of our own for
// 64-bit floating-point WAV, which JUCE does not read.
std::unique_ptr<juce::AudioFormatReader> ouvrirLecteur(const juce::File& fichier);

// How many sample frames the file really holds in its data chunk (WAV,
// RF64, AIFF, AIFF-C), which is less than its header announces when the
// file was cut short; -1 when the chunks cannot be read.
juce::int64 tramesPresentes(const juce::File& fichier, int octetsParTrame);

// What the output file's extension asks for.
enum class FormatSortie
{
    inconnu,
    wav, // 32-bit floating point
    aiff // 24-bit integer
};

FormatSortie formatDeSortie(const juce::File& fichier);

} // namespace sorvelin::rendu
