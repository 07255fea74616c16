#include "tools/rendu/Rendu.h"

#include "engine/ZoneEffective.h"
#include "plugin/Parametres.h"
#include "plugin/editeur/ImageFenetre.h"
#include "quendal/Texte.h"
#include "tools/rendu/FichierEcrit.h"

#include <algorithm>
#include <cmath>

namespace sorvelin::rendu
{

using quendal::fr;

namespace
{
juce::String nombreFr(double v, int decimales)
{
    return juce::String(v, decimales).replaceCharacter('.', ',');
}

// The normalised value of a parameter typed on the command line.
juce::String lireValeur(juce::RangedAudioParameter& param, const juce::String& id, const juce::String& texte,
                        float& normalise)
{
    if (auto* choix = dynamic_cast<juce::AudioParameterChoice*>(&param))
    {
        int index = -1;
        for (int c = 0; c < choix->choices.size(); ++c)
            if (choix->choices[c].equalsIgnoreCase(texte.trim()))
                index = c;
        if (index < 0)
            return "--" + id + fr(" attend ") + choix->choices.joinIntoString(" ou ") + fr(" (reçu « ") + texte +
                   fr(" »).");
        normalise = choix->convertTo0to1((float) index);
        return {};
    }
    if (auto* interrupteur = dynamic_cast<juce::AudioParameterBool*>(&param))
    {
        const auto t = texte.trim().toLowerCase();
        bool valeur = false;
        if (t == "oui" || t == "1" || t == "on" || t == "vrai" || t == "true")
            valeur = true;
        else if (!(t == "non" || t == "0" || t == "off" || t == "faux" || t == "false"))
            return "--" + id + fr(" attend oui ou non (reçu « ") + texte + fr(" »).");
        normalise = interrupteur->convertTo0to1(valeur ? 1.0f : 0.0f);
        return {};
    }
    const auto plage = param.getNormalisableRange();
    double v = 0;
    if (!quendal::lireNombre(texte, v) || v < plage.start || v > plage.end)
        return "--" + id + fr(" attend un nombre entre ") + juce::String(plage.start) + fr(" et ") +
               juce::String(plage.end) + fr(" (reçu « ") + texte + fr(" »).");
    normalise = param.convertTo0to1((float) v);
    return {};
}
} // namespace

juce::String regler(SorvelinProcessor& p, const Commande& commande)
{
    for (const auto& [id, texte] : commande.parametres)
    {
        auto* param = p.parametres.getParameter(id);
        if (param == nullptr)
            return fr("paramètre inconnu : ") + id + ".";
        float normalise = 0.0f;
        if (auto erreur = lireValeur(*param, id, texte, normalise); erreur.isNotEmpty())
            return erreur;
        p.ecrivain().poserNormalise(id, normalise);
    }
    return {};
}

juce::String enregistrerImage(const juce::Image& image, const juce::File& fichier)
{
    if (!fichier.getParentDirectory().createDirectory())
        return fr("impossible de créer le dossier ") + fichier.getParentDirectory().getFullPathName() + ".";
    juce::TemporaryFile temporaire(fichier, juce::TemporaryFile::useHiddenFile);
    {
        auto flux = temporaire.getFile().createOutputStream();
        juce::PNGImageFormat png;
        if (flux == nullptr || !png.writeImageToStream(image, *flux))
            return fr("impossible d'écrire l'image ") + fichier.getFullPathName() + ".";
    }
    if (!temporaire.overwriteTargetFileWithTemporary())
        return fr("impossible de remplacer ") + fichier.getFullPathName() + ".";
    return {};
}

juce::String verifierSortie(const Commande& commande)
{
    if (auto refus = refusFormat(commande.sortie, commande.bits); refus.isNotEmpty())
        return refus;
    if (commande.image != juce::File())
    {
        if (!commande.image.hasFileExtension(".png"))
            return fr("--image attend un fichier .png (reçu « ") + commande.image.getFileName() + fr(" »).");
        for (const auto& e : commande.entrees)
            if (commande.image == e)
                return fr("l'image ") + commande.image.getFullPathName() + fr(" serait une des entrées.");
    }
    return {};
}

juce::StringArray avertissementsAvant(SorvelinProcessor& p, double frequence)
{
    // The engine widens a zone narrower than a third of an octave to that,
    // above its low edge: say so rather than render almost nothing.
    juce::StringArray a;
    const float bas = p.brut(Parametre::bas);
    const float haut = p.brut(Parametre::haut);
    const auto zone = zoneEffective(bas, haut, frequence);
    if (zone.elargie)
        a.add(fr("zone traitée vide ou inversée (début ") + SorvelinProcessor::texteHz(bas) + ", fin " +
              SorvelinProcessor::texteHz(haut) + fr(") : seul un tiers d'octave au-dessus de ") +
              SorvelinProcessor::texteHz((float) zone.bas) + fr(" est traité."));
    return a;
}

SorvelinProcessor::Environnement horsLigne()
{
    SorvelinProcessor::Environnement e;
    e.lien = false;
    return e;
}

std::unique_ptr<SorvelinProcessor> ouvrirAvecProcesseur(const Commande& commande, FichierLu& source,
                                                        juce::String& erreur,
                                                        SorvelinProcessor::Environnement environnement)
{
    if (erreur = source.ouvrir(commande.entree); erreur.isNotEmpty())
        return {};
    auto p = std::make_unique<SorvelinProcessor>(std::move(environnement));

    const auto ensemble = source.canaux() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout disposition;
    disposition.inputBuses.add(ensemble);
    disposition.outputBuses.add(ensemble);
    if (!p->setBusesLayout(disposition))
    {
        erreur = fr("disposition de canaux refusée par le plug-in.");
        return {};
    }
    if (erreur = regler(*p, commande); erreur.isNotEmpty())
        return {};

    const int bloc = juce::jlimit(1, blocMaximal, commande.bloc);
    p->setRateAndBufferSizeDetails(source.frequence(), bloc);
    p->prepareToPlay(source.frequence(), bloc);
    p->setNonRealtime(true);
    return p;
}

namespace
{
// Every parameter's plain value, in the table's order.
std::vector<std::pair<juce::String, float>> reglagesDe(SorvelinProcessor& p)
{
    std::vector<std::pair<juce::String, float>> r;
    for (const auto& d : tableParametres())
        if (auto* param = p.parametres.getParameter(d.id))
            r.emplace_back(d.id, param->convertFrom0to1(param->getValue()));
    return r;
}

// The warnings only the end of a render can give.
void avertissementsApres(const Commande& commande, const FichierLu& source, Bilan& bilan)
{
    if (source.annonce() > bilan.echantillons || source.interrompu())
        bilan.avertissements.add(
            fr("fichier tronqué : ") + juce::String(bilan.echantillons) + fr(" échantillons lus sur ") +
            (source.annonce() > 0 ? juce::String(source.annonce()) + fr(" annoncés") : fr("un nombre inconnu")) +
            fr(" ; seuls ceux-là sont rendus (") + commande.entree.getFileName() + ").");
    if (bilan.nonFinis > 0)
        bilan.avertissements.add(juce::String(bilan.nonFinis) +
                                 fr(" échantillons d'entrée n'étaient pas des nombres (NaN ou infinis) : ils ont été "
                                    "lus comme du silence."));
    if (bilan.ecretes > 0)
        bilan.avertissements.add(juce::String(bilan.ecretes) +
                                 fr(" échantillons dépassaient la pleine échelle et ont été écrêtés par le format "
                                    "entier de la sortie (le WAV 32 bits flottants les garde)."));
}
} // namespace

juce::String rendre(const Commande& commande, Bilan& bilan, const std::function<void(double)>& progression,
                    const Dessin& dessiner)
{
    if (commande.sortie == commande.entree)
        return fr("le fichier de sortie doit être différent du fichier d'entrée.");
    if (commande.sortie.isDirectory())
        return fr("la sortie est un dossier : ") + commande.sortie.getFullPathName();
    if (auto erreur = verifierSortie(commande); erreur.isNotEmpty())
        return erreur;

    FichierLu source;
    juce::String erreur;
    const auto p = ouvrirAvecProcesseur(commande, source, erreur);
    if (p == nullptr)
        return erreur;

    const int canaux = source.canaux();
    bilan = {};
    bilan.frequence = source.frequence();
    bilan.canaux = canaux;
    bilan.latence = p->getLatencySamples();
    bilan.avertissements = avertissementsAvant(*p, source.frequence());
    bilan.reglages = reglagesDe(*p);

    // With alignment, the input is followed by `latence` samples of silence and
    // the first `latence` output samples are dropped: same length, no delay.
    const int bloc = juce::jlimit(1, blocMaximal, commande.bloc);
    const juce::int64 aSauter = commande.aligner ? bilan.latence : 0;
    const juce::int64 prevus = std::max<juce::int64>(source.presentes(), 0) + aSauter;
    Releve releve;
    if (commande.mesurer())
        releve.preparer(source.frequence(), canaux, (double) prevus / source.frequence());

    if (!commande.sortie.getParentDirectory().createDirectory())
        return fr("impossible de créer le dossier ") + commande.sortie.getParentDirectory().getFullPathName() + ".";
    juce::TemporaryFile temporaire(commande.sortie, juce::TemporaryFile::useHiddenFile);
    FichierEcrit ecrivain;
    const auto format = formatDeSortie(commande.sortie, commande.bits);
    if (erreur = ecrivain.ouvrir(temporaire.getFile(), format, source.frequence(), canaux, source.annonce());
        erreur.isNotEmpty())
        return erreur;

    juce::AudioBuffer<float> tampon(canaux, bloc);
    juce::MidiBuffer midi;
    sorvelin::Moteur::Courbes courbes;
    juce::int64 traites = 0, ecrit = 0;
    bool finEntree = false;
    double dernierePart = -1.0;
    for (;;)
    {
        // The input's next block; past its end, the silence that pushes the
        // latency out.
        tampon.setSize(canaux, bloc, false, false, true);
        tampon.clear();
        int n = bloc;
        if (!finEntree)
        {
            const int lus = source.lire(tampon, bloc);
            finEntree = lus < bloc;
            for (int c = 0; c < canaux; ++c)
                for (int i = 0; i < lus; ++i)
                    bilan.nonFinis += std::isfinite(tampon.getSample(c, i)) ? 0 : 1;
            if (commande.mesurer())
                releve.entree(tampon, lus);
        }
        const juce::int64 total = source.lues();
        if (finEntree)
            n = (int) std::min<juce::int64>(bloc, total + aSauter - traites);
        if (n <= 0)
            break;
        tampon.setSize(canaux, n, true, false, true);

        p->processBlock(tampon, midi);
        p->copierCourbes(courbes);
        bilan.correctionMaximale = std::min(bilan.correctionMaximale, courbes.correctionMaximale);
        if (commande.mesurer())
            releve.courbes(courbes, n);

        // Drop what the latency pushed ahead of the first input sample; stop
        // at the input's length.
        const juce::int64 debut = std::max<juce::int64>(0, aSauter - traites);
        if (debut < n)
        {
            // Until the input has ended, the whole rest of the block is due.
            const juce::int64 reste = finEntree ? total - ecrit : n;
            const int utiles = (int) std::min<juce::int64>(n - debut, reste);
            if (utiles > 0)
            {
                if (!ecrivain.ecrire(tampon, (int) debut, utiles))
                    return fr("écriture impossible dans ") + commande.sortie.getFullPathName() +
                           fr(" (disque plein ?).");
                if (commande.mesurer())
                    releve.sortie(tampon, (int) debut, utiles);
                ecrit += utiles;
            }
        }
        traites += n;

        if (progression && prevus > 0)
        {
            const double part = std::min(1.0, (double) traites / (double) prevus);
            if (part - dernierePart >= 0.01)
            {
                progression(part);
                dernierePart = part;
            }
        }
    }
    bilan.echantillons = source.lues();
    if (bilan.echantillons == 0)
        return fr("aucun échantillon n'a pu être décodé dans ") + commande.entree.getFileName() +
               fr(" (fichier vide, tronqué ou abîmé).");
    if (progression && dernierePart < 1.0)
        progression(1.0);
    bilan.ecretes = ecrivain.ecretes();
    if (commande.mesurer())
        bilan.mesures = releve.resultat();

    // The audio whole first, then the picture, then the output in place.
    if (!ecrivain.fermer())
        return fr("écriture impossible dans ") + commande.sortie.getFullPathName() + fr(" (disque plein ?).");
    if (commande.image != juce::File() || commande.rapport != juce::File())
    {
        const auto dessin = [&]
        {
            const auto image = imageFenetre(*p, commande.largeurImage, commande.hauteurImage);
            if (commande.image != juce::File())
                erreur = enregistrerImage(image, commande.image);
            if (commande.rapport != juce::File())
                bilan.fenetre = image;
        };
        if (dessiner)
            dessiner(dessin);
        else
            dessin();
        if (erreur.isNotEmpty())
            return erreur;
    }
    p->releaseResources();

    if (!temporaire.overwriteTargetFileWithTemporary())
        return fr("impossible de remplacer ") + commande.sortie.getFullPathName() + ".";
    avertissementsApres(commande, source, bilan);
    return {};
}

juce::String resume(const Commande& commande, const Bilan& bilan)
{
    const double duree = bilan.frequence > 0 ? (double) bilan.echantillons / bilan.frequence : 0.0;
    const double latenceMs = bilan.frequence > 0 ? 1000.0 * bilan.latence / bilan.frequence : 0.0;
    return commande.entree.getFileName() + fr(" → ") + commande.sortie.getFileName() + " : " + nombreFr(duree, 1) +
           " s, " + juce::String(juce::roundToInt(bilan.frequence)) + " Hz " +
           (bilan.canaux == 1 ? fr("mono") : fr("stéréo")) + ", latence " + juce::String(bilan.latence) +
           fr(" échantillons (") + nombreFr(latenceMs, 1) + " ms" +
           (commande.aligner ? fr(", compensée") : fr(", non compensée")) + "), correction maximale " +
           nombreFr(bilan.correctionMaximale, 1) + " dB";
}

} // namespace sorvelin::rendu
