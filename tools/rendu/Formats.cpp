/*
 * Decides which container and sample depth an output file gets, and recognises WAV and AIFF input
 * from its first bytes. The output side works from names alone: an unknown container is the sign
 * of refusal, which a second function turns into a message by asking the same question with and
 * without the requested depth. The input side reads headers without decoding, walking the chunks
 * until the sample data to find the size it declares, whatever the file really holds.
 */
#include "tools/rendu/Formats.h"

#include "quendal/Texte.h"

#include <cstring>

namespace sorvelin::rendu
{

using quendal::fr;

namespace
{
struct Morceau
{
    char id[4]{};
    juce::int64 debut = 0;  // of its payload
    juce::int64 taille = 0; // as declared
};

// Walks the chunks of a RIFF/RF64 (little-endian) or FORM (big-endian) file,
// calling `f` for each until it returns false.
template <typename F> void parcourir(juce::InputStream& flux, bool grosBoutiste, juce::int64 premier, F f)
{
    juce::int64 pos = premier;
    const juce::int64 fin = flux.getTotalLength();
    // The position is set anew for each chunk, so `f` can read any part of the payload without
    // upsetting the walk.
    while (pos + 8 <= fin && flux.setPosition(pos))
    {
        Morceau m;
        if (flux.read(m.id, 4) != 4)
            return;
        const auto t = (juce::uint32)(grosBoutiste ? flux.readIntBigEndian() : flux.readInt());
        m.debut = pos + 8;
        m.taille = t;
        if (!f(m))
            return;
        // Skips the padding byte after an odd size, which the size does not count: 5 bytes of
        // payload take up 6.
        pos = m.debut + m.taille + (m.taille & 1);
    }
}

bool est(const Morceau& m, const char* id)
{
    return std::memcmp(m.id, id, 4) == 0;
}
} // namespace

FormatSortie formatDeSortie(const juce::File& fichier, int bitsDemandes)
{
    const auto extension = fichier.getFileExtension().toLowerCase();
    FormatSortie f;
    if (extension == ".wav")
        f = {Conteneur::wav, 32};
    else if (extension == ".aif" || extension == ".aiff")
        f = {Conteneur::aiff, 24};
    else if (extension == ".flac")
        f = {Conteneur::flac, 24};
    else
        return {};
    // The requested depth replaces the default before the check, so both go through the same rule:
    // 32 bits pass for WAV, while .flac with 32 gives the unknown format.
    if (bitsDemandes != 0)
        f.bits = bitsDemandes;
    const bool permis = f.bits == 16 || f.bits == 24 || (f.bits == 32 && f.conteneur == Conteneur::wav);
    return permis ? f : FormatSortie{};
}

juce::String refusFormat(const juce::File& fichier, int bitsDemandes)
{
    // Asking without a depth tests the extension alone, so the message below about bits appears
    // just for an extension that is accepted.
    if (formatDeSortie(fichier).conteneur == Conteneur::inconnu)
        return fr("extension de sortie non prise en charge : « ") + fichier.getFileExtension() +
               fr(" » (.wav, .aif, .aiff ou .flac attendu).");
    if (formatDeSortie(fichier, bitsDemandes).conteneur == Conteneur::inconnu)
        return fr("--bits ") + juce::String(bitsDemandes) + fr(" : ") + fichier.getFileExtension() +
               fr(" s'écrit en 16 ou 24 bits (32 bits flottants : WAV seulement).");
    return {};
}

// Both "aiff" and "aif" give ".aiff"; spaces around the name and its case do not matter.
juce::String extensionDuFormat(const juce::String& nom)
{
    const auto n = nom.trim().toLowerCase();
    if (n == "wav")
        return ".wav";
    if (n == "aiff" || n == "aif")
        return ".aiff";
    if (n == "flac")
        return ".flac";
    return {};
}

bool commeWavOuAiff(const juce::File& fichier)
{
    std::unique_ptr<juce::FileInputStream> flux(fichier.createInputStream());
    char entete[12] = {};
    if (flux == nullptr || flux->read(entete, 12) != 12)
        return false;
    // Bytes 0 to 3 name the envelope, 4 to 7 its size and 8 to 11 the content. The last must be
    // checked as well, since RIFF and FORM also wrap other kinds of data. A file under 12 bytes
    // has been turned down above.
    const bool riff = std::memcmp(entete, "RIFF", 4) == 0 || std::memcmp(entete, "RF64", 4) == 0 ||
                      std::memcmp(entete, "BW64", 4) == 0;
    const bool form = std::memcmp(entete, "FORM", 4) == 0;
    return (riff && std::memcmp(entete + 8, "WAVE", 4) == 0) ||
           (form && (std::memcmp(entete + 8, "AIFF", 4) == 0 || std::memcmp(entete + 8, "AIFC", 4) == 0));
}

juce::int64 octetsAnnonces(const juce::File& fichier)
{
    std::unique_ptr<juce::FileInputStream> flux(fichier.createInputStream());
    if (flux == nullptr || flux->getTotalLength() < 12)
        return -1;
    char entete[4], genre[4];
    flux->read(entete, 4);
    flux->readInt();
    flux->read(genre, 4);

    juce::int64 octets = -1;
    const bool rf64 = std::memcmp(entete, "RF64", 4) == 0 || std::memcmp(entete, "BW64", 4) == 0;
    if (std::memcmp(entete, "RIFF", 4) == 0 || rf64)
    {
        juce::int64 tailleRf64 = -1;
        parcourir(*flux, false, 12,
                  [&](const Morceau& m)
                  {
                      // RF64 files carry the true data size as the second 64-bit value of this
                      // chunk, which precedes "data".
                      if (est(m, "ds64") && m.taille >= 16)
                      {
                          flux->readInt64();
                          tailleRf64 = flux->readInt64();
                      }
                      if (!est(m, "data"))
                          return true;
                      // Not limited to the file's length, so that a caller can compare it with
                      // what is there and notice a cut.
                      octets = rf64 && tailleRf64 >= 0 ? tailleRf64 : m.taille;
                      return false;
                  });
    }
    else if (std::memcmp(entete, "FORM", 4) == 0)
    {
        parcourir(*flux, true, 12,
                  [&](const Morceau& m)
                  {
                      if (!est(m, "SSND"))
                          return true;
                      const auto decalage = (juce::uint32) flux->readIntBigEndian();
                      // Leaves out the two 32-bit fields that open the payload and the offset: a
                      // chunk of 1008 bytes with offset 0 announces 1000. A chunk too small for
                      // them counts as 0.
                      octets = std::max<juce::int64>(0, m.taille - 8 - (juce::int64) decalage);
                      return false;
                  });
    }
    return octets;
}

} // namespace sorvelin::rendu
