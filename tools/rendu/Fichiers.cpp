/*
 * Opens audio files for reading, measures the sample data they really contain and picks an output
 * format from an extension. Reading tries JUCE's formats first and falls back on a small parser
 * for 64-bit floating-point WAV. That parser and the frame count share one chunk walker: it hands
 * each chunk header to a callback, which reads what it needs from the same stream and stops the
 * walk at the sample data. The walker repositions the stream before each header, so a callback may
 * leave it anywhere.
 */
#include "tools/rendu/Fichiers.h"

#include <cstring>

namespace sorvelin::rendu
{

namespace
{
constexpr int octetsDouble = 8;
constexpr juce::uint16 formatFlottant = 3;
// With this tag the real sample format is given by a GUID further on in the "fmt " chunk.
constexpr juce::uint16 formatEtendu = 0xFFFE;
// The tail of the KSDATAFORMAT_SUBTYPE_IEEE_FLOAT GUID after its first two bytes.
constexpr unsigned char sousFormatFlottant[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                  0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

struct Morceau
{
    // Four raw characters with no terminating zero, so they must be compared by length and not as
    // a C string.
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
    while (pos + 8 <= fin && flux.setPosition(pos))
    {
        Morceau m;
        if (flux.read(m.id, 4) != 4)
            return;
        // The size is read as unsigned, so a chunk of 2 GB or more does not turn negative once
        // widened to 64 bits.
        const auto t = (juce::uint32)(grosBoutiste ? flux.readIntBigEndian() : flux.readInt());
        m.debut = pos + 8;
        m.taille = t;
        if (!f(m))
            return;
        // Chunks are padded to an even length and the declared size leaves the padding out: one at
        // 12 with 17 bytes of payload is followed by the next at 12 + 8 + 17 + 1 = 38.
        pos = m.debut + m.taille + (m.taille & 1);
    }
}

bool est(const Morceau& m, const char* id)
{
    return std::memcmp(m.id, id, 4) == 0;
}

// 64-bit floating-point PCM in a WAV file, handed out as 32-bit floats.
class LecteurWav64 : public juce::AudioFormatReader
{
  public:
    // The base class takes ownership of `flux`. The fields describe what is handed out, 32-bit
    // floats, and not the 64-bit samples stored in the file; `debut` is the byte offset of the
    // first frame.
    LecteurWav64(juce::InputStream* flux, int canaux, double taux, juce::int64 debut, juce::int64 longueur)
        : juce::AudioFormatReader(flux, "WAV 64 bits"), debutDonnees(debut)
    {
        numChannels = (unsigned int) canaux;
        sampleRate = taux;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        lengthInSamples = longueur;
    }

    // JUCE passes int pointers even for floating-point readers; the buffers really receive floats.
    // Null destinations are skipped. Everything is zeroed first, so channels the file lacks,
    // frames past its end and a short read all come out as silence, and the result is true in
    // those cases too.
    bool readSamples(int* const* destination, int canauxDestination, int decalage, juce::int64 premier,
                     int nombre) override
    {
        const int canaux = (int) numChannels;
        for (int c = 0; c < canauxDestination; ++c)
            if (destination[c] != nullptr)
                std::memset(destination[c] + decalage, 0, sizeof(float) * (size_t) nombre);

        // With 1000 frames in the file, a request for 256 from frame 900 decodes 100 and leaves
        // 156 at zero.
        const juce::int64 disponibles = juce::jlimit<juce::int64>(0, nombre, lengthInSamples - premier);
        // The product starts from the 64-bit `premier`, so offsets past 2 GB do not overflow.
        // Stereo frame 900 lies 900 * 2 * 8 = 14400 bytes into the data.
        if (disponibles <= 0 || !input->setPosition(debutDonnees + premier * canaux * octetsDouble))
            return true;
        tampon.resize((size_t) (disponibles * canaux * octetsDouble));
        // The integer division drops a frame that was only partly read.
        const int lus = input->read(tampon.data(), (int) tampon.size()) / (canaux * octetsDouble);
        for (int i = 0; i < lus; ++i)
            for (int c = 0; c < std::min(canaux, canauxDestination); ++c)
                if (destination[c] != nullptr)
                {
                    // Stored little-endian, whatever this machine is.
                    const auto brut =
                        juce::ByteOrder::littleEndianInt64(&tampon[(size_t) ((i * canaux + c) * octetsDouble)]);
                    double v;
                    // Copying the bytes gives the double its bit pattern without breaking the
                    // aliasing rules.
                    std::memcpy(&v, &brut, sizeof v);
                    reinterpret_cast<float*>(destination[c])[decalage + i] = (float) v;
                }
        return true;
    }

  private:
    juce::int64 debutDonnees;
    std::vector<char> tampon;
};

// Returns null unless the file is a plain RIFF WAVE whose "fmt " chunk, met before "data",
// describes 64-bit floating point.
std::unique_ptr<juce::AudioFormatReader> lecteurWav64(const juce::File& fichier)
{
    std::unique_ptr<juce::FileInputStream> flux(fichier.createInputStream());
    if (flux == nullptr || flux->getTotalLength() < 12)
        return {};
    char riff[4], wave[4];
    flux->read(riff, 4);
    flux->readInt();
    flux->read(wave, 4);
    if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(wave, "WAVE", 4) != 0)
        return {};

    int canaux = 0, bits = 0;
    double taux = 0.0;
    bool flottant = false;
    juce::int64 debut = -1, taille = 0;
    parcourir(*flux, false, 12,
              [&](const Morceau& m)
              {
                  if (est(m, "fmt ") && m.taille >= 16)
                  {
                      const auto format = (juce::uint16) flux->readShort();
                      canaux = (juce::uint16) flux->readShort();
                      taux = (juce::uint32) flux->readInt();
                      // Byte rate and block alignment are passed over to reach the bit depth.
                      flux->readInt();
                      flux->readShort();
                      bits = (juce::uint16) flux->readShort();
                      flottant = format == formatFlottant;
                      if (format == formatEtendu && m.taille >= 40)
                      {
                          // Skips the extension's size, the valid bits and the channel mask, which
                          // stand before the GUID.
                          flux->readShort();
                          flux->readShort();
                          flux->readInt();
                          unsigned char guid[16];
                          flottant = flux->read(guid, 16) == 16 && guid[0] == formatFlottant && guid[1] == 0 &&
                                     std::memcmp(guid + 2, sousFormatFlottant, sizeof sousFormatFlottant) == 0;
                      }
                  }
                  else if (est(m, "data"))
                  {
                      debut = m.debut;
                      taille = m.taille;
                      return false;
                  }
                  return true;
              });
    if (!flottant || bits != 64 || canaux <= 0 || taux <= 0.0 || debut < 0)
        return {};
    // This is the declared length: in a file cut short, the frames that are not there read as
    // zeros. `release` passes the stream on to the reader.
    const auto longueur = taille / (canaux * octetsDouble);
    return std::make_unique<LecteurWav64>(flux.release(), canaux, taux, debut, longueur);
}
} // namespace

std::unique_ptr<juce::AudioFormatReader> ouvrirLecteur(const juce::File& fichier)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    if (std::unique_ptr<juce::AudioFormatReader> l{formats.createReaderFor(fichier)})
        return l;
    return lecteurWav64(fichier);
}

juce::int64 tramesPresentes(const juce::File& fichier, int octetsParTrame)
{
    std::unique_ptr<juce::FileInputStream> flux(fichier.createInputStream());
    if (flux == nullptr || octetsParTrame <= 0 || flux->getTotalLength() < 12)
        return -1;
    char entete[4], genre[4];
    flux->read(entete, 4);
    flux->readInt();
    flux->read(genre, 4);
    const juce::int64 longueurFichier = flux->getTotalLength();

    juce::int64 octets = -1;
    const bool rf64 = std::memcmp(entete, "RF64", 4) == 0 || std::memcmp(entete, "BW64", 4) == 0;
    if (std::memcmp(entete, "RIFF", 4) == 0 || rf64)
    {
        juce::int64 tailleRf64 = -1;
        parcourir(*flux, false, 12,
                  [&](const Morceau& m)
                  {
                      // An RF64 file keeps its 64-bit data size here, after the 64-bit RIFF size,
                      // because the 32-bit field of "data" cannot hold it. "ds64" comes before
                      // "data", so the size is known when needed.
                      if (est(m, "ds64") && m.taille >= 16)
                      {
                          flux->readInt64();
                          tailleRf64 = flux->readInt64();
                      }
                      if (!est(m, "data"))
                          return true;
                      const juce::int64 declare = rf64 && tailleRf64 >= 0 ? tailleRf64 : m.taille;
                      // A header declaring 1000 bytes from offset 44 in a file of 444 gives 400,
                      // or 100 frames of 4 bytes.
                      octets = std::min(declare, longueurFichier - m.debut);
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
                      // The SSND payload opens with two 32-bit fields, the offset and the block
                      // size; the samples start `decalage` bytes after those 8.
                      const auto decalage = (juce::uint32) flux->readIntBigEndian();
                      const juce::int64 debut = m.debut + 8 + decalage;
                      octets = std::min(m.taille - 8 - (juce::int64) decalage, longueurFichier - debut);
                      return false;
                  });
    }
    return octets < 0 ? -1 : octets / octetsParTrame;
}

FormatSortie formatDeSortie(const juce::File& fichier)
{
    const auto extension = fichier.getFileExtension().toLowerCase();
    if (extension == ".wav")
        return FormatSortie::wav;
    if (extension == ".aif" || extension == ".aiff")
        return FormatSortie::aiff;
    return FormatSortie::inconnu;
}

} // namespace sorvelin::rendu
