/*
 * Turns the command-line arguments into a Commande and writes the help text. lire walks the
 * arguments once: drapeau takes the flags, named options are checked and stored, and what remains
 * is kept as file names. Only after that walk does it choose between one input with one output and
 * a batch going to a folder. Plug-in settings are stored as typed, with their identifier checked
 * here but not their value. For a batch, pour later derives the command of a single input.
 */
#include "tools/rendu/Commande.h"

#include "plugin/Parametres.h"
#include "quendal/Texte.h"
#include "tools/rendu/Formats.h"

#include <algorithm>
#include <cmath>

namespace sorvelin::rendu
{

using quendal::fr;

namespace
{
// "--resonances 0..100", "--retrait oui|non", "--mode Voix|Instrument".
juce::String syntaxeOption(const DescriptionParametre& d)
{
    juce::String valeurs;
    switch (d.genre)
    {
    case Genre::interrupteur:
        valeurs = "oui|non";
        break;
    case Genre::choix:
        valeurs = fr(d.choix[0]) + "|" + fr(d.choix[1]);
        break;
    case Genre::lineaire:
    case Genre::frequence:
        // The bounds are cut to whole numbers, for display only.
        valeurs = juce::String((int) d.debut) + ".." + juce::String((int) d.fin);
        break;
    }
    return "--" + juce::String(d.id) + " " + valeurs;
}

// The help's examples: a take with typed settings, a folder of episodes with
// Auto and a report, a single take to FLAC.
juce::String exemples()
{
    // Identifiers and the mode's name come from the parameter table, so the examples follow it if
    // they change there.
    return fr("Exemples :\n"
              "  sorvelin-rendu prise.wav prise-corrigee.wav --") +
           id(Parametre::resonances) + " 70 --" + id(Parametre::mode) + " " +
           fr(description(Parametre::mode).choix[1]) + " --" + id(Parametre::bas) + " 120\n" +
           fr("  sorvelin-rendu episodes/*.mp3 --auto --nom-piste \"Voix off\" --dossier-sortie corriges \\\n"
              "      --format flac --rapport corriges/rapport.html\n"
              "  sorvelin-rendu prise.aiff prise-corrigee.flac --bits 16\n");
}

// Reads through a double so that fractions can be refused: 512 passes, 512.5 does not. The range
// is tested before the cast, so a huge number cannot overflow the int, and valeur is left alone on
// failure.
bool lireEntier(const juce::String& texte, int bas, int haut, int& valeur)
{
    double v = 0;
    if (!quendal::lireNombre(texte, v) || v != std::floor(v) || v < bas || v > haut)
        return false;
    valeur = (int) v;
    return true;
}

// Returns true when the argument was a flag and has been applied. The whole argument must match,
// so --json=1 is not taken here and goes on to the options with a value. --auto-strict also
// switches Auto on, so it need not be given together with --auto.
bool drapeau(const juce::String& a, Commande& c)
{
    if (a == "--help" || a == "-h" || a == "--aide")
        c.aide = true;
    else if (a == "--version")
        c.version = true;
    else if (a == "--sans-alignement")
        c.aligner = false;
    else if (a == "--auto")
        c.autoReglage = true;
    else if (a == "--auto-strict")
        c.autoReglage = c.autoStrict = true;
    else if (a == "--json")
        c.json = true;
    else
        return false;
    return true;
}
} // namespace

Commande Commande::pour(const juce::File& uneEntree) const
{
    Commande c = *this;
    c.entree = uneEntree;
    // With the folder corriges and .flac, episodes/a.mp3 goes to corriges/a.flac: the input's
    // folder and extension are both dropped. Without an output folder, the copy keeps the sortie
    // it was given.
    if (dossierSortie != juce::File())
        c.sortie = dossierSortie.getChildFile(uneEntree.getFileNameWithoutExtension() + extensionLot);
    // The picture gets the input's name in the same way; when image names a single file it stays
    // as it is.
    if (imagesDansUnDossier())
        c.image = image.getChildFile(uneEntree.getFileNameWithoutExtension() + ".png");
    return c;
}

bool Commande::imagesDansUnDossier() const
{
    // With one input and an output folder, "vue.png" is the picture itself and "vues" is a folder.
    // With one input and no output folder the answer is false whatever the extension, and with
    // several inputs it is true as soon as an image is asked for.
    return image != juce::File() &&
           (entrees.size() > 1 || (dossierSortie != juce::File() && !image.hasFileExtension(".png")));
}

int Commande::tachesParDefaut()
{
    return std::max(1, juce::SystemStats::getNumCpus());
}

void Commande::poser(const juce::String& id, const juce::String& valeur)
{
    // Replacing in place keeps one entry per identifier, at the position where it first appeared.
    // After --resonances 50 --resonances 70 there is a single entry, worth 70.
    for (auto& [nom, texte] : parametres)
        if (nom == id)
        {
            texte = valeur;
            return;
        }
    parametres.emplace_back(id, valeur);
}

juce::String texteAide()
{
    juce::String reglages;
    // One line per entry of the parameter table, so a new parameter shows up here by itself. The
    // two-space margin and the padding to 25 line the descriptions up with the hand-set sections
    // below.
    for (const auto& d : tableParametres())
        reglages << "  " << syntaxeOption(d).paddedRight(' ', 25) << fr(d.aide) << "\n";

    // Apart from the default number of tasks, the limits and defaults in this text are typed by
    // hand. A change to blocMaximal, to blocParDefaut or to the picture bounds tested in lire has
    // to be repeated here.
    return fr("Usage : sorvelin-rendu ENTRÉE SORTIE [options]\n"
              "        sorvelin-rendu ENTRÉE... --dossier-sortie DOSSIER [options]\n"
              "\n"
              "Passe des fichiers audio dans Sorvelin et écrit le résultat corrigé, aligné sur\n"
              "l'entrée et de même durée.\n"
              "Entrées : WAV, AIFF, FLAC, Ogg Vorbis, Opus ou MP3, mono ou stéréo.\n"
              "Sorties, selon l'extension : .wav (32 bits flottants), .aif/.aiff (24 bits),\n"
              ".flac (24 bits) ; les sorties en 16 bits sont tramées (TPDF).\n"
              "\n"
              "Réglages (par identifiant ; sinon les valeurs par défaut du plug-in) :\n") +
           reglages +
           fr("\n"
              "Auto (le bouton du plug-in, sur le fichier) :\n"
              "  --auto                   écouter le début du fichier comme le ferait l'Auto en lecture,\n"
              "                           appliquer ses réglages, puis rendre tout le fichier avec eux\n"
              "  --nom-piste \"NOM\"        le nom de piste que l'Auto entend (défaut : aucun)\n"
              "  --auto-strict            comme --auto, mais un Auto qui échoue rend le code de sortie 3\n"
              "\n"
              "Lots :\n"
              "  --dossier-sortie DOSSIER plusieurs entrées : chaque sortie y prend le nom de son entrée\n"
              "  --format wav|aiff|flac   le format des sorties d'un --dossier-sortie (défaut wav)\n"
              "  --taches N, -j N         fichiers rendus à la fois (défaut : ") +
           juce::String(Commande::tachesParDefaut()) +
           fr(", le nombre de cœurs) ;\n"
              "                           les sorties et le résumé sont les mêmes qu'avec 1\n"
              "  --rapport FICHIER.html   un rapport du lot en français, lisible hors ligne dans un\n"
              "                           navigateur : tableau du lot (durée, réglages, ligne de l'Auto,\n"
              "                           sonie intégrée et crête vraie avant et après, coupe la plus\n"
              "                           profonde), puis par fichier les spectres avant et après, ce\n"
              "                           qui a été retiré au fil du temps et la fenêtre du plug-in\n"
              "\n"
              "Autres options :\n"
              "  --bits 16|24|32          profondeur de la sortie (32 : WAV flottant seulement)\n"
              "  --bloc N                 taille des blocs passés au plug-in (1 à 65536, défaut 512)\n"
              "  --sans-alignement        garder la latence du plug-in dans la sortie\n"
              "  --json                   le résumé en un objet JSON, sur la dernière ligne (avec la\n"
              "                           sonie en LUFS et la crête vraie en dBTP, avant et après)\n"
              "  --image FICHIER.png      enregistrer la fenêtre du plug-in telle qu'elle est à la fin\n"
              "                           du fichier ; avec plusieurs entrées, --image DOSSIER : une\n"
              "                           image DOSSIER/<nom de l'entrée>.png par entrée\n"
              "  --taille LxH             taille de cette image (560x400 à 1300x900, défaut 700x480)\n"
              "  --version                afficher la version\n"
              "  --help, -h               afficher cette aide\n"
              "\n"
              "Codes de sortie : 0 rendu fait, 1 un fichier n'a pas pu être rendu, 2 commande\n"
              "invalide ou lot refusé avant tout travail, 3 un Auto a échoué avec --auto-strict.\n"
              "\n") +
           exemples();
}

// Fills commande as it goes, so after an error it holds whatever was read up to that point. It
// also relies on the defaults commande came with: options that are not given are not reset.
juce::String lire(const juce::StringArray& args, Commande& commande)
{
    juce::StringArray fichiers;
    for (int i = 0; i < args.size(); ++i)
    {
        const juce::String a = args[i];
        if (drapeau(a, commande))
        {
            // Help and version end the reading at once: later arguments are not looked at, and the
            // missing files are not complained about.
            if (commande.aide || commande.version)
                return {};
            continue;
        }
        // -j N and -jN are the short forms of --taches N.
        juce::String nom, valeur;
        // -j8 is rewritten as taches=8 and a bare -j as taches, so both go through the same checks
        // as the long form. Any other argument with a single dash that drapeau did not take counts
        // as a file name.
        if (a.startsWith("-j"))
            nom = a == "-j" ? juce::String("taches") : "taches=" + a.substring(2);
        else if (a.startsWith("--"))
            nom = a.substring(2);
        else
        {
            fichiers.add(a);
            continue;
        }

        // The split is at the first equals sign, so --nom-piste=A=B gives the name "A=B". Without
        // one, the next argument is the value whatever it looks like: --nom-piste --json names the
        // track "--json".
        if (nom.contains("="))
        {
            valeur = nom.fromFirstOccurrenceOf("=", false, false);
            nom = nom.upToFirstOccurrenceOf("=", false, false);
        }
        else if (i + 1 < args.size())
            valeur = args[++i];
        else
            return fr("l'option ") + (a == "-j" ? a : "--" + nom) + fr(" attend une valeur.");

        // The command's own options are tested before the parameter table, so a parameter whose
        // identifier matched one of these names could not be reached from the command line.
        if (nom == "bloc")
        {
            if (!lireEntier(valeur, 1, blocMaximal, commande.bloc))
                return fr("--bloc attend un nombre entier d'échantillons entre 1 et ") + juce::String(blocMaximal) +
                       fr(" (reçu « ") + valeur + fr(" »).");
        }
        else if (nom == "bits")
        {
            // The range alone would let 20 through, hence the three exact values after it.
            if (!lireEntier(valeur, 16, 32, commande.bits) ||
                (commande.bits != 16 && commande.bits != 24 && commande.bits != 32))
                return fr("--bits attend 16, 24 ou 32 (reçu « ") + valeur + fr(" »).");
        }
        else if (nom == "format")
        {
            // An empty extension is how an unknown format shows.
            commande.extensionLot = extensionDuFormat(valeur);
            if (commande.extensionLot.isEmpty())
                return fr("--format attend wav, aiff ou flac (reçu « ") + valeur + fr(" »).");
        }
        else if (nom == "taches")
        {
            if (!lireEntier(valeur, 1, tachesMaximales, commande.taches))
                return fr("--taches attend un nombre entier de fichiers rendus à la fois, de 1 à ") +
                       juce::String(tachesMaximales) + fr(" (reçu « ") + valeur + fr(" »).");
        }
        else if (nom == "rapport")
        {
            // Relative paths start from the current directory; an absolute path is taken as it is.
            commande.rapport = juce::File::getCurrentWorkingDirectory().getChildFile(valeur);
            if (!commande.rapport.hasFileExtension(".html;.htm"))
                return fr("--rapport attend un fichier .html (reçu « ") + valeur + fr(" »).");
        }
        else if (nom == "nom-piste")
            commande.nomPiste = valeur;
        else if (nom == "image")
            commande.image = juce::File::getCurrentWorkingDirectory().getChildFile(valeur);
        else if (nom == "taille")
        {
            double l = 0, h = 0;
            // Both halves around the first x must be whole numbers within their bounds; the size
            // is stored only once both have passed.
            if (!valeur.containsChar('x') || !quendal::lireNombre(valeur.upToFirstOccurrenceOf("x", false, false), l) ||
                !quendal::lireNombre(valeur.fromFirstOccurrenceOf("x", false, false), h) || l != std::floor(l) ||
                h != std::floor(h) || l < 560 || l > 1300 || h < 400 || h > 900)
                return fr("--taille attend LARGEURxHAUTEUR entre 560x400 et 1300x900 (reçu « ") + valeur + fr(" »).");
            commande.largeurImage = (int) l;
            commande.hauteurImage = (int) h;
        }
        else if (nom == "dossier-sortie")
            commande.dossierSortie = juce::File::getCurrentWorkingDirectory().getChildFile(valeur);
        else if (trouverParametre(nom) != nullptr)
            commande.poser(nom, valeur);
        else
            return fr("option inconnue : --") + nom + fr(" (voir --help).");
    }

    // These checks wait for the end of the loop because --dossier-sortie may come after the file
    // names, and it decides what those names mean.
    const auto ici = juce::File::getCurrentWorkingDirectory();
    if (commande.dossierSortie != juce::File())
    {
        if (fichiers.isEmpty())
            return fr("il faut au moins un fichier d'entrée (voir --help).");
        // Only an existing plain file is refused; a folder that does not exist yet is accepted at
        // this stage.
        if (commande.dossierSortie.existsAsFile())
            return fr("--dossier-sortie n'est pas un dossier : ") + commande.dossierSortie.getFullPathName();
        // Here every file name is an input, two names included. entree and sortie are left for
        // pour to fill in, one input at a time.
        for (const auto& f : fichiers)
            commande.entrees.push_back(ici.getChildFile(f));
        // A .png is still accepted with a single input, where it names that input's picture.
        if (commande.entrees.size() > 1 && commande.image.hasFileExtension(".png"))
            return fr("--image avec plusieurs entrées attend un dossier, une image par entrée (reçu « ") +
                   commande.image.getFileName() + fr(" »).");
        return {};
    }
    // The comparison is with the default extension, so it catches a --format that chose another
    // one.
    if (commande.extensionLot != ".wav")
        return fr("--format choisit le format des sorties d'un --dossier-sortie ; sinon, l'extension de la "
                  "sortie le dit.");
    if (fichiers.size() != 2)
        return fr("il faut un fichier d'entrée et un fichier de sortie, ou des entrées et --dossier-sortie "
                  "(voir --help).");
    commande.entree = ici.getChildFile(fichiers[0]);
    commande.sortie = ici.getChildFile(fichiers[1]);
    // The single input is listed too, so code that goes through entrees works the same for one
    // file as for a batch.
    commande.entrees = {commande.entree};
    return {};
}

} // namespace sorvelin::rendu
