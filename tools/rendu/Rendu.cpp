#include "tools/rendu/Rendu.h"

#include "engine/ZoneEffective.h"
#include "plugin/Parametres.h"
#include "plugin/editeur/ImageFenetre.h"
#include "quendal/Texte.h"
#include "tools/rendu/Ecriture.h"
#include "tools/rendu/FichierEcrit.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sorvelin::rendu
{

using quendal::fr;

namespace
{
// dB to a tenth with its sign, "+1,2", "-0,4", never "-0,0".
juce::String gainFr(double db)
{
    const double v = std::abs(db) < 0.05 ? 0.0 : db;
    return (v >= 0.0 ? "+" : "") + quendal::texteDecimal(v, 1);
}
} // namespace

juce::String regler(SorvelinProcessor& p, const Commande& commande)
{
    for (const auto& [id, texte] : commande.parametres)
    {
        const auto* d = trouverParametre(id);
        if (d == nullptr || p.parametres.getParameter(id) == nullptr)
            return fr("paramètre inconnu : ") + id + ".";
        float brut = 0.0f;
        if (auto erreur = lireReglage(*d, texte, brut); erreur.isNotEmpty())
            return erreur;
        p.ecrivain().poserBrut(id, brut);
    }
    return {};
}

juce::String enregistrerImage(const juce::Image& image, const juce::File& fichier)
{
    juce::MemoryOutputStream flux;
    juce::PNGImageFormat png;
    if (!png.writeImageToStream(image, flux))
        return fr("impossible de coder l'image ") + fichier.getFullPathName() + fr(" en PNG.");
    return remplacerPar(fichier, fr("l'image"), flux.getData(), flux.getDataSize());
}

juce::String verifierSortie(const Commande& commande)
{
    if (auto refus = refusFormat(commande.sortie, commande.bits); refus.isNotEmpty())
        return refus;
    // A default `juce::File` means that no picture was asked for. The picture is compared with
    // every input of the batch, since saving it over one would destroy a source.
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

namespace
{
juce::var chiffres(std::initializer_list<std::pair<const char*, juce::var>> valeurs)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [nom, v] : valeurs)
        o->setProperty(nom, v);
    return juce::var(o);
}
} // namespace

std::vector<Avertissement> avertissementsAvant(SorvelinProcessor& p, double frequence)
{
    // The engine widens a zone narrower than a third of an octave to that,
    // above its low edge: say so rather than render almost nothing.
    std::vector<Avertissement> a;
    const float bas = p.brut(Parametre::bas);
    const float haut = p.brut(Parametre::haut);
    const auto zone = zoneEffective(bas, haut, frequence);
    if (zone.elargie)
        a.push_back({"zoneInversee",
                     fr("zone traitée vide ou inversée (début ") + SorvelinProcessor::texteHz(bas) + ", fin " +
                         SorvelinProcessor::texteHz(haut) + fr(") : seul un tiers d'octave au-dessus de ") +
                         SorvelinProcessor::texteHz((float) zone.bas) + fr(" est traité."),
                     chiffres({{"bas", bas}, {"haut", haut}, {"traiteDe", zone.bas}, {"traiteA", zone.haut}})});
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
    // The file is opened first because its channel count and sample rate decide the layout and the
    // preparation below. `source` stays with the caller, which goes on reading from it.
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
    // Parameters are set before `prepareToPlay`, so the processor is prepared with the values the
    // render will use.
    if (erreur = regler(*p, commande); erreur.isNotEmpty())
        return {};

    // `rendre` clamps the block size in the same way. The two must stay equal, since the processor
    // is prepared for this size and then receives blocks of up to that many samples.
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
    // `getValue` is normalised between 0 and 1, so it is converted back to the parameter's own
    // unit for the summary.
    for (const auto& d : tableParametres())
        if (auto* param = p.parametres.getParameter(d.id))
            r.emplace_back(d.id, param->convertFrom0to1(param->getValue()));
    return r;
}

// The warnings only the end of a render can give.
void avertissementsApres(const Commande& commande, const FichierLu& source, Bilan& bilan)
{
    auto& a = bilan.avertissements;
    if (source.annonce() > bilan.echantillons || source.interrompu())
        a.push_back(
            {"tronque",
             fr("fichier tronqué : ") + juce::String(bilan.echantillons) + fr(" échantillons lus sur ") +
                 (source.annonce() > 0 ? juce::String(source.annonce()) + fr(" annoncés") : fr("un nombre inconnu")) +
                 fr(" ; seuls ceux-là sont rendus (") + commande.entree.getFileName() + ").",
             chiffres({{"lus", bilan.echantillons},
                       {"annonces", source.annonce() > 0 ? juce::var(source.annonce()) : juce::var()}})});
    if (bilan.nonFinis > 0)
        a.push_back({"nonFinis",
                     juce::String(bilan.nonFinis) +
                         fr(" échantillons d'entrée n'étaient pas des nombres (NaN ou infinis) : ils ont été "
                            "lus comme du silence."),
                     chiffres({{"echantillons", bilan.nonFinis}})});
    if (bilan.ecretes > 0)
        a.push_back({"ecretes",
                     juce::String(bilan.ecretes) +
                         fr(" échantillons dépassaient la pleine échelle et ont été écrêtés par le format "
                            "entier de la sortie (le WAV 32 bits flottants les garde)."),
                     chiffres({{"echantillons", bilan.ecretes}})});
}
} // namespace

namespace
{
// One render under way: its input, processor, measures and output, destroyed
// in the reverse order (the unfinished output first, the input last).
struct Passage
{
    FichierLu source;
    std::unique_ptr<SorvelinProcessor> p;
    Releve releve;
    std::unique_ptr<Remplacement> destination;
    FichierEcrit ecrivain;
    int bloc = blocParDefaut;
    juce::int64 aSauter = 0; // output samples the latency pushed ahead of the input
    juce::int64 prevus = 0;  // samples to process, the latency's silence included
    double dernierePart = -1.0;
    float gain = 1.0f; // applied to the output before it is written (--niveau-conserve)
};

// Checks the command, opens the input, the processor and the output file.
juce::String ouvrirPassage(const Commande& commande, Bilan& bilan, Passage& r)
{
    if (memeFichier(commande.sortie, commande.entree))
        return fr("le fichier de sortie doit être différent du fichier d'entrée.");
    if (commande.sortie.isDirectory())
        return fr("la sortie est un dossier : ") + commande.sortie.getFullPathName();
    if (auto erreur = verifierSortie(commande); erreur.isNotEmpty())
        return erreur;

    juce::String erreur;
    r.p = ouvrirAvecProcesseur(commande, r.source, erreur);
    if (r.p == nullptr)
        return erreur;

    const int canaux = r.source.canaux();
    bilan = {};
    bilan.frequence = r.source.frequence();
    bilan.canaux = canaux;
    bilan.latence = r.p->getLatencySamples();
    bilan.avertissements = avertissementsAvant(*r.p, r.source.frequence());
    bilan.reglages = reglagesDe(*r.p);

    // With alignment, the input is followed by `latence` samples of silence and
    // the first `latence` output samples are dropped: same length, no delay.
    r.bloc = juce::jlimit(1, blocMaximal, commande.bloc);
    r.aSauter = commande.aligner ? bilan.latence : 0;
    r.prevus = std::max<juce::int64>(r.source.presentes(), 0) + r.aSauter;
    if (commande.mesurer())
        r.releve.preparer(r.source.frequence(), canaux, (double) r.prevus / r.source.frequence());

    r.destination = std::make_unique<Remplacement>(commande.sortie, fr("la sortie"));
    const auto format = formatDeSortie(commande.sortie, commande.bits);
    return r.ecrivain.ouvrir(*r.destination, format, r.source.frequence(), canaux, r.source.annonce());
}

// The input's next block into `tampon`, measured when `mesurer` says so and
// its samples that are not numbers counted; past its end, the silence that
// pushes the latency out. The samples to process, at most a block.
int blocSuivant(Passage& r, juce::AudioBuffer<float>& tampon, bool& finEntree, juce::int64 traites, bool mesurer,
                juce::int64& nonFinis)
{
    const int canaux = r.source.canaux();
    tampon.setSize(canaux, r.bloc, false, false, true);
    tampon.clear();
    int n = r.bloc;
    if (!finEntree)
    {
        const int lus = r.source.lire(tampon, r.bloc);
        finEntree = lus < r.bloc;
        for (int c = 0; c < canaux; ++c)
            for (int i = 0; i < lus; ++i)
                nonFinis += std::isfinite(tampon.getSample(c, i)) ? 0 : 1;
        if (mesurer)
            r.releve.entree(tampon, lus);
    }
    if (finEntree)
        n = (int) std::min<juce::int64>(r.bloc, r.source.lues() + r.aSauter - traites);
    return n;
}

// What of a processed block of `n` samples is due in the output, `sortis`
// being out already: its first sample and count (none when not positive).
// It drops what the latency pushed ahead of the first input sample and stops
// at the input's length.
std::pair<int, int> partDue(const Passage& r, int n, bool finEntree, juce::int64 traites, juce::int64 sortis)
{
    const juce::int64 debut = std::max<juce::int64>(0, r.aSauter - traites);
    if (debut >= n)
        return {0, 0};
    // Until the input has ended, the whole rest of the block is due.
    const juce::int64 reste = finEntree ? r.source.lues() - sortis : n;
    return {(int) debut, (int) std::min<juce::int64>(n - debut, reste)};
}

// Writes what of a processed block is due.
bool ecrireBloc(const Commande& commande, Passage& r, const juce::AudioBuffer<float>& tampon, bool finEntree,
                juce::int64 traites, juce::int64& ecrit)
{
    const auto [debut, utiles] = partDue(r, tampon.getNumSamples(), finEntree, traites, ecrit);
    if (utiles <= 0)
        return true;
    if (!r.ecrivain.ecrire(tampon, debut, utiles))
        return false;
    if (commande.mesurer())
        r.releve.sortie(tampon, debut, utiles);
    ecrit += utiles;
    return true;
}

// Passes the whole input, then the latency's silence, through the processor
// into the output.
juce::String diffuser(const Commande& commande, Bilan& bilan, Passage& r,
                      const std::function<void(double)>& progression)
{
    juce::AudioBuffer<float> tampon(r.source.canaux(), r.bloc);
    juce::MidiBuffer midi;
    sorvelin::Moteur::Courbes courbes;
    juce::int64 traites = 0, ecrit = 0;
    bool finEntree = false;
    for (;;)
    {
        const int n = blocSuivant(r, tampon, finEntree, traites, commande.mesurer(), bilan.nonFinis);
        if (n <= 0)
            return {};
        tampon.setSize(r.source.canaux(), n, true, false, true);

        r.p->processBlock(tampon, midi);
        r.p->copierCourbes(courbes);
        bilan.correctionMaximale = std::min(bilan.correctionMaximale, courbes.correctionMaximale);
        bilan.correctionFinale = courbes.correctionMaximale;
        if (commande.mesurer())
            r.releve.courbes(courbes, n);
        if (r.gain != 1.0f)
            tampon.applyGain(r.gain);
        if (!ecrireBloc(commande, r, tampon, finEntree, traites, ecrit))
        {
            r.ecrivain.fermer();
            return r.destination->terminer();
        }
        traites += n;

        if (progression && r.prevus > 0)
        {
            const double part = std::min(1.0, (double) traites / (double) r.prevus);
            if (part - r.dernierePart >= 0.01)
            {
                progression(part);
                r.dernierePart = part;
            }
        }
    }
}

// The audio whole first, then the picture, then the output in place.
juce::String terminer(const Commande& commande, Bilan& bilan, Passage& r,
                      const std::function<void(double)>& progression, const Dessin& dessiner,
                      const DessinDiffere& differer, const FenetrePrete& fenetrePrete)
{
    bilan.echantillons = r.source.lues();
    if (bilan.echantillons == 0)
        return fr("aucun échantillon n'a pu être décodé dans ") + commande.entree.getFileName() +
               fr(" (fichier vide, tronqué ou abîmé).");
    if (progression && r.dernierePart < 1.0)
        progression(1.0);
    bilan.ecretes = r.ecrivain.ecretes();
    if (commande.mesurer())
        bilan.mesures = r.releve.resultat();

    if (!r.ecrivain.fermer())
        return r.destination->terminer();
    // After Auto, the window shows its line as the plug-in would once the
    // run is over: the run itself was made on another processor, before
    // this render.
    quendal::autoreglage::Auto::Vue vue;
    vue.etat = commande.autoApplique ? quendal::autoreglage::Auto::Applique : quendal::autoreglage::Auto::Echec;
    vue.message = commande.ligneAuto;
    if (commande.image == juce::File() && commande.rapport != juce::File() && differer && fenetrePrete)
    {
        std::shared_ptr<SorvelinProcessor> p(std::move(r.p));
        differer(
            [p, vue, commande, fenetrePrete]
            {
                fenetrePrete(imageFenetre(*p, commande.largeurImage, commande.hauteurImage,
                                          commande.autoReglage ? &vue : nullptr));
                p->releaseResources();
            });
    }
    else if (commande.image != juce::File() || commande.rapport != juce::File())
    {
        juce::String erreur;
        const auto dessin = [&]
        {
            const auto image =
                imageFenetre(*r.p, commande.largeurImage, commande.hauteurImage, commande.autoReglage ? &vue : nullptr);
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
    if (r.p != nullptr)
        r.p->releaseResources();

    if (auto erreur = r.destination->terminer(); erreur.isNotEmpty())
        return erreur;
    avertissementsApres(commande, r.source, bilan);
    return {};
}
} // namespace

namespace
{
// The input's and the aligned output's loudness and true peak, the file
// played through a processor set up for it, nothing written.
juce::String mesurerSansEcrire(const Commande& commande, Mesures& mesures)
{
    Passage r;
    juce::String erreur;
    r.p = ouvrirAvecProcesseur(commande, r.source, erreur);
    if (r.p == nullptr)
        return erreur;
    r.bloc = juce::jlimit(1, blocMaximal, commande.bloc);
    r.aSauter = commande.aligner ? r.p->getLatencySamples() : 0;
    r.releve.preparer(r.source.frequence(), r.source.canaux(), 0.0, false);
    juce::AudioBuffer<float> tampon(r.source.canaux(), r.bloc);
    juce::MidiBuffer midi;
    juce::int64 traites = 0, sortis = 0, nonFinis = 0;
    for (bool fin = false;;)
    {
        const int n = blocSuivant(r, tampon, fin, traites, true, nonFinis);
        if (n <= 0)
            break;
        tampon.setSize(r.source.canaux(), n, true, false, true);
        r.p->processBlock(tampon, midi);
        // What would be written.
        if (const auto [debut, utiles] = partDue(r, n, fin, traites, sortis); utiles > 0)
        {
            r.releve.sortie(tampon, debut, utiles);
            sortis += utiles;
        }
        traites += n;
    }
    mesures = r.releve.resultat();
    return {};
}

// The gain that gives the output its input's integrated loudness, held back
// where the output's true peak would pass -1 dBTP; said in `bilan`.
float gainPourNiveau(const Mesures& m, Bilan& bilan)
{
    constexpr double creteMaximale = -1.0; // dBTP
    const auto dB = [](double v) { return quendal::texteDecimal(std::abs(v) < 0.05 ? 0.0 : v, 1); };
    const auto signe = gainFr;
    if (!std::isfinite(m.sonieAvant) || !std::isfinite(m.sonieApres) || !std::isfinite(m.creteApres))
    {
        bilan.avertissements.push_back({"niveauNonGarde",
                                        fr("niveau non gardé : la sonie de l'entrée ou de la sortie ne se mesure "
                                           "pas (silence, ou moins de 0,4 s de son) ; aucun gain appliqué."),
                                        chiffres({})});
        return 1.0f;
    }
    double gain = m.sonieAvant - m.sonieApres;
    if (m.creteApres + gain > creteMaximale)
    {
        const double voulu = gain;
        gain = creteMaximale - m.creteApres;
        bilan.niveauLimite = true;
        bilan.avertissements.push_back({"niveauLimite",
                                        fr("niveau gardé en partie : pour rester à ") + dB(m.sonieAvant) +
                                            fr(" LUFS comme l'entrée, il fallait ") + signe(voulu) +
                                            fr(" dB, mais la crête vraie aurait atteint ") +
                                            signe(m.creteApres + voulu) + fr(" dBTP ; gain arrêté à ") + signe(gain) +
                                            fr(" dB (crête -1 dBTP, sonie ") + dB(m.sonieApres + gain) + fr(" LUFS)."),
                                        chiffres({{"voulu", voulu}, {"gain", gain}})});
    }
    bilan.gainNiveau = gain;
    return (float) juce::Decibels::decibelsToGain(gain, -1000.0);
}
} // namespace

juce::String rendre(const Commande& commande, Bilan& bilan, const std::function<void(double)>& progression,
                    const Dessin& dessiner, const DessinDiffere& differer, const FenetrePrete& fenetrePrete)
{
    // With --niveau-conserve, a first pass measures what the render gives
    // (the render is the same from one pass to the next), the second writes
    // it with the gain.
    Mesures premiere;
    if (commande.niveauConserve)
        if (auto erreur = mesurerSansEcrire(commande, premiere); erreur.isNotEmpty())
            return erreur;
    Passage passage;
    if (auto erreur = ouvrirPassage(commande, bilan, passage); erreur.isNotEmpty())
        return erreur;
    if (commande.niveauConserve)
        passage.gain = gainPourNiveau(premiere, bilan);
    if (auto erreur = diffuser(commande, bilan, passage, progression); erreur.isNotEmpty())
        return erreur;
    return terminer(commande, bilan, passage, progression, dessiner, differer, fenetrePrete);
}

juce::String resume(const Commande& commande, const Bilan& bilan)
{
    const double duree = bilan.frequence > 0 ? (double) bilan.echantillons / bilan.frequence : 0.0;
    const double latenceMs = bilan.frequence > 0 ? 1000.0 * bilan.latence / bilan.frequence : 0.0;
    return commande.entree.getFileName() + fr(" → ") + commande.sortie.getFileName() + " : " +
           quendal::texteDecimal(duree, 1) + " s, " + juce::String(juce::roundToInt(bilan.frequence)) + " Hz " +
           (bilan.canaux == 1 ? fr("mono") : fr("stéréo")) + ", latence " + juce::String(bilan.latence) +
           fr(" échantillons (") + quendal::texteDecimal(latenceMs, 1) + " ms" +
           (commande.aligner ? fr(", compensée") : fr(", non compensée")) + "), correction maximale " +
           quendal::texteDecimal(bilan.correctionMaximale, 1) + " dB" +
           (commande.niveauConserve ? fr(", niveau de l'entrée gardé : gain ") + gainFr(bilan.gainNiveau) + " dB" +
                                          (bilan.niveauLimite ? fr(" (arrêté à -1 dBTP)") : juce::String())
                                    : juce::String());
}

} // namespace sorvelin::rendu
