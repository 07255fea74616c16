#include "tools/rendu/FichierEcrit.h"

#include "quendal/Texte.h"
#include "tools/rendu/Ecriture.h"

#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvelin::rendu
{

using quendal::fr;

namespace
{
// A WAV's sizes are 32-bit: past 4 GB, RF64.
constexpr juce::int64 limiteWav = 0xFFFFFFFFll - (1 << 20);

int formatSndfile(FormatSortie f, juce::int64 octetsPrevus)
{
    const int profondeur = f.bits == 16 ? SF_FORMAT_PCM_16 : f.bits == 24 ? SF_FORMAT_PCM_24 : SF_FORMAT_FLOAT;
    switch (f.conteneur)
    {
    case Conteneur::wav:
        return (octetsPrevus < 0 || octetsPrevus > limiteWav ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | profondeur;
    case Conteneur::aiff:
        return SF_FORMAT_AIFF | profondeur;
    case Conteneur::flac:
        return SF_FORMAT_FLAC | profondeur;
    case Conteneur::inconnu:
        break;
    }
    return 0;
}

// libsndfile's own writes to a descriptor say nothing of a failure in
// sf_close (FLAC's last frames are written there, and its result is
// dropped): every byte goes through the destination instead, which keeps
// the first failure, whenever it comes.
Remplacement& destinationDe(void* d)
{
    return *static_cast<Remplacement*>(d);
}

sf_count_t longueur(void* d)
{
    struct stat s
    {
    };
    return ::fstat(destinationDe(d).descripteur(), &s) == 0 ? (sf_count_t) s.st_size : -1;
}

sf_count_t placer(sf_count_t position, int depuis, void* d)
{
    return (sf_count_t)::lseek(destinationDe(d).descripteur(), (off_t) position, depuis);
}

sf_count_t lire(void* octets, sf_count_t n, void* d)
{
    const auto k = ::read(destinationDe(d).descripteur(), octets, (size_t) n);
    return k < 0 ? 0 : (sf_count_t) k;
}

sf_count_t ecrireOctets(const void* octets, sf_count_t n, void* d)
{
    return destinationDe(d).ecrire(octets, (size_t) n) ? n : 0;
}

sf_count_t position(void* d)
{
    return (sf_count_t)::lseek(destinationDe(d).descripteur(), 0, SEEK_CUR);
}
} // namespace

FichierEcrit::~FichierEcrit()
{
    fermer();
}

juce::String FichierEcrit::ouvrir(Remplacement& d, FormatSortie f, double frequence, int nombreCanaux,
                                  juce::int64 tramesPrevues)
{
    destination = &d;
    format = f;
    canaux = nombreCanaux;
    SF_INFO info{};
    info.samplerate = juce::roundToInt(frequence);
    info.channels = nombreCanaux;
    info.format = formatSndfile(f, tramesPrevues < 0 ? -1 : tramesPrevues * nombreCanaux * (f.bits / 8));
    if (info.format == 0 || !sf_format_check(&info))
        return fr("format de sortie impossible pour ") + d.fichierCible().getFileName() + ".";
    if (d.enEchec())
        return d.terminer();
    // The descriptor stays the destination's, which flushes and closes it.
    SF_VIRTUAL_IO es{longueur, placer, lire, ecrireOctets, position};
    fichier = sf_open_virtual(&es, SFM_WRITE, &info, &d);
    if (fichier == nullptr)
    {
        d.echouer(errno);
        return d.terminer();
    }
    // No PEAK chunk, whose time stamp would make two renders of the same file
    // differ (libsndfile keeps it in RF64 files whatever it is told).
    sf_command(fichier, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    return {};
}

bool FichierEcrit::ecrire(const juce::AudioBuffer<float>& tampon, int debut, int n)
{
    if (fichier == nullptr || n <= 0)
        return n == 0;
    const size_t total = (size_t) n * (size_t) canaux;
    if (!format.entier())
    {
        flottants.resize(total);
        for (int c = 0; c < canaux; ++c)
            for (int i = 0; i < n; ++i)
                flottants[(size_t) i * (size_t) canaux + (size_t) c] = tampon.getSample(c, debut + i);
        return ecrits(sf_writef_float(fichier, flottants.data(), n) == n);
    }

    // Full scale is 2^(bits-1) - 1, as the framework's and libsndfile's
    // converters have it; the integer goes in the top bits of an int.
    const double echelle = (double) ((1 << (format.bits - 1)) - 1);
    const int decalage = 32 - format.bits;
    const bool tramage = format.bits == 16;
    entiers.resize(total);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < canaux; ++c)
        {
            const float x = tampon.getSample(c, debut + i);
            ecretesTotal += std::abs(x) > 1.0f ? 1 : 0;
            double v = (double) juce::jlimit(-1.0f, 1.0f, x) * echelle;
            if (tramage)
                v += (double) alea.nextFloat() - (double) alea.nextFloat();
            const auto q = (int) juce::jlimit(-echelle - 1.0, echelle, std::round(v));
            entiers[(size_t) i * (size_t) canaux + (size_t) c] = (int) ((unsigned) q << decalage);
        }
    return ecrits(sf_writef_int(fichier, entiers.data(), n) == n);
}

bool FichierEcrit::ecrits(bool tous)
{
    if (!tous && destination != nullptr)
        destination->echouer(errno);
    return tous;
}

bool FichierEcrit::fermer()
{
    if (fichier == nullptr)
        return true;
    // The header and FLAC's last frames are written here.
    const bool ok = sf_close(fichier) == 0;
    fichier = nullptr;
    return ecrits(ok) && !destination->enEchec();
}

} // namespace sorvelin::rendu
