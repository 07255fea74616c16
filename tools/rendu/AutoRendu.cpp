#include "tools/rendu/AutoRendu.h"

#include "plugin/AnalyseAuto.h"
#include "plugin/Parametres.h"
#include "quendal/Texte.h"
#include "tools/rendu/Rendu.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace sorvelin::rendu
{

using quendal::fr;
using quendal::autoreglage::Auto;

namespace
{
constexpr double periodeMinuterie = 100.0; // ms, the controller's timer

bool enCours(Auto::Etat e)
{
    return e == Auto::EnEcoute || e == Auto::EnCalcul;
}

// Why Auto chose nothing, in the renderer's own words: the plug-in's
// messages speak of a window, a play button and a second click.
juce::String echecAuto(const Commande& commande, bool analyseFaite, const autovox::Decision& decision,
                       bool finAvantDebut)
{
    const auto depuis =
        commande.autoDepuis > 0.0 ? fr(" à partir de ") + texteInstant(commande.autoDepuis) : juce::String();
    juce::String raison;
    if (finAvantDebut)
        raison = fr("le fichier s'arrête avant ") + texteInstant(commande.autoDepuis) + fr(" (--auto-depuis)");
    else if (!analyseFaite)
        raison = fr("je n'ai entendu que du silence ou trop peu de son dans le fichier") + depuis;
    else if (decision.erreur.isNotEmpty())
        raison = decision.erreur + depuis;
    else
        raison = fr("le calcul a échoué");
    return fr("Auto : ") + raison + fr(" ; aucun réglage changé, le fichier est rendu avec ceux donnés.");
}

// What Auto decided and applied, once it is done.
void lireResultat(const Commande& commande, SorvelinProcessor& p, bool analyseFaite, const autovox::Decision& decision,
                  bool finAvantDebut, ResultatAuto& resultat)
{
    const auto vue = p.controleurAuto().vue();
    resultat.reussi = vue.etat == Auto::Applique;
    resultat.message = resultat.reussi ? vue.message : echecAuto(commande, analyseFaite, decision, finAvantDebut);
    resultat.analyse = decision.erreur.isEmpty() && resultat.reussi;
    if (resultat.analyse)
        resultat.diagnostic = decision.diagnostic;
    if (resultat.reussi)
        for (const auto& [nom, valeur] : enParametres(decision).valeurs)
            if (auto* param = p.parametres.getParameter(nom))
                resultat.valeurs.emplace_back(nom, param->convertFrom0to1(param->getValue()));
}
} // namespace

juce::String ecouterPourAuto(const Commande& commande, ResultatAuto& resultat)
{
    resultat = {};
    // The controller's clock follows the audio played, not the wall.
    double horloge = 0.0;
    // Written on the controller's worker, read once the controller is done
    // with it (after it has joined the worker).
    autovox::Decision decision;
    bool analyseFaite = false;
    SorvelinProcessor::Environnement environnement;
    environnement.lien = false;
    environnement.horloge = [&horloge] { return horloge; };
    environnement.temoin = [&decision, &analyseFaite](const autovox::Decision& d)
    {
        decision = d;
        analyseFaite = true;
    };

    FichierLu source;
    juce::String erreur;
    const auto p = ouvrirAvecProcesseur(commande, source, erreur, std::move(environnement));
    if (p == nullptr)
        return erreur;

    if (commande.nomPiste.isNotEmpty())
    {
        juce::AudioProcessor::TrackProperties proprietes;
        proprietes.name = commande.nomPiste;
        p->updateTrackProperties(proprietes);
    }
    const int bloc = juce::jlimit(1, blocMaximal, commande.bloc);
    juce::AudioBuffer<float> tampon(source.canaux(), bloc);

    // Where the user would start playback: the file decoded up to there,
    // unheard (decoding, unlike seeking, lands on the very sample in every
    // format).
    bool finAvantDebut = false;
    if (commande.autoDepuis > 0.0)
        for (auto reste = (juce::int64) std::llround(commande.autoDepuis * source.frequence()); reste > 0;)
        {
            const int n = source.lire(tampon, (int) std::min<juce::int64>(bloc, reste));
            if (n <= 0)
            {
                finAvantDebut = true;
                break;
            }
            reste -= n;
        }
    p->cliquerAuto();
    juce::MidiBuffer midi;
    double prochainTic = periodeMinuterie;
    while (p->controleurAuto().etape() == Auto::EnEcoute)
    {
        tampon.setSize(source.canaux(), bloc, false, false, true);
        const int n = source.lire(tampon, bloc);
        if (n <= 0)
            break;
        tampon.setSize(source.canaux(), n, true, false, true);
        p->processBlock(tampon, midi);
        horloge += 1000.0 * n / source.frequence();
        for (; horloge >= prochainTic && p->controleurAuto().etape() == Auto::EnEcoute; prochainTic += periodeMinuterie)
            p->avancerAuto();
    }
    // The file has ended: the host has stopped, and time goes on.
    while (p->controleurAuto().etape() == Auto::EnEcoute)
    {
        horloge += periodeMinuterie;
        p->avancerAuto();
    }
    // The analysis runs on the controller's worker.
    while (enCours(p->controleurAuto().etape()))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        p->avancerAuto();
    }

    lireResultat(commande, *p, analyseFaite, decision, finAvantDebut, resultat);
    return {};
}

Commande avecValeursAuto(const Commande& commande, const ResultatAuto& resultat)
{
    Commande c = commande;
    c.ligneAuto = resultat.message;
    c.autoApplique = resultat.reussi;
    for (const auto& [nom, valeur] : resultat.valeurs)
    {
        const auto* d = trouverParametre(nom);
        if (d == nullptr)
            continue;
        switch (d->genre)
        {
        case Genre::interrupteur:
            c.poser(nom, sorvelin::actif(valeur) ? "oui" : "non");
            break;
        case Genre::choix:
            c.poser(nom, quendal::fr(sorvelin::texteChoix(*d, valeur)));
            break;
        case Genre::lineaire:
        case Genre::frequence:
            c.poser(nom, juce::String(valeur, 3));
            break;
        }
    }
    return c;
}

} // namespace sorvelin::rendu
