/*
 * Turns the command line into a `Commande` and writes the help text. One table of options serves
 * both: `lire` looks names up in it and runs the function stored beside them, and the help prints
 * its syntax and descriptions, while the plug-in's own settings come from the parameter table.
 * Readers hand back an empty string for success or a French reason, and `lire` stops at the first
 * reason it gets, leaving the command partly filled. Rules that tie options together, and the
 * sorting of file names into inputs and output, wait until the arguments have been read, so
 * options may come in any order. For a batch, `pour` then derives the command of one input from
 * the shared one.
 */
#include "tools/rendu/Commande.h"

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
        for (int c = 0; c < nombreChoix(d); ++c)
        {
            // A choice of several words is typed in quotes.
            const auto choix = fr(d.choix[(size_t) c]);
            valeurs += (c == 0 ? "" : "|") + (choix.containsChar(' ') ? choix.quoted() : choix);
        }
        break;
    case Genre::lineaire:
    case Genre::frequence:
        // The bounds are cut to whole numbers for display; the check on a typed value uses the
        // exact ones.
        valeurs = juce::String((int) d.debut) + ".." + juce::String((int) d.fin);
        break;
    }
    return "--" + juce::String(d.id) + " " + valeurs;
}

// The help's examples: a take with typed settings, a folder of episodes with
// Auto and a report, a single take to FLAC.
juce::String exemples()
{
    // The identifiers and the mode's name come from the parameter table, so the example follows a
    // renaming there. `choix[1]` needs the mode to have at least two choices.
    return fr("Exemples :\n"
              "  sorvelin-rendu prise.wav prise-corrigee.wav --") +
           id(Parametre::resonances) + " 70 --" + id(Parametre::mode) + " " +
           fr(description(Parametre::mode).choix[1]) + " --" + id(Parametre::bas) + " 120\n" +
           fr("  sorvelin-rendu episodes/*.mp3 --auto --nom-piste \"Voix off\" --dossier-sortie corriges \\\n"
              "      --format flac --rapport corriges/rapport.html\n"
              "  sorvelin-rendu prise.aiff prise-corrigee.flac --bits 16\n");
}

// The number is read as a double and compared before it is converted, so the cast to int cannot
// overflow: "16,5" fails the floor test, a huge number fails the bounds, and a NaN differs from
// its own floor. `valeur` keeps its old content on refusal, so a default survives.
bool lireEntier(const juce::String& texte, int bas, int haut, int& valeur)
{
    double v = 0;
    if (!quendal::lireNombre(texte, v) || v != std::floor(v) || v < bas || v > haut)
        return false;
    valeur = (int) v;
    return true;
}

// Relative paths are resolved here against the current directory; an absolute path is kept as it
// is.
juce::File depuisIci(const juce::String& chemin)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(chemin);
}

// "(reçu « 17 »)."
juce::String recu(const juce::String& valeur)
{
    // The closing full stop has to stay the last character: `lireReglage` cuts exactly one
    // character off this text to continue the sentence with its kilohertz hint.
    return fr(" (reçu « ") + valeur + fr(" »).");
}

// "90", "90,5", "1:30", "1:02:30": seconds, or minutes and seconds, or
// hours, minutes and seconds; the fields after the first below 60.
juce::String lireInstant(const juce::String& valeur, Commande& commande)
{
    // Built before the parsing because two exits give the same reason.
    const auto refus = fr("--auto-depuis attend une durée depuis le début du fichier, en secondes (« 90 ») ou en "
                          "minutes et secondes (« 1:30 »)") +
                       recu(valeur);
    const auto champs = juce::StringArray::fromTokens(valeur.trim(), ":", "");
    if (champs.isEmpty() || champs.size() > 3)
        return refus;
    // Each further field multiplies what came before by 60: "1:02:30" goes 1, then 62, then 3750
    // seconds. The first field has no upper limit, so "90" and "90:00" are both accepted, while
    // "1:75" is refused.
    double total = 0.0;
    for (int i = 0; i < champs.size(); ++i)
    {
        const auto& champ = champs[i];
        double v = 0.0;
        const bool dernier = i == champs.size() - 1;
        // Only the last field may have decimals; every field is a plain number.
        if (champ.trim().isEmpty() || !champ.trim().containsOnly("0123456789.,") || !quendal::lireNombre(champ, v) ||
            !std::isfinite(v) || v < 0.0 || (!dernier && v != std::floor(v)) || (i > 0 && v >= 60.0))
            return refus;
        total = total * 60.0 + v;
    }
    // Written once every field has passed. A typed 0 is stored as 0, which `lire` tells apart from
    // the negative default meaning that the option was not given.
    commande.autoDepuis = total;
    return {};
}

// The split is at the first lowercase "x", so "700x480" gives 700 and 480. Both numbers must be
// whole and in range before either is stored, so a refusal leaves the default size in place.
juce::String lireTaille(const juce::String& valeur, Commande& commande)
{
    double l = 0, h = 0;
    if (!valeur.containsChar('x') || !quendal::lireNombre(valeur.upToFirstOccurrenceOf("x", false, false), l) ||
        !quendal::lireNombre(valeur.fromFirstOccurrenceOf("x", false, false), h) || l != std::floor(l) ||
        h != std::floor(h) || l < 560 || l > 1300 || h < 400 || h > 900)
        return fr("--taille attend LARGEURxHAUTEUR entre 560x400 et 1300x900") + recu(valeur);
    commande.largeurImage = (int) l;
    commande.hauteurImage = (int) h;
    return {};
}

// One option: its names (the first as the help shows it, with its value's
// name), its section and its help, its lines after the first continuing
// under it; a flag sets the command, another option reads its value into
// the command (empty, or the French reason the value is refused).
struct Option
{
    // Split at the commas without trimming, so a space after a comma would become part of the name
    // and the option would no longer be found.
    const char* noms; // comma-separated
    // The help pads this to 25 columns without cutting it; a longer text would push its
    // description out of line.
    const char* syntaxe;
    // Must be one of the three section titles below, since the help lists options by comparing
    // this text with them.
    const char* section;
    const char* aide;
    // Each entry fills either this pointer or `lireValeur` and leaves the other null; the two
    // lookups below use that to tell a flag from an option that takes a value.
    void (*drapeau)(Commande& c);
    juce::String (*lireValeur)(const juce::String& valeur, Commande& c);
};

const char* const sectionAuto = "Auto (le bouton du plug-in, sur le fichier) :";
const char* const sectionLots = "Lots :";
const char* const sectionAutres = "Autres options :";
// Put in the help in place of this mark: the number of cores.
const char* const marqueCoeurs = "@";

// Within a section, the help keeps the order of this table. The short readers use the comma
// operator: they store the value, then return an empty string, which means accepted. The lambdas
// capture nothing, as conversion to a plain function pointer requires, so whatever they change
// goes through `c`.
const Option tableOptions[] = {
    {"--auto", "--auto", sectionAuto,
     "écouter le début du fichier (ou dès --auto-depuis) comme le\n"
     "ferait l'Auto en lecture, appliquer ses réglages, puis rendre\n"
     "tout le fichier avec eux",
     [](Commande& c) { c.autoReglage = true; }, nullptr},
    {"--nom-piste", "--nom-piste \"NOM\"", sectionAuto, "le nom de piste que l'Auto entend (défaut : aucun)", nullptr,
     [](const juce::String& v, Commande& c) { return c.nomPiste = v, juce::String(); }},
    {"--auto-strict", "--auto-strict", sectionAuto, "comme --auto, mais un Auto qui échoue rend le code de sortie 3",
     [](Commande& c) { c.autoReglage = c.autoStrict = true; }, nullptr},
    {"--auto-depuis", "--auto-depuis DURÉE", sectionAuto,
     "où l'Auto commence à écouter, depuis le début du fichier :\n"
     "en secondes (« 90 ») ou en minutes et secondes (« 1:30 ») ;\n"
     "par exemple après le générique d'un épisode",
     nullptr, lireInstant},
    {"--dossier-sortie", "--dossier-sortie DOSSIER", sectionLots,
     "plusieurs entrées : chaque sortie y prend le nom de son entrée", nullptr,
     [](const juce::String& v, Commande& c) { return c.dossierSortie = depuisIci(v), juce::String(); }},
    {"--format", "--format wav|aiff|flac", sectionLots, "le format des sorties d'un --dossier-sortie (défaut wav)",
     nullptr,
     [](const juce::String& v, Commande& c)
     {
         // Stored before it is checked: an unknown format leaves the extension empty, and that
         // emptiness is the test on the next line.
         c.extensionLot = extensionDuFormat(v);
         return c.extensionLot.isEmpty() ? fr("--format attend wav, aiff ou flac") + recu(v) : juce::String();
     }},
    {"--taches", "--taches N, -j N", sectionLots,
     "fichiers rendus à la fois (défaut : @, le nombre de cœurs) ;\n"
     "les sorties et le résumé sont les mêmes qu'avec 1",
     nullptr,
     [](const juce::String& v, Commande& c)
     {
         if (lireEntier(v, 1, tachesMaximales, c.taches))
             return juce::String();
         return fr("--taches attend un nombre entier de fichiers rendus à la fois, de 1 à ") +
                juce::String(tachesMaximales) + recu(v);
     }},
    {"--rapport", "--rapport FICHIER.html", sectionLots,
     "un rapport du lot en français, lisible hors ligne dans un\n"
     "navigateur : tableau du lot (durée, réglages, ligne de l'Auto,\n"
     "sonie intégrée et crête vraie avant et après, coupe la plus\n"
     "profonde), puis par fichier les spectres avant et après, ce\n"
     "qui a été retiré au fil du temps et la fenêtre du plug-in",
     nullptr,
     [](const juce::String& v, Commande& c)
     {
         c.rapport = depuisIci(v);
         return c.rapport.hasFileExtension(".html;.htm") ? juce::String()
                                                         : fr("--rapport attend un fichier .html") + recu(v);
     }},
    {"--niveau-conserve", "--niveau-conserve", sectionAutres,
     "chaque sortie garde la sonie intégrée de son entrée (un gain,\n"
     "dit dans le résumé) ; si la crête vraie passait -1 dBTP, le\n"
     "gain s'arrête là et le résumé le dit (pas avec --retrait oui)",
     [](Commande& c) { c.niveauConserve = true; }, nullptr},
    {"--bits", "--bits 16|24|32", sectionAutres, "profondeur de la sortie (32 : WAV flottant seulement)", nullptr,
     [](const juce::String& v, Commande& c)
     {
         // `lireEntier` has already written the number when the second half of the test looks at
         // it: 20 lies between 16 and 32 and is stored, then refused as a depth, and `lire` gives
         // up on the command.
         if (lireEntier(v, 16, 32, c.bits) && (c.bits == 16 || c.bits == 24 || c.bits == 32))
             return juce::String();
         return fr("--bits attend 16, 24 ou 32") + recu(v);
     }},
    {"--bloc", "--bloc N", sectionAutres, "taille des blocs passés au plug-in (1 à 65536, défaut 512)", nullptr,
     [](const juce::String& v, Commande& c)
     {
         if (lireEntier(v, 1, blocMaximal, c.bloc))
             return juce::String();
         return fr("--bloc attend un nombre entier d'échantillons entre 1 et ") + juce::String(blocMaximal) + recu(v);
     }},
    {"--sans-alignement", "--sans-alignement", sectionAutres, "garder la latence du plug-in dans la sortie",
     [](Commande& c) { c.aligner = false; }, nullptr},
    {"--json", "--json", sectionAutres,
     "le résumé en un objet JSON, sur la dernière ligne (avec la\n"
     "sonie en LUFS et la crête vraie en dBTP, avant et après)",
     [](Commande& c) { c.json = true; }, nullptr},
    {"--image", "--image FICHIER.png", sectionAutres,
     "enregistrer la fenêtre du plug-in telle qu'elle est à la fin\n"
     "du fichier ; avec plusieurs entrées, --image DOSSIER : une\n"
     "image DOSSIER/<nom de l'entrée>.png par entrée",
     nullptr, [](const juce::String& v, Commande& c) { return c.image = depuisIci(v), juce::String(); }},
    {"--taille", "--taille LxH", sectionAutres, "taille de cette image (560x400 à 1300x900, défaut 700x480)", nullptr,
     lireTaille},
    {"--version", "--version", sectionAutres, "afficher la version", [](Commande& c) { c.version = true; }, nullptr},
    {"--help,-h,--aide", "--help, -h", sectionAutres, "afficher cette aide", [](Commande& c) { c.aide = true; },
     nullptr},
};

// Compares whole names, case included: "--JSON" is not "--json".
bool porteLeNom(const Option& o, const juce::String& nom)
{
    return juce::StringArray::fromTokens(o.noms, ",", "").contains(nom);
}

// A flag, set in the command; false if `a` is none.
bool drapeau(const juce::String& a, Commande& c)
{
    // The argument must be the bare name. "--json=1" matches no flag here, and as `optionAValeur`
    // skips flags too, `lire` reports it as an unknown option.
    for (const auto& o : tableOptions)
        if (o.drapeau != nullptr && porteLeNom(o, a))
        {
            o.drapeau(c);
            return true;
        }
    return false;
}

// The option with a value of that name ("--" and all), if any.
const Option* optionAValeur(const juce::String& nom)
{
    // The pointer leads into the static table, so it stays valid for the whole run.
    for (const auto& o : tableOptions)
        if (o.lireValeur != nullptr && porteLeNom(o, nom))
            return &o;
    return nullptr;
}

// A section of the help: its options, one line each and the continuations
// of their help under it.
juce::String lignesDeLaSection(const char* section)
{
    juce::String lignes;
    for (const auto& o : tableOptions)
    {
        if (juce::String(o.section) != section)
            continue;
        // The core count is filled in before the text is split into lines. The mark is replaced
        // wherever it occurs, so a help text cannot contain an "@" of its own.
        const auto aide = fr(o.aide).replace(marqueCoeurs, juce::String(Commande::tachesParDefaut()));
        const auto suite = juce::StringArray::fromLines(aide);
        // Two spaces and a 25-column syntax put the description at column 27, which is also the
        // indent of the continuation lines below.
        lignes << "  " << fr(o.syntaxe).paddedRight(' ', 25) << suite[0] << "\n";
        for (int i = 1; i < suite.size(); ++i)
            lignes << juce::String::repeatedString(" ", 27) << suite[i] << "\n";
    }
    return lignes;
}

// "entre 0 et 100 %", "entre 20 Hz et 5,0 kHz".
juce::String texteDePlage(const DescriptionParametre& d)
{
    if (d.genre == Genre::frequence)
        return fr("entre ") + texteHz(d.debut) + fr(" et ") + texteHz(d.fin);
    // Every amount is a percentage.
    return fr("entre ") + juce::String((int) d.debut) + fr(" et ") + juce::String((int) d.fin) + " %";
}

bool dansLaPlage(const DescriptionParametre& d, double v)
{
    // Narrowing first lets a typed value that rounds onto a bound pass: 100.000001 becomes 100 as
    // a float and fits a range ending at 100. A NaN fails both comparisons and is refused.
    const auto f = (float) v; // as the parameter holds it
    return f >= d.debut && f <= d.fin;
}

} // namespace

// `brut` is written on success alone, by the comma expressions that assign it and then return an
// empty string. Surrounding spaces are ignored when the value is read, but the refusal quotes the
// text as it was typed.
juce::String lireReglage(const DescriptionParametre& d, const juce::String& texte, float& brut)
{
    const auto option = "--" + juce::String(d.id);
    const auto t = texte.trim();
    switch (d.genre)
    {
    case Genre::interrupteur:
    {
        bool allume = false;
        if (sorvelin::lireMotInterrupteur(t, allume))
            return brut = allume ? 1.0f : 0.0f, juce::String();
        return option + fr(" attend oui ou non") + recu(texte);
    }
    case Genre::choix:
    {
        // Only the choice's own texts: the slots beyond its last are empty.
        const int n = nombreChoix(d);
        // Collects the accepted names during the search, so the refusal can list them without a
        // second pass.
        juce::String attendus;
        for (int c = 0; c < n; ++c)
        {
            const auto choix = fr(d.choix[(size_t) c]);
            // Upper and lower case are treated alike, and the plain value is the position in the
            // table: the second choice gives 1.0. Reordering the choices therefore changes what a
            // name stands for.
            if (choix.equalsIgnoreCase(t))
                return brut = (float) c, juce::String();
            // Separators go before each name but the first: two choices read "A ou B", three read
            // "A, B ou C".
            attendus << (c == 0 ? "" : c + 1 == n ? " ou " : ", ") << choix;
        }
        return option + fr(" attend ") + attendus + recu(texte);
    }
    case Genre::lineaire:
    {
        double v = 0.0;
        if (quendal::lireNombre(t, v) && dansLaPlage(d, v))
            return brut = (float) v, juce::String();
        return option + fr(" attend un nombre ") + texteDePlage(d) + recu(texte);
    }
    case Genre::frequence:
    {
        double v = 0.0;
        // Text that is no frequency and a frequency out of range are refused apart, because only
        // the second can carry the kilohertz hint.
        if (!lireFrequence(t, v))
            return option + fr(" attend une fréquence ") + texteDePlage(d) +
                   fr(", écrite comme « 250 », « 250 Hz » ou « 2,5 kHz »") + recu(texte);
        if (!dansLaPlage(d, v))
        {
            // "12,5" meant as kilohertz is 12.5 Hz: say what was perhaps meant.
            const bool enKHz = !t.containsIgnoreCase("hz") && dansLaPlage(d, v * 1000.0);
            // The full stop is taken off so that the hint can follow in the same sentence, then
            // put back by whichever branch is chosen. Text that already contains "hz" gets no
            // hint, its unit being explicit.
            return option + fr(" attend une fréquence ") + texteDePlage(d) + recu(texte).dropLastCharacters(1) +
                   (enKHz ? fr(" ; en kilohertz, écrire « ") + t + fr(" kHz ».") : juce::String("."));
        }
        return brut = (float) v, juce::String();
    }
    }
    // Each case above returns, so this is reached only by a kind outside the four listed.
    return option + fr(" : valeur refusée") + recu(texte);
}

// Starts from a full copy, so settings, depth and the other options carry over to each file
// unchanged.
Commande Commande::pour(const juce::File& uneEntree) const
{
    Commande c = *this;
    c.entree = uneEntree;
    // With the folder "corriges" and ".flac", "episodes/a.mp3" becomes "corriges/a.flac": the
    // input's own folder and extension are dropped. Without a folder, the output already read from
    // the command line stays.
    if (dossierSortie != juce::File())
        c.sortie = dossierSortie.getChildFile(uneEntree.getFileNameWithoutExtension() + extensionLot);
    // Replaces the folder by a file inside it. This is why the result must not go through `pour`
    // again: with several inputs, "images/a.png" would be taken for a folder and become
    // "images/a.png/a.png".
    if (imagesDansUnDossier())
        c.image = image.getChildFile(uneEntree.getFileNameWithoutExtension() + ".png");
    return c;
}

bool Commande::imagesDansUnDossier() const
{
    // A single input with --dossier-sortie and "fin.png" gives one picture of that name; with
    // "fin" it gives a folder. Several inputs mean a folder whatever the extension, and
    // `lireFichiers` refuses a .png for them.
    return image != juce::File() &&
           (entrees.size() > 1 || (dossierSortie != juce::File() && !image.hasFileExtension(".png")));
}

int Commande::tachesParDefaut()
{
    // Held to at least 1, so a batch has a worker even if the system reports no core.
    return std::max(1, juce::SystemStats::getNumCpus());
}

void Commande::poser(const juce::String& id, const juce::String& valeur)
{
    // The entry is changed in place, so an identifier appears at most once and the last value
    // wins: "--bas 100 --bas 120" leaves a single "120". `avecValeursAuto` relies on this to put
    // Auto's values over the typed ones.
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
    for (const auto& d : tableParametres())
    {
        // A syntax too long for its column puts its help on the next line.
        const auto syntaxe = syntaxeOption(d);
        reglages << "  " << syntaxe;
        // A syntax of 20 characters gets 5 spaces; one of 25 or more ends its line, and the next
        // starts with 2 + 25 spaces, so descriptions line up at column 27 either way. At exactly
        // 25 no space would be left between the two, hence `>=`.
        if (syntaxe.length() >= 25)
            reglages << "\n  ";
        reglages << juce::String().paddedRight(' ', syntaxe.length() >= 25 ? 25 : 25 - syntaxe.length()) << fr(d.aide)
                 << "\n";
    }

    juce::String texte = fr("Usage : sorvelin-rendu ENTRÉE SORTIE [options]\n"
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
                         fr("  Les fréquences s'écrivent comme dans le plug-in : 250, « 250 Hz », « 12,5 kHz »\n"
                            "  ou « 12.5 kHz ». Une valeur hors de sa plage est refusée.\n");
    // Sets the order of the sections; an option filed under a title absent from this list would
    // work but not appear in the help.
    for (const char* section : {sectionAuto, sectionLots, sectionAutres})
        texte << "\n" << fr(section) << "\n" << lignesDeLaSection(section);
    return texte +
           fr("\n"
              "Codes de sortie : 0 rendu fait, 1 un fichier n'a pas pu être rendu ou écrit\n"
              "(disque plein...), 2 commande invalide (option inconnue, valeur hors plage) ou\n"
              "lot refusé avant tout travail, 3 un Auto a échoué avec --auto-strict.\n"
              "\n") +
           exemples();
}

namespace
{
// The files named, as inputs and output or as a batch's inputs.
juce::String lireFichiers(const juce::StringArray& fichiers, Commande& commande)
{
    const auto ici = juce::File::getCurrentWorkingDirectory();
    // The output folder alone decides between the two forms: with it, each name is an input, even
    // a single one, and `entree` and `sortie` stay unset until `pour` fills them.
    if (commande.dossierSortie != juce::File())
    {
        if (fichiers.isEmpty())
            return fr("il faut au moins un fichier d'entrée (voir --help).");
        // Refuses only an existing file of that name; a folder that does not exist yet is
        // accepted.
        if (commande.dossierSortie.existsAsFile())
            return fr("--dossier-sortie n'est pas un dossier : ") + commande.dossierSortie.getFullPathName();
        for (const auto& f : fichiers)
            commande.entrees.push_back(ici.getChildFile(f));
        if (commande.entrees.size() > 1 && commande.image.hasFileExtension(".png"))
            return fr("--image avec plusieurs entrées attend un dossier, une image par entrée (reçu « ") +
                   commande.image.getFileName() + fr(" »).");
        return {};
    }
    // The default extension stands for "--format not given", so a format that yields ".wav" passes
    // here even without a folder.
    if (commande.extensionLot != ".wav")
        return fr("--format choisit le format des sorties d'un --dossier-sortie ; sinon, l'extension de la "
                  "sortie le dit.");
    if (fichiers.size() != 2)
        return fr("il faut un fichier d'entrée et un fichier de sortie, ou des entrées et --dossier-sortie "
                  "(voir --help).");
    commande.entree = ici.getChildFile(fichiers[0]);
    commande.sortie = ici.getChildFile(fichiers[1]);
    // The list is filled for a single file too, so code that walks the inputs need not know which
    // form was used.
    commande.entrees = {commande.entree};
    return {};
}
} // namespace

// `commande` is filled as the arguments are read, so its content is to be used only when the
// returned string is empty.
juce::String lire(const juce::StringArray& args, Commande& commande)
{
    juce::StringArray fichiers;
    for (int i = 0; i < args.size(); ++i)
    {
        const juce::String a = args[i];
        // Flags are tried first, on the argument exactly as typed, which is how the short "-h" is
        // recognised before the prefix tests below.
        if (drapeau(a, commande))
        {
            // Help and version end the reading at once: later arguments are not looked at and no
            // file is required. A mistake before them on the line is still reported.
            if (commande.aide || commande.version)
                return {};
            continue;
        }
        // -j N and -jN are the short forms of --taches N.
        juce::String nom, valeur;
        // "-j4" is rewritten as "taches=4" and then splits like "--taches=4"; a bare "-j" becomes
        // "taches" and takes the next argument. Anything else starting with "-j" goes the same
        // way, so a file of such a name needs a path before it, as in "./-jour.wav".
        if (a.startsWith("-j"))
            nom = a == "-j" ? juce::String("taches") : "taches=" + a.substring(2);
        else if (a.startsWith("--"))
            nom = a.substring(2);
        else
        {
            // Whatever is left is a file name, including an argument with a single dash that is
            // not -j or a known flag.
            fichiers.add(a);
            continue;
        }

        const bool avecEgal = nom.contains("=");
        if (avecEgal)
        {
            // Cut at the first "=", so a value may contain others: "--nom-piste=A=B" names the
            // track "A=B".
            valeur = nom.fromFirstOccurrenceOf("=", false, false);
            nom = nom.upToFirstOccurrenceOf("=", false, false);
        }
        // Options are looked up with their dashes and parameters without. If both had the same
        // name, the option would win.
        const auto* option = optionAValeur("--" + nom);
        const auto* parametre = trouverParametre(nom);
        if (option == nullptr && parametre == nullptr)
            return fr("option inconnue : --") + nom + fr(" (voir --help).");
        if (!avecEgal)
        {
            if (i + 1 >= args.size())
                return fr("l'option ") + (a == "-j" ? a : "--" + nom) + fr(" attend une valeur.");
            // The next argument is taken whatever it looks like, which lets a negative number
            // through as a value; "--nom-piste --json" names the track "--json". Moving `i` on
            // keeps the loop from reading it again.
            valeur = args[++i];
        }

        if (option != nullptr)
        {
            if (auto erreur = option->lireValeur(valeur, commande); erreur.isNotEmpty())
                return erreur;
        }
        else
        {
            // Refused here, before any work, with the range it takes.
            float brut = 0.0f;
            // `brut` is dropped: the call serves as a check, and the command keeps the text as
            // typed.
            if (auto erreur = lireReglage(*parametre, valeur, brut); erreur.isNotEmpty())
                return erreur;
            commande.poser(nom, valeur);
        }
    }
    // Checked after the loop because --auto may come after --auto-depuis. `>=` makes an explicit 0
    // count as given.
    if (commande.autoDepuis >= 0.0 && !commande.autoReglage)
        return fr("--auto-depuis dit où l'Auto commence à écouter : il va avec --auto ou --auto-strict.");
    if (commande.niveauConserve)
        for (const auto& [id, texte] : commande.parametres)
        {
            // `poser` keeps one entry per identifier, so the last typed value is the one judged:
            // "--retrait oui --retrait non" is accepted.
            bool oui = false;
            if (id == sorvelin::id(Parametre::retrait) && sorvelin::lireMotInterrupteur(texte, oui) && oui)
                return fr("--niveau-conserve ne va pas avec --retrait oui : ce qui est retiré n'a pas de niveau à "
                          "garder.");
        }
    // Comes last because the meaning of the file names depends on whether --dossier-sortie was
    // seen anywhere on the line.
    return lireFichiers(fichiers, commande);
}

juce::String texteInstant(double s)
{
    // Rounding to a tenth comes before the split into fields so that the carry reaches them: 59.96
    // becomes 60.0 and reads "1:00", where splitting first would leave 59 seconds and ten tenths.
    // Negative times are shown as zero.
    const double arrondi = std::round(std::max(s, 0.0) * 10.0) / 10.0;
    const auto entieres = (juce::int64) std::floor(arrondi);
    const double dixiemes = arrondi - (double) entieres;
    // 3725 seconds give 1 hour, 2 minutes and 5 seconds, written "1:02:05". The leading field is
    // not padded, the following ones have two digits.
    const auto heures = entieres / 3600, minutes = (entieres / 60) % 60, secondes = entieres % 60;
    auto deux = [](juce::int64 v) { return juce::String(v).paddedLeft('0', 2); };
    juce::String texte = heures > 0 ? juce::String(heures) + ":" + deux(minutes) + ":" + deux(secondes)
                                    : juce::String(minutes) + ":" + deux(secondes);
    // After the rounding the remainder is close to a whole number of tenths, so half a tenth
    // separates a real one from floating-point residue: 90.5 gives "1:30,5" and 90 gives "1:30".
    if (dixiemes > 0.05)
        texte << "," << juce::String(juce::roundToInt(dixiemes * 10.0));
    return texte;
}

} // namespace sorvelin::rendu
