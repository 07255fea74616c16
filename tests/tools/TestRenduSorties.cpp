#include "aides/EssaisRendu.h"
#include "aides/Lanceur.h"
#include "aides/Signaux.h"
#include "plugin/PluginProcessor.h"
#include "quendal/Texte.h"
#include "tools/rendu/Commande.h"
#include "tools/rendu/Ecriture.h"
#include "tools/rendu/FichierEcrit.h"
#include "tools/rendu/Rendu.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

// What the renderer says and returns: values in their units and ranges,
// exit statuses and messages, the JSON summary's shape and warnings, and
// what becomes of the files it writes when the disk is full or refuses
// them.

using quendal::fr;
using namespace sorvelin::rendu;

// Zone edges typed as the plug-in reads typed text, through the same
// conversion; anything out of range refused with the range, never held to it.
TEST(RenduValeurs, unitesEtPlages)
{
    const auto& bas = sorvelin::description(sorvelin::Parametre::bas);
    const auto& haut = sorvelin::description(sorvelin::Parametre::haut);
    const auto& retrait = sorvelin::description(sorvelin::Parametre::retrait);
    const auto& stereo = sorvelin::description(sorvelin::Parametre::stereo);
    struct Accepte
    {
        const sorvelin::DescriptionParametre* d;
        const char* texte;
        float attendu;
    };
    const Accepte acceptes[] = {
        {&haut, "12,5 kHz", 12500.0f}, {&haut, "12.5 kHz", 12500.0f}, {&haut, " 12,5 khz ", 12500.0f},
        {&haut, "12500", 12500.0f},    {&haut, "20 kHz", 20000.0f},   {&haut, "1000 Hz", 1000.0f},
        {&bas, "250 Hz", 250.0f},      {&bas, "250", 250.0f},         {&bas, "0,25 kHz", 250.0f},
        {&bas, "5 kHz", 5000.0f},      {&bas, "20", 20.0f},           {&bas, "2.5kHz", 2500.0f},
        {&retrait, "vrai", 1.0f},      {&retrait, "NON", 0.0f},       {&stereo, "Gauche / droite", 2.0f},
    };
    SorvelinProcessor p(horsLigne());
    for (const auto& a : acceptes)
    {
        SCOPED_TRACE(a.texte);
        float brut = -1.0f;
        EXPECT_EQ(lireReglage(*a.d, a.texte, brut), "");
        EXPECT_FLOAT_EQ(brut, a.attendu);
        // The plug-in's own parameter reads the same text to the same value.
        auto* param = p.parametres.getParameter(a.d->id);
        EXPECT_FLOAT_EQ(param->convertFrom0to1(param->getValueForText(fr(a.texte))), a.attendu);
    }

    struct Refuse
    {
        const char* id;
        const char* texte;
        const char* plage; // the message gives it, in the parameter's units
    };
    const Refuse refuses[] = {
        {"bas", "6 kHz", "entre 20 Hz et 5,0 kHz"},
        {"bas", "19", "entre 20 Hz et 5,0 kHz"},
        {"bas", "quinze", "entre 20 Hz et 5,0 kHz"},
        {"bas", "12,5 MHz", "entre 20 Hz et 5,0 kHz"},
        {"bas", "kHz", "entre 20 Hz et 5,0 kHz"},
        {"haut", "12,5", "entre 1,0 kHz et 20 kHz"}, // 12.5 Hz: the controller's old trap
        {"haut", "20,01 kHz", "entre 1,0 kHz et 20 kHz"},
        {"resonances", "150", "entre 0 et 100 %"},
        {"resonances", "abc", "entre 0 et 100 %"},
        {"resonances", "-1", "entre 0 et 100 %"},
        {"brillance", "101", "entre -100 et 100 %"},
        {"profondeur", "20", "entre 25 et 300 %"},
        {"equilibre", "nan", "entre 0 et 100 %"},
        {"mode", "Guitare", "Voix ou Instrument"},
        {"stereo", "M/S", "Liée, Milieu / côtés ou Gauche / droite"},
        {"mode", "", "Voix ou Instrument"}, // no third choice for an empty text to match
        {"retrait", "peut-être", "oui ou non"},
    };
    for (const auto& r : refuses)
    {
        SCOPED_TRACE(juce::String(r.id) + " " + fr(r.texte));
        float brut = -1.0f;
        const auto erreur = lireReglage(*sorvelin::trouverParametre(r.id), fr(r.texte), brut);
        EXPECT_TRUE(erreur.startsWith("--" + juce::String(r.id) + " attend")) << erreur;
        EXPECT_TRUE(erreur.contains(fr(r.plage))) << erreur;
        EXPECT_TRUE(erreur.contains(fr("(reçu « ") + fr(r.texte) + fr(" »)"))) << erreur;
        EXPECT_EQ(brut, -1.0f);
        // On the command line: refused as it is read, before any work.
        Commande c;
        EXPECT_EQ(lire({"a.wav", "b.wav", "--" + juce::String(r.id), fr(r.texte)}, c), erreur);
    }
}

// A file that cannot even be created is named with the system's reason, not
// by its temporary.
TEST(RenduEcriture, creationRefuseeNommeLaCible)
{
    juce::TemporaryFile note;
    ASSERT_TRUE(note.getFile().replaceWithText("pas un dossier"));
    const auto cible = note.getFile().getChildFile("s.wav");
    const auto erreur = remplacerPar(cible, fr("la sortie"), "x", 1);
    EXPECT_EQ(erreur, fr("impossible de créer la sortie ") + cible.getFullPathName() +
                          fr(" : un élément du chemin n'est pas un dossier ; rien n'est écrit."));
    EXPECT_EQ(note.getFile().loadFileAsString(), "pas un dossier");
}

#ifdef SORVELIN_RENDU

namespace
{
constexpr double frequence = 48000.0;

juce::File ecrireAudio(const juce::File& f, const signaux::Canaux& canaux, int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT)
{
    return essais::ecrireAudio(f, canaux, format, frequence);
}

signaux::Canaux voix(int canaux, double secondes, juce::int64 graine = 1)
{
    signaux::Canaux c;
    for (int i = 0; i < canaux; ++i)
        c.push_back(signaux::voixSynthetique((int) (secondes * frequence), frequence, 190.0 + 15.0 * i, graine + i));
    return c;
}

aides::Execution lancer(const juce::StringArray& args)
{
    return aides::lancer(SORVELIN_RENDU, args, true);
}

// The temporaries a failed write might have left.
int temporairesDans(const juce::File& dossier)
{
    return dossier.findChildFiles(juce::File::findFiles, true, "*_temp*").size();
}

class RenduSorties : public essais::AvecDossier
{
};
} // namespace

// Exit statuses and what the user reads: invalid values and options refused
// with 2 before any work, a file that cannot be rendered 1 and named alone,
// a closing line with the counts.
TEST_F(RenduSorties, statutsEtMessages)
{
    const auto bon = ecrireAudio(dossier.getChildFile("bon.wav"), voix(1, 1.0));
    const auto autre = ecrireAudio(dossier.getChildFile("autre.wav"), voix(2, 1.0, 3));
    dossier.getChildFile("abime.wav").replaceWithText("pas du son");
    struct Cas
    {
        juce::StringArray args;
        int code;
        const char* attendu;
        const char* absent = nullptr; // a text that must not be there
    };
    const auto s = chemin("s.wav");
    const Cas cas[] = {
        {{bon.getFullPathName(), s, "--resonances", "150"}, 2, "--resonances attend un nombre entre 0 et 100 %"},
        {{bon.getFullPathName(), s, "--resonances", "abc"}, 2, "(reçu « abc »)"},
        {{bon.getFullPathName(), s, "--haut", "12,5"},
         2,
         "--haut attend une fréquence entre 1,0 kHz et 20 kHz (reçu « 12,5 ») ; en kilohertz, écrire « 12,5 kHz »."},
        {{bon.getFullPathName(), s, "--Auto"}, 2, "option inconnue : --Auto", "attend une valeur"},
        {{bon.getFullPathName(), s, "--Auto", "--json"}, 2, "option inconnue : --Auto"},
        {{bon.getFullPathName(), s, "--bloc"}, 2, "l'option --bloc attend une valeur."},
        {{bon.getFullPathName(), s, "--bas"}, 2, "l'option --bas attend une valeur."},
        {{bon.getFullPathName(), s, "-j"}, 2, "l'option -j attend une valeur."},
        {{bon.getFullPathName(), s, "--haut", "12,5 kHz", "--bas", "250 Hz"}, 0, "Terminé : 1 fichier rendu sur 1."},
        {{chemin("absent.wav"), s}, 1, "Terminé : 0 fichier rendu sur 1, 1 en erreur."},
        {{bon.getFullPathName(), chemin("abime.wav"), autre.getFullPathName(), "--dossier-sortie", chemin("lot")},
         1,
         "Terminé : 2 fichiers rendus sur 3, 1 en erreur.",
         "abime.wav → "},
        {{bon.getFullPathName(), autre.getFullPathName(), "--dossier-sortie", chemin("lot2"), "--bas", "5000", "--haut",
          "1000"},
         0,
         "Terminé : 2 fichiers rendus sur 2, 2 avertissements."},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.args.joinIntoString(" "));
        const auto e = lancer(c.args);
        EXPECT_EQ(e.code, c.code) << e.sortie;
        EXPECT_TRUE(e.sortie.contains(fr(c.attendu))) << e.sortie;
        if (c.absent != nullptr)
            EXPECT_FALSE(e.sortie.contains(fr(c.absent))) << e.sortie;
        if (c.code == 2)
            EXPECT_FALSE(dossier.getChildFile("s.wav").exists());
    }
    // The batch's failing file is named with its reason, its good ones with
    // where they went.
    const auto lot = lancer({bon.getFullPathName(), chemin("abime.wav"), "--dossier-sortie", chemin("lot3")});
    EXPECT_TRUE(lot.sortie.contains(fr("[2/2] abime.wav : format non reconnu"))) << lot.sortie;
    EXPECT_FALSE(lot.sortie.contains(fr("[2/2] abime.wav : →"))) << lot.sortie;
    EXPECT_TRUE(lot.sortie.contains(fr("[1/2] bon.wav : → ") + chemin("lot3/bon.wav"))) << lot.sortie;
}

// One input or several: {"rendus": [...], "resume": {...}}, each render with
// its warnings (truncated input, inverted zone, clipped samples), kind and
// figures.
TEST_F(RenduSorties, formeDuJsonEtAvertissements)
{
    auto fort = voix(2, 1.0, 5);
    for (size_t i = 1000; i < 1010; ++i)
        fort[0][i] = 1.5f; // clipped by a 24-bit output
    ecrireAudio(dossier.getChildFile("fort.wav"), fort);
    juce::MemoryBlock complet;
    ecrireAudio(dossier.getChildFile("entier.wav"), voix(1, 1.0, 7), SF_FORMAT_WAV | SF_FORMAT_PCM_16)
        .loadFileAsData(complet);
    dossier.getChildFile("tronque.wav").replaceWithData(complet.getData(), complet.getSize() / 2);
    dossier.getChildFile("abime.wav").replaceWithText("pas du son");
    const juce::StringArray zoneInversee{"--bas", "5 kHz", "--haut", "1 kHz"};

    auto un = juce::StringArray{chemin("fort.wav"), chemin("un.wav"), "--bits", "24", "--json"};
    const auto seul = lancer(un);
    ASSERT_EQ(seul.code, 0) << seul.sortie;

    auto args = juce::StringArray{chemin("tronque.wav"),
                                  chemin("fort.wav"),
                                  chemin("abime.wav"),
                                  "--dossier-sortie",
                                  chemin("lot"),
                                  "--bits",
                                  "24",
                                  "--json",
                                  "-j",
                                  "2"};
    args.addArray(zoneInversee);
    const auto lot = lancer(args);
    EXPECT_EQ(lot.code, 1) << lot.sortie;

    // The same shape either way.
    for (const auto* e : {&seul, &lot})
    {
        ASSERT_TRUE(e->json.isObject()) << e->sortie;
        const auto proprietes = e->json.getDynamicObject()->getProperties();
        ASSERT_EQ(proprietes.size(), 2) << e->sortie;
        EXPECT_TRUE(e->json["rendus"].isArray());
        for (const char* cle : {"fichiers", "rendus", "echecs", "avertissements"})
            EXPECT_TRUE(e->json["resume"].hasProperty(cle)) << cle;
        for (const auto& r : *e->json["rendus"].getArray())
            EXPECT_TRUE(r["avertissements"].isArray());
    }
    const auto& r1 = seul.json["rendus"][0];
    for (const char* cle : {"entree", "sortie", "frequence", "canaux", "latence", "duree", "correctionMaximale",
                            "mesures", "avertissements"})
        EXPECT_TRUE(r1.hasProperty(cle)) << cle;
    ASSERT_EQ(r1["avertissements"].size(), 1);
    EXPECT_EQ(r1["avertissements"][0]["genre"].toString(), "ecretes");
    EXPECT_EQ((int) r1["avertissements"][0]["echantillons"], 10);
    EXPECT_EQ(seul.json["resume"]["rendus"], juce::var(1));
    EXPECT_EQ(seul.json["resume"]["echecs"], juce::var(0));

    const auto& resume = lot.json["resume"];
    EXPECT_EQ((int) resume["fichiers"], 3);
    EXPECT_EQ((int) resume["rendus"], 2);
    EXPECT_EQ((int) resume["echecs"], 1);
    EXPECT_EQ((int) resume["avertissements"], 4);
    const auto& rendus = lot.json["rendus"];
    ASSERT_EQ(rendus.size(), 3);
    const auto genres = [](const juce::var& r)
    {
        juce::StringArray g;
        for (const auto& a : *r["avertissements"].getArray())
            g.add(a["genre"].toString());
        return g.joinIntoString(",");
    };
    EXPECT_EQ(genres(rendus[0]), "zoneInversee,tronque");
    EXPECT_EQ(genres(rendus[1]), "zoneInversee,ecretes");
    EXPECT_EQ(genres(rendus[2]), "");
    EXPECT_TRUE(rendus[2]["erreur"].toString().contains(fr("format non reconnu")));

    const auto& zone = rendus[0]["avertissements"][0];
    EXPECT_EQ((double) zone["bas"], 5000.0);
    EXPECT_EQ((double) zone["haut"], 1000.0);
    EXPECT_TRUE(zone["message"].toString().contains(fr("zone traitée vide ou inversée"))) << zone["message"].toString();
    const auto& tronque = rendus[0]["avertissements"][1];
    EXPECT_EQ((int) tronque["annonces"], 48000);
    EXPECT_GT((int) tronque["lus"], 20000);
    EXPECT_LT((int) tronque["lus"], 24000);
    EXPECT_TRUE(tronque["message"].toString().contains(fr("fichier tronqué")));
    // Said on the error stream too, and the last line stays the summary's.
    EXPECT_TRUE(lot.sortie.contains(fr("attention : fichier tronqué"))) << lot.sortie;
}

// A summary sent where nothing can be written is an error, said as such.
TEST_F(RenduSorties, resumeJsonSurUnDisquePlein)
{
    if (!juce::File("/dev/full").exists())
        GTEST_SKIP() << "pas de /dev/full sur ce système";
    const auto entree = ecrireAudio(dossier.getChildFile("e.wav"), voix(1, 1.0));
    for (const bool json : {true, false})
    {
        SCOPED_TRACE(json);
        juce::ChildProcess p;
        const juce::String commande = juce::String("exec '") + SORVELIN_RENDU + "' '" + entree.getFullPathName() +
                                      "' '" + chemin("s.wav") + "'" + (json ? " --json" : "") + " 2>&1 >/dev/full";
        ASSERT_TRUE(p.start(juce::StringArray{"/bin/sh", "-c", commande}));
        const auto sortie = p.readAllProcessOutput();
        p.waitForProcessToFinish(60000);
        EXPECT_EQ(p.getExitCode(), 1u) << sortie;
        EXPECT_TRUE(sortie.contains(fr("impossible d'écrire sur la sortie standard"))) << sortie;
        EXPECT_TRUE(sortie.contains(fr("plus de place sur le disque"))) << sortie;
    }
}

// An output that is an input reached by another path (a folder through a
// symbolic link, a link to the file): refused, the input left as it was.
TEST_F(RenduSorties, sortieJamaisALaPlaceDUneEntree)
{
    const auto reel = dossier.getChildFile("reel");
    ASSERT_TRUE(reel.createDirectory());
    const auto entree = ecrireAudio(reel.getChildFile("e.wav"), voix(1, 1.0));
    ASSERT_TRUE(reel.createSymbolicLink(dossier.getChildFile("lien"), true));
    ASSERT_TRUE(entree.createSymbolicLink(dossier.getChildFile("alias.wav"), true));
    juce::MemoryBlock avant;
    ASSERT_TRUE(entree.loadFileAsData(avant));

    const juce::StringArray cas[] = {
        {chemin("lien/e.wav"), chemin("reel/e.wav")},
        {chemin("reel/e.wav"), chemin("lien/e.wav")},
        {chemin("reel/e.wav"), chemin("alias.wav")},
        {chemin("lien/e.wav"), "--dossier-sortie", chemin("reel")},
    };
    for (const auto& args : cas)
    {
        SCOPED_TRACE(args.joinIntoString(" "));
        const auto e = lancer(args);
        EXPECT_NE(e.code, 0) << e.sortie;
        EXPECT_TRUE(e.sortie.contains(fr("serait une des entrées"))) << e.sortie;
        juce::MemoryBlock apres;
        ASSERT_TRUE(entree.loadFileAsData(apres));
        EXPECT_TRUE(apres == avant);
        EXPECT_EQ(temporairesDans(dossier), 0);
    }
}

// A render stopped by Ctrl-C or by the system leaves no temporary, and the
// file it was to replace as it was.
TEST_F(RenduSorties, interrompuSansTemporaire)
{
    const auto entree = ecrireAudio(dossier.getChildFile("long.wav"), voix(1, 20.0));
    const auto cible = dossier.getChildFile("sorties").getChildFile("s.wav");
    ASSERT_TRUE(cible.create().wasOk());
    ASSERT_TRUE(cible.replaceWithText("le fichier d'avant"));
    for (const int signal : {SIGINT, SIGTERM})
    {
        SCOPED_TRACE(signal);
        const std::string programme = SORVELIN_RENDU, e = entree.getFullPathName().toStdString(),
                          s = cible.getFullPathName().toStdString();
        // One sample a block: slow enough to be caught under way.
        std::vector<char*> argv{
            const_cast<char*>(programme.c_str()), const_cast<char*>(e.c_str()), const_cast<char*>(s.c_str()),
            const_cast<char*>("--bloc"),          const_cast<char*>("1"),       nullptr};
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, programme.c_str(), nullptr, nullptr, argv.data(), environ), 0);
        // Stopped once its output is under way (not on the brief file that
        // tries the folder first).
        const auto sortieEnCours = [&]
        { return cible.getParentDirectory().findChildFiles(juce::File::findFiles, false, ".s_temp*.wav").size(); };
        for (int i = 0; i < 20000 && sortieEnCours() == 0; ++i)
            ::usleep(1000);
        ASSERT_EQ(sortieEnCours(), 1);
        ::kill(pid, signal);
        int statut = 0;
        ASSERT_EQ(::waitpid(pid, &statut, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(statut) && WTERMSIG(statut) == signal) << statut;
        EXPECT_EQ(temporairesDans(cible.getParentDirectory()), 0);
        EXPECT_EQ(cible.loadFileAsString(), "le fichier d'avant");
    }
}

namespace
{
// A small tmpfs mounted for the test, to fill at will. Skips where mounting
// is not allowed.
class DisquePlein : public RenduSorties
{
  protected:
    juce::File disque;
    bool monte = false;

    void SetUp() override
    {
        RenduSorties::SetUp();
        disque = dossier.getChildFile("disque");
        ASSERT_TRUE(disque.createDirectory());
        if (::mount("tmpfs", disque.getFullPathName().toRawUTF8(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") != 0)
            GTEST_SKIP() << "impossible de monter un petit tmpfs ici (" << std::strerror(errno)
                         << ") : il y faut les droits de root ou CAP_SYS_ADMIN";
        monte = true;
    }
    void TearDown() override
    {
        if (monte)
            ::umount2(disque.getFullPathName().toRawUTF8(), MNT_DETACH);
        RenduSorties::TearDown();
    }

    // Fills the disk, then frees `libres` bytes of it.
    void remplir(juce::int64 libres)
    {
        const auto remplissage = disque.getChildFile("remplissage");
        const int fd = ::open(remplissage.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        std::vector<char> bloc(4096, 'x');
        juce::int64 ecrits = 0;
        for (ssize_t k; (k = ::write(fd, bloc.data(), bloc.size())) > 0;)
            ecrits += k;
        ASSERT_EQ(::ftruncate(fd, (off_t) std::max<juce::int64>(0, ecrits - libres)), 0);
        ::close(fd);
    }

    void remonterEnLectureSeule()
    {
        ASSERT_EQ(::mount("tmpfs", disque.getFullPathName().toRawUTF8(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0)
            << std::strerror(errno);
    }
};
} // namespace

// Every file the renderer writes, on a disk that runs out: the previous file
// of that name is kept as it was, no temporary is left, the user reads
// which output and why, and the status is 1.
TEST_F(DisquePlein, chaqueSortieGardeLAncienFichier)
{
    const auto entree = ecrireAudio(dossier.getChildFile("e.wav"), voix(2, 2.0));
    struct Cas
    {
        const char* nom;           // the file on the full disk
        const char* quoi;          // how the message names it
        juce::StringArray options; // the rest of the command; @ is the file
    };
    const Cas cas[] = {
        {"s.wav", "la sortie", {"@"}},
        {"s.flac", "la sortie", {"@"}},
        {"s16.wav", "la sortie", {"@", "--bits", "16"}},
        {"i.png", "l'image", {chemin("s.wav"), "--image", "@"}},
        {"r.html", "le rapport", {chemin("s.wav"), "--rapport", "@"}},
        {"r2.html", "le rapport", {chemin("s.wav"), "--rapport", "@", "--json"}},
    };
    const juce::String ancien = "le fichier d'avant";
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        const auto cible = disque.getChildFile(c.nom);
        ASSERT_TRUE(cible.replaceWithText(ancien));
        remplir(16 * 1024); // room to try a file, not to write one
        juce::StringArray args{entree.getFullPathName()};
        for (const auto& o : c.options)
            args.add(o == "@" ? cible.getFullPathName() : o);
        const auto e = lancer(args);
        EXPECT_EQ(e.code, 1) << e.sortie;
        EXPECT_EQ(cible.loadFileAsString(), ancien);
        EXPECT_EQ(temporairesDans(disque), 0);
        EXPECT_TRUE(e.sortie.contains(fr("impossible d'écrire ") + fr(c.quoi) + " " + cible.getFullPathName() +
                                      fr(" : plus de place sur le disque ; le fichier qui portait déjà ce nom est "
                                         "gardé tel quel.")))
            << e.sortie;
        if (juce::String(c.nom).endsWith("html") && args.contains("--json"))
            EXPECT_TRUE(e.json["resume"]["erreurRapport"].toString().contains(fr("plus de place"))) << e.sortie;
        if (juce::String(c.nom).startsWith("s"))
            EXPECT_TRUE(e.sortie.contains(fr("0 fichier rendu sur 1, 1 en erreur"))) << e.sortie;
        disque.getChildFile("remplissage").deleteFile();
    }
}

// A FLAC whose last frames, written as it is closed, find no room: the
// failure is told, and neither a cut file nor a temporary is left.
TEST_F(DisquePlein, flacSansPlacePourSesDernieresTrames)
{
    const auto cible = disque.getChildFile("s.flac");
    Remplacement destination(cible, fr("la sortie"));
    FichierEcrit flac;
    ASSERT_EQ(flac.ouvrir(destination, formatDeSortie(cible), frequence, 2, -1), "");
    // Noise, which FLAC cannot pack: three whole blocks, and most of a
    // fourth left for the close.
    juce::AudioBuffer<float> bruit(2, 4096 * 3 + 4000);
    juce::Random alea(7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < bruit.getNumSamples(); ++i)
            bruit.setSample(c, i, alea.nextFloat() * 1.8f - 0.9f);
    ASSERT_TRUE(flac.ecrire(bruit, 0, bruit.getNumSamples()));
    remplir(0);

    EXPECT_FALSE(flac.fermer());
    const auto erreur = destination.terminer();
    EXPECT_TRUE(erreur.contains(fr("plus de place sur le disque"))) << erreur;
    EXPECT_FALSE(cible.exists()) << cible.getSize() << " octets";
    EXPECT_EQ(temporairesDans(disque), 0);
}

// A folder where nothing can be written, full or read-only, stops the
// command before any work, with 2; so does an output there.
TEST_F(DisquePlein, dossierSansPlaceOuEnLectureSeuleRefuse)
{
    const auto a = ecrireAudio(dossier.getChildFile("a.wav"), voix(1, 1.0));
    const auto b = ecrireAudio(dossier.getChildFile("b.wav"), voix(1, 1.0, 2));
    const auto essayer = [&](const char* raison)
    {
        for (const auto& args : {juce::StringArray{a.getFullPathName(), b.getFullPathName(), "--dossier-sortie",
                                                   disque.getChildFile("lot").getFullPathName()},
                                 juce::StringArray{a.getFullPathName(), disque.getChildFile("s.wav").getFullPathName()},
                                 juce::StringArray{a.getFullPathName(), chemin("s.wav"), "--rapport",
                                                   disque.getChildFile("r.html").getFullPathName()}})
        {
            SCOPED_TRACE(args.joinIntoString(" "));
            const auto e = lancer(args);
            EXPECT_EQ(e.code, 2) << e.sortie;
            EXPECT_TRUE(e.sortie.contains(fr("impossible d'écrire dans le dossier "))) << e.sortie;
            EXPECT_TRUE(e.sortie.contains(fr(raison))) << e.sortie;
            EXPECT_FALSE(dossier.getChildFile("s.wav").exists());
            EXPECT_FALSE(disque.getChildFile("lot").exists());
        }
    };
    remplir(0);
    essayer("plus de place sur le disque");
    disque.getChildFile("remplissage").deleteFile();
    remonterEnLectureSeule();
    essayer("disque en lecture seule");
}

#endif
