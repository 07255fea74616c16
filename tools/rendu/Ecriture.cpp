/*
 * Writes a file beside its target under a temporary name, then renames it into place once the data
 * has been flushed and closed. A write keeps the errno of its first failure as its whole error
 * state: later writes then do nothing, and terminer turns it into a French sentence. The paths of
 * open temporaries also sit in a global table of atomics, which the signal handler empties to
 * remove them. The last functions compare files by device and inode, and try a folder by writing
 * one byte in it.
 */
#include "tools/rendu/Ecriture.h"

#include "quendal/Texte.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvelin::rendu
{

using quendal::fr;

juce::String raisonSysteme(int erreur)
{
    switch (erreur)
    {
    case ENOSPC:
        return fr("plus de place sur le disque");
#ifdef EDQUOT
    case EDQUOT:
        return fr("quota de disque dépassé");
#endif
    case EACCES:
    case EPERM:
        return fr("permission refusée");
    case EROFS:
        return fr("disque en lecture seule");
    case ENOENT:
        return fr("dossier introuvable");
    case ENOTDIR:
        return fr("un élément du chemin n'est pas un dossier");
    case EISDIR:
        return fr("c'est un dossier");
    case EIO:
        return fr("erreur d'entrée-sortie du disque");
    case EFBIG:
        return fr("fichier trop grand pour ce disque");
    case ENAMETOOLONG:
        return fr("nom de fichier trop long");
    case EMFILE:
    case ENFILE:
        return fr("trop de fichiers ouverts");
    default:
        break;
    }
    return juce::String(std::strerror(erreur)) + " (errno " + juce::String(erreur) + ")";
}

namespace
{
// A hidden name beside `cible` that nothing holds yet, opened for writing.
int creerAcote(const juce::File& cible, juce::File& temporaire)
{
    juce::Random alea;
    for (int essai = 0; essai < 100; ++essai)
    {
        temporaire = cible.getSiblingFile("." + cible.getFileNameWithoutExtension() + "_temp" +
                                          juce::String::toHexString(alea.nextInt64() & 0xffffffffffll) +
                                          cible.getFileExtension());
        // O_EXCL makes the open fail on a name already in use, so no existing file is truncated.
        // Only that failure draws another name; other errors go back to the caller at once, in
        // errno.
        const int fd = ::open(temporaire.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// The temporaries being written, as the signal handler reads them: whoever
// takes a path out of its place (the handler, or the writer once done) owns
// it, so the handler never reads a freed one.
constexpr int nombrePlaces = 256;
std::atomic<char*> temporaires[nombrePlaces];
// The handler may interrupt a thread in the middle of an exchange: an atomic built on a lock could
// then block it forever.
static_assert(std::atomic<char*>::is_always_lock_free);

// Returns the place taken, or -1 when the copy fails or all 256 places are held; the write then
// goes on without being listed.
int retenir(const juce::File& f)
{
    char* chemin = ::strdup(f.getFullPathName().toRawUTF8());
    for (int i = 0; chemin != nullptr && i < nombrePlaces; ++i)
    {
        // Null marks a free place. A failed exchange puts the value it found into `libre`, hence a
        // fresh null for each try.
        char* libre = nullptr;
        if (temporaires[i].compare_exchange_strong(libre, chemin))
            return i;
    }
    std::free(chemin);
    return -1;
}

void oublier(int& place)
{
    // If the handler has already taken the path, the exchange gives null and there is nothing to
    // free.
    if (place >= 0)
        std::free(temporaires[place].exchange(nullptr));
    place = -1;
}

// Keeps to calls that are allowed inside a signal handler; the paths it takes are therefore not
// freed.
extern "C" void surInterruption(int signal)
{
    for (auto& t : temporaires)
        if (char* chemin = t.exchange(nullptr))
            ::unlink(chemin);
    // With the default action back, the second signal ends the process as killed by it, which is
    // what the parent process sees.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
} // namespace

void effacerTemporairesSiInterrompu()
{
    for (const int s : {SIGINT, SIGTERM, SIGHUP})
        std::signal(s, surInterruption);
}

Remplacement::Remplacement(const juce::File& c, const juce::String& q) : cible(c), quoi(q)
{
    existait = cible.existsAsFile();
    const auto dossier = cible.getParentDirectory();
    // The result is not looked at: if the folder is still missing, opening the temporary fails and
    // gives the reason.
    if (!dossier.isDirectory())
        dossier.createDirectory();
    fd = creerAcote(cible, fichierTemporaire);
    if (fd < 0)
    {
        // Zero stands for "no failure", so it must not be stored as one.
        erreurSysteme = errno != 0 ? errno : EIO;
        creation = true;
    }
    else
        place = retenir(fichierTemporaire);
}

Remplacement::~Remplacement()
{
    // After a failed `terminer` this runs `abandonner` a second time, which finds the descriptor
    // and the place already at -1.
    if (!enPlace)
        abandonner();
}

void Remplacement::abandonner()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    oublier(place);
    // When creation failed, the last name tried may belong to someone else's file and must stay.
    if (!creation && fichierTemporaire != juce::File())
        ::unlink(fichierTemporaire.getFullPathName().toRawUTF8());
}

bool Remplacement::ecrire(const void* octets, size_t n)
{
    const auto* p = static_cast<const char*>(octets);
    while (n > 0 && !enEchec())
    {
        const auto k = ::write(fd, p, n);
        if (k < 0)
        {
            // An interrupted call wrote nothing, so the same bytes are tried again. A short write
            // moves on: 4 bytes taken out of 10 leave 6 for the next turn.
            if (errno != EINTR)
                erreurSysteme = errno;
            continue;
        }
        p += k;
        n -= (size_t) k;
    }
    return !enEchec();
}

void Remplacement::echouer(int erreur)
{
    if (!enEchec())
        erreurSysteme = erreur != 0 ? erreur : EIO;
}

juce::String Remplacement::terminer()
{
    // Some file systems tell of a full disk only when the data reaches it,
    // or when the file is closed.
    if (!enEchec() && ::fsync(fd) != 0)
        erreurSysteme = errno;
    // Closed even after a failure, but an error here does not replace the first one.
    if (fd >= 0 && ::close(fd) != 0 && !enEchec())
        erreurSysteme = errno;
    fd = -1;
    if (!enEchec() &&
        std::rename(fichierTemporaire.getFullPathName().toRawUTF8(), cible.getFullPathName().toRawUTF8()) != 0)
        erreurSysteme = errno;
    if (enEchec())
    {
        abandonner();
        return message();
    }
    enPlace = true;
    // Only after the rename: a signal between the two finds the temporary name gone and removes
    // nothing.
    oublier(place);
    return {};
}

juce::String Remplacement::message() const
{
    return fr(creation ? "impossible de créer " : "impossible d'écrire ") + quoi + " " + cible.getFullPathName() +
           " : " + raisonSysteme(erreurSysteme) +
           fr(existait ? " ; le fichier qui portait déjà ce nom est gardé tel quel." : " ; rien n'est écrit.");
}

juce::String remplacerPar(const juce::File& cible, const juce::String& quoi, const void* octets, size_t n)
{
    Remplacement r(cible, quoi);
    if (!r.enEchec())
        r.ecrire(octets, n);
    // Called after a failure too, since it cleans up and builds the message.
    return r.terminer();
}

bool memeFichier(const juce::File& cible, const juce::File& autre)
{
    if (cible == autre)
        return true;
    const auto i = identite(cible);
    // Two missing files both have an empty identity and must not pass for the same one.
    return i.isNotEmpty() && i == identite(autre);
}

juce::String identite(const juce::File& f)
{
    struct stat s
    {
    };
    if (::stat(f.getFullPathName().toRawUTF8(), &s) != 0)
        return {};
    return juce::String((juce::uint64) s.st_dev) + ":" + juce::String((juce::uint64) s.st_ino);
}

juce::String essayerEcriture(const juce::File& dossier)
{
    juce::File essai;
    const int fd = creerAcote(dossier.getChildFile("sorvelin-essai"), essai);
    if (fd < 0)
        return raisonSysteme(errno);
    int erreur = 0;
    const char octet = 0;
    if (::write(fd, &octet, 1) != 1)
        erreur = errno != 0 ? errno : ENOSPC;
    if (::close(fd) != 0 && erreur == 0)
        erreur = errno;
    ::unlink(essai.getFullPathName().toRawUTF8());
    return erreur != 0 ? raisonSysteme(erreur) : juce::String();
}

} // namespace sorvelin::rendu
