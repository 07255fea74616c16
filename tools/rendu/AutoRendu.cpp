#include "tools/rendu/AutoRendu.h"

#include "autovox/Regler.h"
#include "plugin/Parametres.h"
#include "quendal/Texte.h"
#include "tools/rendu/Rendu.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace sorvelin::rendu
{

using quendal::autoreglage::Auto;

namespace
{
constexpr double periodeMinuterie = 100.0; // ms, the controller's timer

float brut(SorvelinProcessor& p, Parametre quoi)
{
    return p.parametres.getRawParameterValue(id(quoi))->load();
}

// The analysis the processor installs, which also keeps the run's account.
void installerAnalyse(SorvelinProcessor& p, autovox::Diagnostic& diagnostic, bool& analyse)
{
    p.autoReglage.calcul = [&p, &diagnostic, &analyse](const juce::AudioBuffer<float>& capture, double frequence)
    {
        autovox::Actuels actuels;
        actuels.equilibre = brut(p, Parametre::equilibre);
        actuels.brillance = brut(p, Parametre::brillance);
        juce::String nomPiste;
        {
            const std::lock_guard<std::mutex> garde(p.membre.verrou);
            nomPiste = p.membre.piste;
        }
        auto r = autovox::regler(capture, frequence, nomPiste, actuels, &diagnostic);
        analyse = r.erreur.isEmpty();
        return r;
    };
}

bool enCours(const Auto& a)
{
    const int e = a.etat.load();
    return e == Auto::EnEcoute || e == Auto::EnCalcul;
}
} // namespace

juce::String ecouterPourAuto(const Commande& commande, ResultatAuto& resultat)
{
    resultat = {};
    Source source;
    juce::String erreur;
    const auto p = ouvrirAvecProcesseur(commande, source, erreur);
    if (p == nullptr)
        return erreur;

    if (commande.nomPiste.isNotEmpty())
    {
        juce::AudioProcessor::TrackProperties proprietes;
        proprietes.name = commande.nomPiste;
        p->updateTrackProperties(proprietes);
    }
    installerAnalyse(*p, resultat.diagnostic, resultat.analyse);

    auto& a = p->autoReglage;
    double horloge = 0.0;
    a.horloge = [&horloge] { return horloge; };
    a.cliquer(p->parametres);

    const int bloc = juce::jlimit(1, blocMaximal, commande.bloc);
    juce::AudioBuffer<float> tampon(source.canaux, bloc);
    juce::MidiBuffer midi;
    double prochainTic = periodeMinuterie;
    for (juce::int64 lu = 0; lu < source.longueur && a.etat.load() == Auto::EnEcoute;)
    {
        const int n = (int) std::min<juce::int64>(bloc, source.longueur - lu);
        tampon.setSize(source.canaux, n, false, false, true);
        if (!source.lecteur->read(&tampon, 0, n, lu, true, true))
            return quendal::fr("lecture impossible dans ") + commande.entree.getFileName() +
                   quendal::fr(" (fichier abîmé ?).");
        p->processBlock(tampon, midi);
        lu += n;
        horloge += 1000.0 * n / source.frequence;
        for (; horloge >= prochainTic && a.etat.load() == Auto::EnEcoute; prochainTic += periodeMinuterie)
            a.timerCallback();
    }
    // The file has ended: the host has stopped, and time goes on.
    while (a.etat.load() == Auto::EnEcoute)
    {
        horloge += periodeMinuterie;
        a.timerCallback();
    }
    // The analysis runs on the controller's worker.
    while (enCours(a))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        a.timerCallback();
    }

    {
        const std::lock_guard<std::mutex> garde(a.verrou);
        resultat.message = a.message;
    }
    resultat.reussi = a.etat.load() == Auto::Applique;
    if (resultat.reussi)
        for (const auto& [nom, valeur] : a.resultat.valeurs)
            if (auto* param = p->parametres.getParameter(nom))
                resultat.valeurs.emplace_back(nom, param->convertFrom0to1(param->getValue()));
    return {};
}

Commande avecValeursAuto(const Commande& commande, const ResultatAuto& resultat)
{
    Commande c = commande;
    for (const auto& [nom, valeur] : resultat.valeurs)
    {
        const auto* d = trouverParametre(nom);
        if (d == nullptr)
            continue;
        switch (d->genre)
        {
        case Genre::interrupteur:
            c.poser(nom, valeur > 0.5f ? "oui" : "non");
            break;
        case Genre::choix:
            c.poser(nom, quendal::fr(d->choix[valeur > 0.5f ? 1 : 0]));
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
