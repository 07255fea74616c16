/*
 * Opens an audio file through libsndfile and hands it out as blocks of float samples, one buffer
 * channel per file channel. Opening first turns down paths that cannot be read, each with its own
 * message, then works out how many frames the file holds and how many its header promises. Reading
 * needs a successful opening, moves forward through the stream and keeps the running count and the
 * damage flag that the accessors report.
 */
#include "tools/rendu/FichierLu.h"

#include "quendal/Texte.h"
#include "tools/rendu/Formats.h"

#include <sndfile.h>

namespace sorvelin::rendu
{

using quendal::fr;

namespace
{
// Bytes a frame takes in an uncompressed file, per channel; 0 otherwise.
int octetsParEchantillon(int format)
{
    // The mask drops the container bits, so a 16-bit WAV and a 16-bit AIFF both give 2. Compressed
    // encodings give 0, as their byte count says nothing about frames.
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return 1;
    case SF_FORMAT_PCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4;
    case SF_FORMAT_DOUBLE:
        return 8;
    default:
        return 0;
    }
}
} // namespace

FichierLu::~FichierLu()
{
    if (fichier != nullptr)
        sf_close(fichier);
}

juce::String FichierLu::ouvrir(const juce::File& chemin)
{
    if (chemin.isDirectory())
        return fr("l'entrée est un dossier, pas un fichier audio : ") + chemin.getFullPathName();
    if (!chemin.existsAsFile())
        return fr("fichier d'entrée introuvable : ") + chemin.getFullPathName();
    if (!chemin.hasReadAccess())
        return fr("fichier d'entrée illisible (droits d'accès) : ") + chemin.getFullPathName();
    if (chemin.getSize() == 0)
        return fr("le fichier d'entrée est vide (0 octet) : ") + chemin.getFullPathName();

    // libsndfile expects a zeroed structure when it opens a file for reading.
    SF_INFO info{};
    fichier = sf_open(chemin.getFullPathName().toRawUTF8(), SFM_READ, &info);
    if (fichier == nullptr)
    {
        // A WAV or AIFF whose header itself was cut short.
        if (commeWavOuAiff(chemin))
            return fr("le fichier d'entrée est tronqué ou abîmé : son en-tête WAV ou AIFF est incomplet (") +
                   chemin.getFileName() + ").";
        return fr("format non reconnu (WAV, AIFF, FLAC, Ogg Vorbis, Opus ou MP3 attendu) : ") +
               chemin.getFullPathName();
    }
    nombreCanaux = info.channels;
    taux = (double) info.samplerate;
    lus = 0;
    arret = false;

    // A negative count or SF_COUNT_MAX means the length is unknown: both counts become -1, which
    // the empty-file test below lets through.
    const bool connue = info.frames >= 0 && info.frames < SF_COUNT_MAX;
    presents = annoncees = connue ? (juce::int64) info.frames : -1;
    // libsndfile counts what a WAV or AIFF really holds; its header may
    // announce more.
    const int octets = octetsParEchantillon(info.format) * nombreCanaux;
    // For 16-bit stereo a frame takes 4 bytes: 400000 announced bytes make 100000 frames, even if
    // libsndfile found 60000.
    if (const auto annonces = octetsAnnonces(chemin); annonces >= 0 && octets > 0 && connue)
        annoncees = std::max<juce::int64>(presents, annonces / octets);

    if (nombreCanaux < 1 || nombreCanaux > 2)
        return fr("le fichier a ") + juce::String(nombreCanaux) +
               fr(" canaux ; seuls le mono et la stéréo sont pris en charge.");
    if (!(taux > 0.0))
        return fr("fréquence d'échantillonnage invalide dans ") + chemin.getFileName() + ".";
    if (presents == 0)
        return annoncees > 0 ? fr("le fichier d'entrée est tronqué : aucun des ") + juce::String(annoncees) +
                                   fr(" échantillons annoncés n'y est.")
                             : fr("le fichier d'entrée ne contient aucun échantillon (vide ou tronqué).");
    return {};
}

int FichierLu::lire(juce::AudioBuffer<float>& tampon, int n)
{
    n = std::min(n, tampon.getNumSamples());
    if (fichier == nullptr || arret || n <= 0 || tampon.getNumChannels() < nombreCanaux)
        return 0;
    entrelace.resize((size_t) n * (size_t) nombreCanaux);
    const auto k = (int) sf_readf_float(fichier, entrelace.data(), n);
    // A short read without an error is the normal end; with one, the flag makes later calls return
    // 0.
    if (k < n && sf_error(fichier) != SF_ERR_NO_ERROR)
        arret = true;
    for (int c = 0; c < nombreCanaux; ++c)
    {
        // Frames are interleaved: in stereo, frame 3 of channel 1 is at 3 * 2 + 1 = 7.
        auto* d = tampon.getWritePointer(c);
        for (int i = 0; i < k; ++i)
            d[i] = entrelace[(size_t) i * (size_t) nombreCanaux + (size_t) c];
    }
    lus += std::max(k, 0);
    return std::max(k, 0);
}

} // namespace sorvelin::rendu
