// sorvelin-controleur: a local controller for the running Sorvelin instances.
// It listens on the loopback interface, prints every instance that says
// "bonjour" and every message as it arrives, and sends "regler" to an
// instance typed on its standard input.

#include "plugin/table/TableParametres.h"
#include "quendal/Texte.h"
#include "quendal/reseau/Controleur.h"
#include "quendal/reseau/Membre.h"
#include "quendal/reseau/Message.h"
#include "tools/tableau/Commandes.h"
#include "tools/tableau/Jeton.h"
#include "tools/tableau/Registre.h"
#include "tools/tableau/Serveur.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <mutex>
#include <poll.h>
#include <string>
#include <unistd.h>

using quendal::fr;
using quendal::lireNombre;
using quendal::reseau::Controleur;

namespace
{
// Raised by a signal or by the `quitter` command; the main loop looks at it on every turn.
std::atomic<bool> arretDemande{false};
// Keeps each printed line whole, whichever thread calls `ecrire`.
std::mutex verrouSortie;

// Does nothing but raise the flag, because printing or taking a lock is not allowed in a signal
// handler. The orderly shutdown happens at the end of `main`.
void surSignal(int)
{
    arretDemande = true;
}

// Lines go out in batches: the command loop flushes them at least every
// 100 ms (vider), so that sixty instances' changes cost a few writes a
// second rather than hundreds.
void ecrire(const juce::String& ligne)
{
    const std::lock_guard<std::mutex> garde(verrouSortie);
    std::cout << ligne.toStdString() << '\n';
}

void vider()
{
    const std::lock_guard<std::mutex> garde(verrouSortie);
    std::cout.flush();
}

void horodater(const juce::String& ligne)
{
    // The time's text made once a second.
    static std::mutex verrouHeure;
    static juce::int64 seconde = -1;
    static juce::String heure;
    juce::String prefixe;
    {
        const std::lock_guard<std::mutex> garde(verrouHeure);
        const auto maintenant = juce::Time::getCurrentTime();
        if (maintenant.toMilliseconds() / 1000 != seconde)
        {
            seconde = maintenant.toMilliseconds() / 1000;
            heure = "[" + maintenant.formatted("%H:%M:%S") + "] ";
        }
        prefixe = heure;
    }
    ecrire(prefixe + ligne);
}

// Accepts a whole decimal number from 1 to `portMaximal`, and leaves `valeur` unchanged on
// failure. Refusing 0 matters: `main` uses a port of 0 to mean that none was given.
bool lireEntier(const std::string& texte, int& valeur)
{
    // `strtol` sets `errno` on overflow but does not reset it, so an older error would make a good
    // number look bad.
    errno = 0;
    char* fin = nullptr;
    const long v = std::strtol(texte.c_str(), &fin, 10);
    if (texte.empty() || fin == nullptr || *fin != '\0' || errno != 0 || v < 1 || v > quendal::reseau::portMaximal)
        return false;
    valeur = (int) v;
    return true;
}

// What the command line asks for.
struct Options
{
    int port = 0; // 0: the first free one of those the instances look for
    double duree = -1.0;
    bool tableau = false, ouvrir = false;
    int portWeb = sorvelin::tableau::Serveur::portParDefaut;
};

// Reads a port number; says why on the error output when it is not one.
bool lirePort(const char* texte, int& port)
{
    if (lireEntier(texte, port))
        return true;
    std::cerr << fr("Port invalide : ").toStdString() << texte
              << (fr(" (1 à ") + juce::String(quendal::reseau::portMaximal) + ").").toStdString() << std::endl;
    return false;
}

juce::String aide();

// Where the reading of the arguments goes on: on, or out of the program with
// that status.
constexpr int continuer = -1;

// One option: its names, its line in the help (the syntax, then what it
// does, continued on the following lines), and what it does to the options;
// those with a value read the next argument.
struct Option
{
    const char* noms; // comma-separated
    const char* syntaxe;
    const char* aide;
    bool avecValeur;
    int (*appliquer)(Options& o, const char* valeur);
};

const Option tableOptions[] = {
    {"--port", "--port N",
     "écoute sur le port N ; par défaut, le premier libre des six\n"
     "ports cherchés par les instances (47860 à 47865, ou à partir\n"
     "de la variable QUENDAL_PORT_ESSAI)",
     true, [](Options& o, const char* v) { return lirePort(v, o.port) ? continuer : 2; }},
    {"--duree", "--duree S", "s'arrête après S secondes (sinon : Ctrl+C ou « quitter »)", true,
     [](Options& o, const char* v)
     {
         if (lireNombre(juce::String::fromUTF8(v), o.duree) && o.duree >= 0.0)
             return continuer;
         std::cerr << fr("Durée invalide : ").toStdString() << v << std::endl;
         return 2;
     }},
    {"--tableau", "--tableau",
     "sert aussi un tableau de toutes les instances dans le navigateur,\n"
     "sur http://127.0.0.1:47870/ ; l'adresse à ouvrir, avec son jeton\n"
     "secret (nouveau à chaque lancement), est affichée au démarrage",
     false, [](Options& o, const char*) { return o.tableau = true, continuer; }},
    {"--port-web", "--port-web N", "le port de ce tableau (défaut 47870)", true,
     [](Options& o, const char* v) { return lirePort(v, o.portWeb) ? (o.tableau = true, continuer) : 2; }},
    {"--ouvrir", "--ouvrir", "ouvre le tableau dans le navigateur du bureau (xdg-open)", false,
     [](Options& o, const char*) { return o.tableau = o.ouvrir = true, continuer; }},
    {"--version", "--version", "affiche la version", false,
     [](Options&, const char*)
     {
         ecrire(juce::String("sorvelin-controleur ") + SORVELIN_VERSION);
         return 0;
     }},
    {"--help,-h", "--help", "affiche cette aide", false,
     [](Options&, const char*)
     {
         ecrire(aide());
         return 0;
     }},
};

// The option of that name, if any.
const Option* trouverOption(const std::string& nom)
{
    if (nom.empty() || nom.find(',') != std::string::npos)
        return nullptr;
    for (const auto& o : tableOptions)
        if (("," + std::string(o.noms) + ",").find("," + nom + ",") != std::string::npos)
            return &o;
    return nullptr;
}

// The options' lines of the help, from the table.
juce::String lignesDesOptions()
{
    juce::String lignes;
    for (const auto& o : tableOptions)
    {
        const auto suite = juce::StringArray::fromLines(fr(o.aide));
        lignes << "  " << juce::String(o.syntaxe).paddedRight(' ', 10) << "  " << suite[0] << "\n";
        for (int i = 1; i < suite.size(); ++i)
            lignes << juce::String::repeatedString(" ", 14) << suite[i] << "\n";
    }
    return lignes;
}

juce::String aide()
{
    return fr("Usage : sorvelin-controleur [--port N] [--duree S] [--tableau [--port-web N] [--ouvrir]]\n"
              "\n"
              "Écoute les instances de Sorvelin sur 127.0.0.1, affiche chaque instance qui\n"
              "dit « bonjour » et chaque message reçu, et règle leurs paramètres.\n"
              "\n"
              "Options :\n") +
           lignesDesOptions() +
           fr("\n"
              "Commandes sur l'entrée standard, une par ligne :\n"
              "  regler <id> <parametre> brut|valeur <nombre>\n"
              "              règle un paramètre d'une instance : « brut » dans l'unité du\n"
              "              paramètre (« 12,5 kHz », « 250 Hz » ou « 800 » pour la zone,\n"
              "              « 60 » pour un pourcentage), « valeur » normalisée entre 0 et 1 ;\n"
              "              une valeur hors plage est refusée ; <id> peut être le début\n"
              "              de l'identifiant s'il ne désigne qu'une instance\n"
              "  liste       affiche les instances connectées : piste et famille\n"
              "  aide        affiche les commandes\n"
              "  quitter     arrête le contrôleur\n"
              "\n"
              "Paramètres : ") +
           sorvelin::tableau::Commandes::identifiants() + fr("\nExemple : regler 3f2a ") +
           sorvelin::id(sorvelin::Parametre::profondeur) + " brut 150";
}

// Marks every descriptor above the standard ones close-on-exec, so that a
// program started from here holds none of the controller's sockets.
void fermerALExec()
{
    // Linux lists a process's open descriptors as entries named by number in this directory. The
    // existing flags are read first and kept. A descriptor closed since the listing only makes
    // `fcntl` fail, with no other effect.
    for (const auto& f : juce::File("/proc/self/fd").findChildFiles(juce::File::findFiles, false))
        if (const int fd = f.getFileName().getIntValue(); fd > 2)
            ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

// An event without an instance identifier is named by its connection number instead.
juce::String etiquette(const Controleur::Evenement& e)
{
    return e.id.isNotEmpty() ? e.id : fr("connexion n°") + juce::String(e.numero);
}

void afficherBonjour(const quendal::reseau::Bonjour& m)
{
    const auto& parametres = m.parametres;
    horodater(fr("Bonjour de ") + m.id + " : " + m.plugin + " " + m.version + " (" + m.role + fr("), logiciel « ") +
              m.logiciel + fr(" », piste « ") + m.piste + fr(" », ") + juce::String(parametres.size()) +
              fr(" paramètres."));
    for (int i = 0; i < parametres.size(); ++i)
    {
        const auto& p = parametres[i];
        ecrire("    " + p["id"].toString().paddedRight(' ', 12) + " " + p["texte"].toString().paddedRight(' ', 10) +
               " (brut " + p["brut"].toString() + ", valeur " + p["valeur"].toString() + ") " + p["nom"].toString());
    }
}

// Before the registry hears the event: a new snapshot is shown as what it
// changes.
void surEvenement(Controleur& controleur, const sorvelin::tableau::Registre& registre, const Controleur::Evenement& e)
{
    using Genre = Controleur::Evenement::Genre;
    switch (e.genre)
    {
    case Genre::connexion:
        horodater(fr("Connexion n°") + juce::String(e.numero) + fr(" ouverte."));
        return;
    case Genre::deconnexion:
        horodater(fr("Connexion n°") + juce::String(e.numero) +
                  (e.id.isNotEmpty() ? " (" + e.id + ")" : juce::String()) + fr(" fermée."));
        return;
    case Genre::message:
        break;
    }
    if (e.message.isVoid())
    {
        horodater(etiquette(e) + fr(" : message illisible ignoré."));
        return;
    }
    const auto message = quendal::reseau::lire(e.message);
    if (const auto* bonjour = message ? std::get_if<quendal::reseau::Bonjour>(&*message) : nullptr)
    {
        afficherBonjour(*bonjour);
        controleur.envoyer(e.id, quendal::reseau::Bienvenue{});
        return;
    }
    if (const auto* p = message ? std::get_if<quendal::reseau::Parametres>(&*message) : nullptr)
    {
        horodater(etiquette(e) + fr(" paramètres : ") +
                  sorvelin::tableau::Commandes::changements(registre.parametresDe(e.id), p->parametres));
        return;
    }
    horodater(etiquette(e) + " " + quendal::reseau::typeDe(e.message) + " : " + juce::JSON::toString(e.message, true));
}

// One command line; false when the user asks to stop.
bool executer(const sorvelin::tableau::Commandes::Envoi& envoi, const sorvelin::tableau::Registre& registre,
              const juce::String& ligne)
{
    using sorvelin::tableau::Commandes;
    auto mots = juce::StringArray::fromTokens(ligne.trim(), " \t", "");
    mots.removeEmptyStrings();
    if (mots.isEmpty())
        return true;
    const auto commande = mots[0];
    if (commande == "quitter")
        return false;
    if (commande == "aide")
    {
        ecrire(aide());
        return true;
    }
    Commandes::Reponse r;
    if (commande == "liste")
        r = Commandes::liste(registre);
    else if (commande == "regler")
    {
        mots.remove(0);
        r = Commandes::regler(registre, mots, envoi);
    }
    else
        r.lignes.add(fr("Commande inconnue : ") + commande + fr(" (tapez « aide »)."));
    for (int i = 0; i < r.lignes.size(); ++i)
        if (i == 0 && r.envoye)
            horodater(r.lignes[i]);
        else
            ecrire(r.lignes[i]);
    return true;
}
// Reads the arguments into `o`; `continuer`, or the program's status.
int lireOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        const auto* d = trouverOption(option);
        if (d != nullptr && (!d->avecValeur || i + 1 < argc))
        {
            if (const int statut = d->appliquer(o, d->avecValeur ? argv[++i] : nullptr); statut != continuer)
                return statut;
            continue;
        }
        std::cerr << fr("Option inconnue ou incomplète : ").toStdString() << option
                  << fr(" (voir --help).").toStdString() << std::endl;
        return 2;
    }
    return continuer;
}

// Listens on the port asked for, or on the first free one; the port, or 0
// with the reason on the error output.
int ecouter(Controleur& controleur, int port)
{
    if (port != 0)
    {
        if (controleur.ecouter(port))
            return port;
        std::cerr << fr("Le port ").toStdString() << port << fr(" est déjà pris.").toStdString() << std::endl;
        return 0;
    }
    const int premier = quendal::reseau::premierPort();
    port = controleur.ecouterPremierLibre(premier, quendal::reseau::nombrePorts);
    if (port == 0)
        std::cerr << fr("Aucun port libre de ").toStdString() << premier << fr(" à ").toStdString()
                  << premier + quendal::reseau::nombrePorts - 1 << "." << std::endl;
    return port;
}

// Starts the dashboard and writes its address; false, said on the error
// output, when it cannot.
bool demarrerTableau(sorvelin::tableau::Serveur& serveur, const Options& o, const juce::String& jeton)
{
    if (const auto erreur = serveur.demarrer(o.portWeb); erreur.isNotEmpty())
    {
        std::cerr << fr("Tableau : ").toStdString() << erreur.toStdString() << std::endl;
        return false;
    }
    // The only place the secret is written.
    const auto adresse = "http://127.0.0.1:" + juce::String(o.portWeb) + "/#jeton=" + jeton;
    ecrire(fr("Tableau : ") + adresse);
    vider();
    if (o.ouvrir)
    {
        // The browser gets a one-time address, not the secret, and none
        // of this process's sockets.
        fermerALExec();
        juce::ChildProcess navigateur;
        if (!navigateur.start(juce::StringArray{"xdg-open", serveur.adresseDOuverture()}, 0))
            std::cerr << fr("Impossible de lancer xdg-open ; ouvrez l'adresse à la main.").toStdString() << std::endl;
    }
    return true;
}

// Runs the commands typed on the standard input until asked to stop, by a
// command, a signal or the end of the time given.
void servir(const sorvelin::tableau::Commandes::Envoi& envoi, const sorvelin::tableau::Registre& registre, int port,
            double duree)
{
    std::signal(SIGINT, surSignal);
    std::signal(SIGTERM, surSignal);
    horodater(fr("Écoute sur 127.0.0.1:") + juce::String(port) + fr(" (tapez « aide » pour les commandes)."));

    const double fin = duree >= 0.0 ? juce::Time::getMillisecondCounterHiRes() + duree * 1000.0 : -1.0;
    bool entreeOuverte = true;
    std::string tampon;
    while (!arretDemande && (fin < 0.0 || juce::Time::getMillisecondCounterHiRes() < fin))
    {
        vider();
        if (!entreeOuverte)
        {
            juce::Thread::sleep(100);
            continue;
        }
        pollfd attente{STDIN_FILENO, POLLIN, 0};
        if (::poll(&attente, 1, 100) <= 0)
            continue;
        char bloc[4096];
        const auto lu = ::read(STDIN_FILENO, bloc, sizeof(bloc));
        if (lu <= 0)
        {
            // Without an input the controller keeps listening.
            entreeOuverte = false;
            continue;
        }
        tampon.append(bloc, (size_t) lu);
        for (auto pos = tampon.find('\n'); pos != std::string::npos; pos = tampon.find('\n'))
        {
            const auto ligne = juce::String::fromUTF8(tampon.data(), (int) pos);
            tampon.erase(0, pos + 1);
            if (!executer(envoi, registre, ligne))
                arretDemande = true;
        }
    }
}
} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (const int statut = lireOptions(argc, argv, o); statut != continuer)
        return statut;

    sorvelin::tableau::Registre registre;
    Controleur controleur(
        [&controleur, &registre](const Controleur::Evenement& e)
        {
            surEvenement(controleur, registre, e);
            registre.entendre(e, juce::Time::getMillisecondCounterHiRes());
        });
    const auto jeton = o.tableau ? sorvelin::tableau::nouveauJeton() : juce::String();
    if (o.tableau && jeton.isEmpty())
    {
        std::cerr << fr("Impossible de tirer un jeton secret (getrandom).").toStdString() << std::endl;
        return 1;
    }
    // The dashboard and the command line reach the instances the same way.
    const sorvelin::tableau::Commandes::Envoi envoi = [&controleur](const juce::String& id, const juce::var& m)
    { return controleur.envoyer(id, m); };
    sorvelin::tableau::Serveur serveur(registre, envoi, jeton);
    const int port = ecouter(controleur, o.port);
    if (port == 0)
        return 1;
    if (o.tableau && !demarrerTableau(serveur, o, jeton))
        return 1;

    servir(envoi, registre, port, o.duree);
    serveur.arreter();
    controleur.arreter();
    ecrire(fr("Contrôleur arrêté."));
    vider();
    return 0;
}
