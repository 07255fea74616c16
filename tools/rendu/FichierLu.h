#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

struct sf_private_tag;

namespace sorvelin::rendu
{

// An audio file read from its start, block after block, through libsndfile:
// WAV (integers of 8 to 32 bits, floating point of 32 or 64 bits, RF64), AIFF,
// FLAC, Ogg Vorbis, Opus and MP3, at their decoded length.
class FichierLu
{
  public:
    FichierLu() = default;
    ~FichierLu();
    FichierLu(const FichierLu&) = delete;
    FichierLu& operator=(const FichierLu&) = delete;

    // Opens `fichier`; empty on success, else the French reason.
    juce::String ouvrir(const juce::File& fichier);

    int canaux() const { return nombreCanaux; }
    double frequence() const { return taux; }
    // Frames the file's header announces; -1 when it does not say.
    juce::int64 annonce() const { return annoncees; }
    // Frames known to be there before decoding: fewer than announced when a
    // WAV or AIFF was cut short; the announced count for other formats, which
    // only decoding tells; -1 when unknown.
    juce::int64 presentes() const { return presents; }
    // Frames handed out so far.
    juce::int64 lues() const { return lus; }
    // Whether decoding stopped before the end of the stream (a file damaged
    // or cut short), rather than at its end.
    bool interrompu() const { return arret; }

    // Reads the next frames into channels 0..canaux()-1 of `tampon`, from
    // sample 0, at most `n` (no more than the buffer holds). Returns how many
    // were read: fewer than `n` only at the end of what can be decoded.
    int lire(juce::AudioBuffer<float>& tampon, int n);

  private:
    sf_private_tag* fichier = nullptr;
    int nombreCanaux = 0;
    double taux = 0.0;
    juce::int64 annoncees = -1, presents = -1, lus = 0;
    bool arret = false;
    std::vector<float> entrelace;
};

} // namespace sorvelin::rendu
