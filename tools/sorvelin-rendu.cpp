// sorvelin-rendu: corrects audio files offline through the whole Sorvelin
// processor, e.g. to batch-correct a session's takes, optionally letting
// Auto choose the settings for each.

#include "quendal/Texte.h"
#include "tools/rendu/AutoRendu.h"
#include "tools/rendu/Json.h"
#include "tools/rendu/Rendu.h"

#include <cstdio>
#include <set>
#include <unistd.h>

using quendal::fr;
using namespace sorvelin::rendu;

namespace
{
constexpr double dureeLongue = 20.0; // seconds of audio from which progress is shown

enum Sortie
{
    reussite = 0,
    renduEchoue = 1,
    commandeInvalide = 2,
    autoEchoue = 3
};

void ecrire(std::FILE* flux, const juce::String& texte)
{
    std::fputs(texte.toRawUTF8(), flux);
    std::fflush(flux);
}

// Progress of one file on the error stream, so that the standard output
// keeps the summaries alone: every percent on a terminal, every ten in a log.
class Progression
{
  public:
    Progression(const juce::String& prefixeDuFichier, double duree)
        : prefixe(prefixeDuFichier), visible(duree >= dureeLongue), terminal(isatty(fileno(stderr)) != 0)
    {
    }
    ~Progression()
    {
        if (terminal && dernier >= 0 && dernier < 100)
            ecrire(stderr, "\n");
    }
    void operator()(double part)
    {
        if (!visible)
            return;
        const int pourcent = terminal ? (int) (part * 100.0) : (int) (part * 10.0) * 10;
        if (pourcent <= dernier)
            return;
        dernier = pourcent;
        ecrire(stderr, juce::String(terminal ? "\r" : "") + prefixe + "rendu : " + juce::String(pourcent) + " %" +
                           (terminal && pourcent < 100 ? "" : "\n"));
    }

  private:
    juce::String prefixe;
    bool visible, terminal;
    int dernier = -1;
};

double dureeDe(const Commande& c)
{
    Source s;
    return ouvrir(c, s).isEmpty() ? (double) s.longueur / s.frequence : 0.0;
}

// Why this file cannot be written where asked: it is one of the inputs, or
// an earlier input of this command already wrote there.
juce::String sortieInterdite(const Commande& c, const std::set<juce::String>& sortiesFaites)
{
    for (const auto& e : c.entrees)
        if (c.sortie == e)
            return fr("la sortie ") + c.sortie.getFullPathName() + fr(" serait une des entrées : rien n'est écrit.");
    if (sortiesFaites.count(c.sortie.getFullPathName()) != 0)
        return fr("deux entrées donneraient la même sortie ") + c.sortie.getFullPathName() + ".";
    return {};
}
} // namespace

int main(int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));

    Commande commande;
    if (const auto erreur = lire(args, commande); erreur.isNotEmpty())
    {
        ecrire(stderr, "sorvelin-rendu : " + erreur + "\n");
        return commandeInvalide;
    }
    if (commande.aide)
    {
        ecrire(stdout, texteAide());
        return reussite;
    }
    if (commande.version)
    {
        ecrire(stdout, juce::String("sorvelin-rendu ") + SORVELIN_VERSION + "\n");
        return reussite;
    }

    // The processor's parameter state and timers expect JUCE's message
    // manager, as inside a host.
    const juce::ScopedJuceInitialiser_GUI juce;

    // With --json the standard output holds the JSON line alone.
    std::FILE* messages = commande.json ? stderr : stdout;
    const auto nombre = (int) commande.entrees.size();
    int statut = reussite;
    std::set<juce::String> sortiesFaites;
    juce::Array<juce::var> rapports;

    for (int i = 0; i < nombre; ++i)
    {
        Commande c = commande.pour(commande.entrees[(size_t) i]);
        const juce::String prefixe =
            nombre > 1 ? "[" + juce::String(i + 1) + "/" + juce::String(nombre) + "] " + c.entree.getFileName() + " : "
                       : juce::String();
        if (nombre > 1)
            ecrire(stderr, prefixe + fr("→ ") + c.sortie.getFullPathName() + "\n");

        juce::String erreur = sortieInterdite(c, sortiesFaites);
        if (erreur.isEmpty())
            erreur = verifierSortie(c);
        ResultatAuto resultatAuto;
        if (erreur.isEmpty() && c.autoReglage)
        {
            erreur = ecouterPourAuto(c, resultatAuto);
            if (erreur.isEmpty())
            {
                ecrire(messages, prefixe + resultatAuto.message + "\n");
                if (!resultatAuto.reussi && c.autoStrict && statut == reussite)
                    statut = autoEchoue;
                c = avecValeursAuto(c, resultatAuto);
            }
        }

        Bilan bilan;
        if (erreur.isEmpty())
        {
            Progression progression(prefixe, dureeDe(c));
            erreur = rendre(c, bilan, [&](double part) { progression(part); });
        }
        if (erreur.isNotEmpty())
        {
            ecrire(stderr, "sorvelin-rendu : " + prefixe + erreur + "\n");
            statut = renduEchoue;
        }
        else
        {
            for (const auto& a : bilan.avertissements)
                ecrire(stderr, "sorvelin-rendu : " + prefixe + fr("attention : ") + a + "\n");
            sortiesFaites.insert(c.sortie.getFullPathName());
            if (!c.json)
                ecrire(stdout, resume(c, bilan) + "\n");
        }
        rapports.add(
            objetRendu(c, erreur.isEmpty() ? &bilan : nullptr, c.autoReglage ? &resultatAuto : nullptr, erreur));
    }

    if (commande.json)
    {
        const juce::var json = nombre == 1 ? rapports.getFirst()
                                           : [&]
        {
            auto* o = new juce::DynamicObject();
            o->setProperty("rendus", rapports);
            return juce::var(o);
        }();
        ecrire(stdout, juce::JSON::toString(json, true) + "\n");
    }
    return statut;
}
