#include "tools/rendu/Rendu.h"

#include "engine/ZoneEffective.h"
#include "plugin/Parametres.h"
#include "plugin/editeur/ImageFenetre.h"
#include "quendal/Geste.h"
#include "quendal/Texte.h"
#include "tools/rendu/Fichiers.h"

#include <juce_audio_formats/juce_audio_formats.h>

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
        quendal::poserEnGeste(*param, normalise);
    }
    return {};
}

juce::String ouvrir(const Commande& commande, Source& source)
{
    if (!commande.entree.existsAsFile())
        return fr("fichier d'entrée introuvable : ") + commande.entree.getFullPathName();

    source.lecteur = ouvrirLecteur(commande.entree);
    if (source.lecteur == nullptr)
        return fr("format non reconnu (WAV ou AIFF attendu, en entiers de 8 à 32 bits ou en flottants de 32 ou "
                  "64 bits) : ") +
               commande.entree.getFullPathName();
    source.canaux = (int) source.lecteur->numChannels;
    source.frequence = source.lecteur->sampleRate;
    source.annonce = source.lecteur->lengthInSamples;
    source.longueur = source.annonce;
    const int octetsParTrame = source.canaux * (int) (source.lecteur->bitsPerSample / 8);
    if (source.lecteur->getFormatName() == "WAV 64 bits")
        source.longueur = source.annonce; // its reader already counts what is there
    else if (const auto presentes = tramesPresentes(commande.entree, octetsParTrame); presentes >= 0)
        source.longueur = std::min(source.annonce, presentes);
    if (source.canaux < 1 || source.canaux > 2)
        return fr("le fichier a ") + juce::String(source.canaux) +
               fr(" canaux ; seuls le mono et la stéréo sont pris en charge.");
    if (!(source.frequence > 0.0))
        return fr("fréquence d'échantillonnage invalide dans ") + commande.entree.getFileName() + ".";
    if (source.longueur <= 0)
        return source.annonce > 0 ? fr("le fichier d'entrée est tronqué : aucun des ") + juce::String(source.annonce) +
                                        fr(" échantillons annoncés n'y est.")
                                  : fr("le fichier d'entrée ne contient aucun échantillon (vide ou tronqué).");
    return {};
}

juce::String enregistrerImage(const Commande& commande, SorvelinProcessor& p)
{
    const auto image = imageFenetre(p, commande.largeurImage, commande.hauteurImage);
    if (!commande.image.getParentDirectory().createDirectory())
        return fr("impossible de créer le dossier ") + commande.image.getParentDirectory().getFullPathName() + ".";
    juce::TemporaryFile temporaire(commande.image);
    {
        auto flux = temporaire.getFile().createOutputStream();
        juce::PNGImageFormat png;
        if (flux == nullptr || !png.writeImageToStream(image, *flux))
            return fr("impossible d'écrire l'image ") + commande.image.getFullPathName() + ".";
    }
    if (!temporaire.overwriteTargetFileWithTemporary())
        return fr("impossible de remplacer ") + commande.image.getFullPathName() + ".";
    return {};
}

juce::String verifierSortie(const Commande& commande)
{
    if (formatDeSortie(commande.sortie) == FormatSortie::inconnu)
        return fr("extension de sortie non prise en charge : « ") + commande.sortie.getFileExtension() +
               fr(" » (.wav, .aif ou .aiff attendu).");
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

juce::StringArray avertissementsAvant(const Commande& commande, const Source& source, SorvelinProcessor& p)
{
    juce::StringArray a;
    if (source.longueur < source.annonce)
        a.add(fr("fichier tronqué : ") + juce::String(source.longueur) + fr(" échantillons lus sur ") +
              juce::String(source.annonce) + fr(" annoncés ; seuls ceux-là sont rendus (") +
              commande.entree.getFileName() + ").");

    // The engine widens a zone narrower than a third of an octave to that,
    // above its low edge: say so rather than render almost nothing.
    const float bas = p.brut(Parametre::bas);
    const float haut = p.brut(Parametre::haut);
    const auto zone = zoneEffective(bas, haut, source.frequence);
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

std::unique_ptr<SorvelinProcessor> ouvrirAvecProcesseur(const Commande& commande, Source& source, juce::String& erreur,
                                                        SorvelinProcessor::Environnement environnement)
{
    if (erreur = ouvrir(commande, source); erreur.isNotEmpty())
        return {};
    auto p = std::make_unique<SorvelinProcessor>(std::move(environnement));

    const auto ensemble = source.canaux == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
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
    p->setRateAndBufferSizeDetails(source.frequence, bloc);
    p->prepareToPlay(source.frequence, bloc);
    p->setNonRealtime(true);
    return p;
}

juce::String rendre(const Commande& commande, Bilan& bilan, const std::function<void(double)>& progression)
{
    if (commande.sortie == commande.entree)
        return fr("le fichier de sortie doit être différent du fichier d'entrée.");
    if (commande.sortie.isDirectory())
        return fr("la sortie est un dossier : ") + commande.sortie.getFullPathName();
    if (auto erreur = verifierSortie(commande); erreur.isNotEmpty())
        return erreur;

    Source source;
    juce::String erreur;
    const auto p = ouvrirAvecProcesseur(commande, source, erreur);
    if (p == nullptr)
        return erreur;

    const int canaux = source.canaux;
    const juce::int64 total = source.longueur;
    bilan = {};
    bilan.frequence = source.frequence;
    bilan.canaux = canaux;
    bilan.echantillons = total;
    bilan.latence = p->getLatencySamples();
    bilan.avertissements = avertissementsAvant(commande, source, *p);

    if (!commande.sortie.getParentDirectory().createDirectory())
        return fr("impossible de créer le dossier ") + commande.sortie.getParentDirectory().getFullPathName() + ".";
    juce::TemporaryFile temporaire(commande.sortie);
    std::unique_ptr<juce::AudioFormatWriter> ecrivain;
    {
        auto flux = temporaire.getFile().createOutputStream();
        if (flux == nullptr)
            return fr("impossible d'écrire dans ") + commande.sortie.getParentDirectory().getFullPathName() + ".";
        const bool aiff = formatDeSortie(commande.sortie) == FormatSortie::aiff;
        std::unique_ptr<juce::AudioFormat> format;
        if (aiff)
            format = std::make_unique<juce::AiffAudioFormat>();
        else
            format = std::make_unique<juce::WavAudioFormat>();
        ecrivain.reset(
            format->createWriterFor(flux.get(), source.frequence, (unsigned int) canaux, aiff ? 24 : 32, {}, 0));
        if (ecrivain == nullptr)
            return fr("impossible de créer le fichier de sortie.");
        flux.release(); // now owned by the writer
    }

    // With alignment, the input is followed by `latence` samples of silence and
    // the first `latence` output samples are dropped: same length, no delay.
    const int bloc = juce::jlimit(1, blocMaximal, commande.bloc);
    const juce::int64 aSauter = commande.aligner ? bilan.latence : 0;
    const juce::int64 aTraiter = total + aSauter;
    juce::AudioBuffer<float> tampon(canaux, bloc);
    juce::MidiBuffer midi;
    sorvelin::Moteur::Courbes courbes;
    juce::int64 lu = 0, ecrit = 0;
    double dernierePart = -1.0;
    while (lu < aTraiter)
    {
        const int n = (int) std::min<juce::int64>(bloc, aTraiter - lu);
        tampon.setSize(canaux, n, false, false, true);
        tampon.clear();
        const juce::int64 disponibles = std::max<juce::int64>(0, std::min<juce::int64>(n, total - lu));
        if (disponibles > 0 && !source.lecteur->read(&tampon, 0, (int) disponibles, lu, true, true))
            return fr("lecture impossible dans ") + commande.entree.getFileName() + fr(" (fichier abîmé ?).");
        for (int c = 0; c < canaux; ++c)
            for (int i = 0; i < (int) disponibles; ++i)
                bilan.nonFinis += std::isfinite(tampon.getSample(c, i)) ? 0 : 1;

        p->processBlock(tampon, midi);
        p->copierCourbes(courbes);
        bilan.correctionMaximale = std::min(bilan.correctionMaximale, courbes.correctionMaximale);

        // Drop what the latency pushed ahead of the first input sample.
        const juce::int64 debut = std::max<juce::int64>(0, aSauter - lu);
        if (debut < n)
        {
            const int utiles = (int) std::min<juce::int64>(n - debut, total - ecrit);
            if (!ecrivain->isFloatingPoint())
                for (int c = 0; c < canaux; ++c)
                    for (int i = (int) debut; i < (int) debut + utiles; ++i)
                        bilan.ecretes += std::abs(tampon.getSample(c, i)) > 1.0f ? 1 : 0;
            if (utiles > 0 && !ecrivain->writeFromAudioSampleBuffer(tampon, (int) debut, utiles))
                return fr("écriture impossible dans ") + commande.sortie.getFullPathName() + fr(" (disque plein ?).");
            ecrit += std::max(utiles, 0);
        }
        lu += n;

        if (progression)
        {
            const double part = (double) lu / (double) aTraiter;
            if (part - dernierePart >= 0.01 || lu == aTraiter)
            {
                progression(part);
                dernierePart = part;
            }
        }
    }
    if (commande.image != juce::File())
        if (erreur = enregistrerImage(commande, *p); erreur.isNotEmpty())
            return erreur;
    p->releaseResources();

    ecrivain.reset(); // finishes the header
    if (!temporaire.overwriteTargetFileWithTemporary())
        return fr("impossible de remplacer ") + commande.sortie.getFullPathName() + ".";
    if (bilan.nonFinis > 0)
        bilan.avertissements.add(juce::String(bilan.nonFinis) +
                                 fr(" échantillons d'entrée n'étaient pas des nombres (NaN ou infinis) : ils ont été "
                                    "lus comme du silence."));
    if (bilan.ecretes > 0)
        bilan.avertissements.add(juce::String(bilan.ecretes) +
                                 fr(" échantillons dépassaient la pleine échelle et ont été écrêtés par le format "
                                    "entier de la sortie (le WAV 32 bits flottants les garde)."));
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
