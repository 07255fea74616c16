/*
 * Turns a command line into a corrected WAV file by driving the plug-in processor block by block,
 * without a host. The expected order is lire to fill a Commande, rendre to check the files, set up
 * the processor and fill a Bilan, then resume to describe both in one line. Failures travel as
 * French text, an empty string meaning success. The caller must look at aide and version before
 * rendering, because lire then returns before the file names are set.
 */
#pragma once

// Offline rendering of an audio file through the whole plug-in processor,
// shared by the `sorvelin-rendu` command and its tests.

#include "plugin/Parametres.h"
#include "plugin/PluginProcessor.h"
#include "quendal/Geste.h"
#include "quendal/Texte.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace sorvelin::rendu
{

using quendal::fr;
using sorvelin::DescriptionParametre;
using sorvelin::Genre;
using sorvelin::tableParametres;
using sorvelin::trouverParametre;

constexpr int blocParDefaut = 512;
// 65536 samples. The help text spells out this limit and the default of 512 by hand, so changing
// either constant means changing that text too.
constexpr int blocMaximal = 1 << 16;

// What the command line asks for.
struct Commande
{
    // lire stores both paths resolved against the working directory.
    juce::File entree;
    juce::File sortie;
    // Kept in the order typed. An identifier given twice is applied twice, so the last value wins.
    // The values are checked by regler and not while parsing.
    std::vector<std::pair<juce::String, juce::String>> parametres; // identifier, value as typed
    int bloc = blocParDefaut;
    bool aligner = true; // remove the latency so the output lines up with the input
    bool aide = false;
    bool version = false;
};

// What a render did, for the one-line summary.
struct Bilan
{
    double frequence = 0.0;
    int canaux = 0;
    // Per channel, and without the silence added to flush the latency.
    juce::int64 echantillons = 0;
    int latence = 0;
    // Starts at 0 and can only go down, since cuts are negative: blocks at -3, -6.2 and -1 dB
    // leave -6.2.
    float correctionMaximale = 0.0f; // deepest cut seen over the file, dB
};

// "--resonances 0..100", "--retrait oui|non", "--mode Voix|Instrument".
inline juce::String syntaxeOption(const DescriptionParametre& d)
{
    // There is no default case, so a new Genre needs its own branch or its syntax stays empty in
    // the help. A choice shows its first two labels, and numeric bounds are cut to whole numbers.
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
        valeurs = juce::String((int) d.debut) + ".." + juce::String((int) d.fin);
        break;
    }
    return "--" + juce::String(d.id) + " " + valeurs;
}

// "Exemple : sorvelin-rendu prise.wav prise-corrigee.wav --resonances 70 --mode Instrument --bas 120"
inline juce::String exemple()
{
    using sorvelin::Parametre;
    using sorvelin::description;
    // The identifiers and the mode label come from the parameter table, so the example follows a
    // renaming; 70 and 120 are fixed and must stay within their ranges.
    return fr("Exemple : sorvelin-rendu prise.wav prise-corrigee.wav --") + sorvelin::id(Parametre::resonances) +
           " 70 --" + sorvelin::id(Parametre::mode) + " " + fr(description(Parametre::mode).choix[1]) + " --" +
           sorvelin::id(Parametre::bas) + " 120";
}

inline juce::String texteAide()
{
    // One help line per table entry, so a new parameter appears by itself. Padding to 25 columns
    // matches the hand-written options below; a longer syntax is not cut and pushes its text to
    // the right.
    juce::String reglages;
    for (const auto& d : tableParametres())
        reglages << "  " << syntaxeOption(d).paddedRight(' ', 25) << fr(d.aide) << "\n";

    return fr("Usage : sorvelin-rendu ENTRÉE SORTIE [options]\n"
              "\n"
              "Passe un fichier audio (WAV ou AIFF, mono ou stéréo) dans Sorvelin et écrit\n"
              "le résultat corrigé en WAV 32 bits flottants, aligné sur l'entrée et de même durée.\n"
              "\n"
              "Réglages (par identifiant ; sinon les valeurs par défaut du plug-in) :\n") +
           reglages +
           fr("\n"
              "Autres options :\n"
              "  --bloc N                 taille des blocs passés au plug-in (1 à 65536, défaut 512)\n"
              "  --sans-alignement        garder la latence du plug-in dans la sortie\n"
              "  --version                afficher la version\n"
              "  --help, -h               afficher cette aide\n"
              "\n") +
           exemple() + "\n";
}

namespace detail
{
inline juce::String nombreFr(double v, int decimales)
{
    // Rounds, then puts the French decimal comma: 42.67 with one decimal gives 42,7.
    return juce::String(v, decimales).replaceCharacter('.', ',');
}
} // namespace detail

// Reads the arguments (without the program name). Returns an empty string
// when they make sense, else the French reason.
inline juce::String lire(const juce::StringArray& args, Commande& commande)
{
    juce::StringArray fichiers;
    for (int i = 0; i < args.size(); ++i)
    {
        juce::String a = args[i];
        // Help wins over anything that follows, even a faulty option, but an error met earlier has
        // already returned.
        if (a == "--help" || a == "-h" || a == "--aide")
        {
            commande.aide = true;
            return {};
        }
        if (a == "--version")
        {
            commande.version = true;
            return {};
        }
        if (a == "--sans-alignement")
        {
            commande.aligner = false;
            continue;
        }
        // Whatever lacks a double dash and was not taken as an option's value counts as a file, a
        // single-dash word included.
        if (!a.startsWith("--"))
        {
            fichiers.add(a);
            continue;
        }

        // Both --bas=120 and --bas 120 are accepted. Only the first equals sign splits, so a value
        // may contain others. In the spaced form the next argument is taken whatever it begins
        // with, which lets negative numbers through.
        juce::String nom = a.substring(2), valeur;
        if (nom.contains("="))
        {
            valeur = nom.fromFirstOccurrenceOf("=", false, false);
            nom = nom.upToFirstOccurrenceOf("=", false, false);
        }
        else if (i + 1 < args.size())
            valeur = args[++i];
        else
            return fr("l'option --") + nom + fr(" attend une valeur.");

        if (nom == "bloc")
        {
            double v = 0;
            // The number is tested as a double before the cast: 512.5 fails the floor comparison,
            // and a huge value is refused before it could overflow an int.
            if (!quendal::lireNombre(valeur, v) || v != std::floor(v) || v < 1 || v > blocMaximal)
                return fr("--bloc attend un nombre entier d'échantillons entre 1 et ") + juce::String(blocMaximal) +
                       fr(" (reçu « ") + valeur + fr(" »).");
            commande.bloc = (int) v;
        }
        else if (trouverParametre(nom) != nullptr)
            commande.parametres.emplace_back(nom, valeur);
        else
            return fr("option inconnue : --") + nom + fr(" (voir --help).");
    }

    if (fichiers.size() != 2)
        return fr("il faut un fichier d'entrée et un fichier de sortie (voir --help).");
    // getChildFile keeps an absolute path as it is and resolves a relative one against the working
    // directory.
    const auto ici = juce::File::getCurrentWorkingDirectory();
    commande.entree = ici.getChildFile(fichiers[0]);
    commande.sortie = ici.getChildFile(fichiers[1]);
    return {};
}

// Sets the processor's parameters from the command, each as one gesture,
// the way the plug-in's own code changes them.
inline juce::String regler(SorvelinProcessor& p, const Commande& commande)
{
    // Stops at the first bad value, with the earlier parameters already changed. rendre then gives
    // up and its processor is discarded, but another caller would keep a half-configured one.
    for (const auto& [id, texte] : commande.parametres)
    {
        auto* param = p.parametres.getParameter(id);
        if (param == nullptr)
            return fr("paramètre inconnu : ") + id + ".";

        float normalise = 0.0f;
        // The two special kinds are tried first because they are ranged parameters too and would
        // otherwise fall into the numeric branch.
        if (auto* choix = dynamic_cast<juce::AudioParameterChoice*>(param))
        {
            int index = -1;
            // Labels match without regard to case or surrounding spaces, so voix selects Voix; an
            // index still at -1 means no label matched.
            for (int c = 0; c < choix->choices.size(); ++c)
                if (choix->choices[c].equalsIgnoreCase(texte.trim()))
                    index = c;
            if (index < 0)
                return fr("--") + id + fr(" attend ") + choix->choices.joinIntoString(" ou ") + fr(" (reçu « ") +
                       texte + fr(" »).");
            normalise = choix->convertTo0to1((float) index);
        }
        else if (auto* interrupteur = dynamic_cast<juce::AudioParameterBool*>(param))
        {
            // Lower-casing first lets Oui or TRUE through. Anything outside the two lists is an
            // error and does not count as no.
            const auto t = texte.trim().toLowerCase();
            bool valeur = false;
            if (t == "oui" || t == "1" || t == "on" || t == "vrai" || t == "true")
                valeur = true;
            else if (!(t == "non" || t == "0" || t == "off" || t == "faux" || t == "false"))
                return fr("--") + id + fr(" attend oui ou non (reçu « ") + texte + fr(" »).");
            normalise = interrupteur->convertTo0to1(valeur ? 1.0f : 0.0f);
        }
        else
        {
            // Both bounds are accepted. A value outside them is refused with the range in the
            // message instead of being silently limited.
            const auto plage = param->getNormalisableRange();
            double v = 0;
            if (!quendal::lireNombre(texte, v) || v < plage.start || v > plage.end)
                return fr("--") + id + fr(" attend un nombre entre ") + juce::String(plage.start) + fr(" et ") +
                       juce::String(plage.end) + fr(" (reçu « ") + texte + fr(" »).");
            // Parameters are set on a 0 to 1 scale, and the conversion follows the parameter's own
            // curve.
            normalise = param->convertTo0to1((float) v);
        }
        quendal::poserEnGeste(*param, normalise);
    }
    return {};
}

// Renders `commande.entree` into `commande.sortie`. Returns an empty string on
// success, else the French reason; the output file is only replaced when the
// whole render succeeded.
inline juce::String rendre(const Commande& commande, Bilan& bilan, const std::function<void(double)>& progression = {})
{
    // The file checks come before the processor is built or any output is opened, so these
    // refusals leave the disk untouched.
    if (!commande.entree.existsAsFile())
        return fr("fichier d'entrée introuvable : ") + commande.entree.getFullPathName();
    if (commande.sortie == commande.entree)
        return fr("le fichier de sortie doit être différent du fichier d'entrée.");
    if (commande.sortie.isDirectory())
        return fr("la sortie est un dossier : ") + commande.sortie.getFullPathName();

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> lecteur(formats.createReaderFor(commande.entree));
    if (lecteur == nullptr)
        return fr("format non reconnu (WAV ou AIFF attendu) : ") + commande.entree.getFullPathName();
    const int canaux = (int) lecteur->numChannels;
    if (canaux < 1 || canaux > 2)
        return fr("le fichier a ") + juce::String(canaux) +
               fr(" canaux ; seuls le mono et la stéréo sont pris en charge.");
    if (lecteur->sampleRate <= 0.0)
        return fr("fréquence d'échantillonnage invalide dans ") + commande.entree.getFileName() + ".";
    const juce::int64 total = lecteur->lengthInSamples;
    if (total <= 0)
        return fr("le fichier d'entrée ne contient aucun échantillon.");

    SorvelinProcessor p;
    // A batch render is not a live instance: it does not announce itself to
    // the controller program.
    p.membre.signalThreadShouldExit();
    // Waking the thread lets it notice the exit request at once instead of sleeping on; stopThread
    // then waits up to two seconds for it.
    p.membre.notify();
    p.membre.stopThread(2000);

    // The output has the input's channel count: mono stays mono, stereo stays stereo.
    const auto ensemble = canaux == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout disposition;
    disposition.inputBuses.add(ensemble);
    disposition.outputBuses.add(ensemble);
    if (!p.setBusesLayout(disposition))
        return fr("disposition de canaux refusée par le plug-in.");
    // Parameters are set before prepareToPlay, and the latency is read after it, once the
    // processor is configured.
    if (auto erreur = regler(p, commande); erreur.isNotEmpty())
        return erreur;

    // Limited again here because a Commande can be filled by code that never went through lire.
    const int bloc = juce::jlimit(1, blocMaximal, commande.bloc);
    // prepareToPlay called directly does not record the rate and block size in the JUCE base
    // class, so this call does it first.
    p.setRateAndBufferSizeDetails(lecteur->sampleRate, bloc);
    p.prepareToPlay(lecteur->sampleRate, bloc);
    p.setNonRealtime(true);

    // From here the caller's Bilan is overwritten; the earlier error returns leave it as it was.
    bilan = {};
    bilan.frequence = lecteur->sampleRate;
    bilan.canaux = canaux;
    bilan.echantillons = total;
    bilan.latence = p.getLatencySamples();

    // The temporary file sits beside the target and is deleted on any early return. It is declared
    // before the writer so that the writer is destroyed first and the file is closed before its
    // deletion.
    juce::TemporaryFile temporaire(commande.sortie);
    std::unique_ptr<juce::AudioFormatWriter> ecrivain;
    {
        auto flux = temporaire.getFile().createOutputStream();
        if (flux == nullptr)
            return fr("impossible d'écrire dans ") + commande.sortie.getParentDirectory().getFullPathName() + ".";
        juce::WavAudioFormat wav;
        // JUCE writes 32-bit WAV as floating point, so values beyond full scale are kept. The
        // writer owns the stream only if it was created; otherwise flux still frees it.
        ecrivain.reset(wav.createWriterFor(flux.get(), lecteur->sampleRate, (unsigned int) canaux, 32, {}, 0));
        if (ecrivain == nullptr)
            return fr("impossible de créer le fichier WAV de sortie.");
        flux.release(); // now owned by the writer
    }

    // With alignment, the input is followed by `latence` samples of silence and
    // the first `latence` output samples are dropped: same length, no delay.
    const juce::int64 aSauter = commande.aligner ? bilan.latence : 0;
    // With 1000 samples, a latency of 300 and blocks of 512, 1300 are processed as 512, 512 and
    // 276. The writes are 212, 512 and 276 samples, 1000 in total.
    const juce::int64 aTraiter = total + aSauter;
    juce::AudioBuffer<float> tampon(canaux, bloc);
    juce::MidiBuffer midi;
    juce::int64 lu = 0, ecrit = 0;
    double dernierePart = -1.0;
    while (lu < aTraiter)
    {
        const int n = (int) std::min<juce::int64>(bloc, aTraiter - lu);
        // The last block may be shorter, and the processor takes its length from the buffer, so
        // the size must be exact. The final argument reuses the memory already allocated.
        tampon.setSize(canaux, n, false, false, true);
        // The buffer still holds the previous block's output. Clearing it provides the silence
        // that follows the end of the input.
        tampon.clear();
        // Falls to 0 once the input is used up, as total - lu then goes negative. In the example
        // above the three blocks read 512, 488 and 0 samples.
        const juce::int64 disponibles = std::max<juce::int64>(0, std::min<juce::int64>(n, total - lu));
        if (disponibles > 0 && !lecteur->read(&tampon, 0, (int) disponibles, lu, true, true))
            return fr("lecture impossible dans ") + commande.entree.getFileName() + fr(" (fichier abîmé ?).");

        p.processBlock(tampon, midi);
        {
            // The curves are read under the engine's own lock, held just for this one value.
            const juce::SpinLock::ScopedLockType garde(p.moteur.verrou);
            bilan.correctionMaximale = std::min(bilan.correctionMaximale, p.moteur.courbes.correctionMaximale);
        }

        // Drop what the latency pushed ahead of the first input sample.
        const juce::int64 debut = std::max<juce::int64>(0, aSauter - lu);
        // False while a block lies wholly within the latency: with 2048 samples to skip and blocks
        // of 512, the first four blocks write nothing.
        if (debut < n)
        {
            // The second limit keeps the file from growing beyond the input's length.
            const int utiles = (int) std::min<juce::int64>(n - debut, total - ecrit);
            if (utiles > 0 && !ecrivain->writeFromAudioSampleBuffer(tampon, (int) debut, utiles))
                return fr("écriture impossible dans ") + commande.sortie.getFullPathName() + fr(" (disque plein ?).");
            ecrit += std::max(utiles, 0);
        }
        lu += n;

        if (progression)
        {
            const double part = (double) lu / (double) aTraiter;
            // Reports at steps of at least one percent. Starting dernierePart at -1 makes the
            // first block report, and the second test guarantees a final call with 1.
            if (part - dernierePart >= 0.01 || lu == aTraiter)
            {
                progression(part);
                dernierePart = part;
            }
        }
    }
    p.releaseResources();

    // The writer must be closed before the temporary file takes the target's name.
    ecrivain.reset(); // finishes the header
    // The existing output is touched here for the first time, so a failure anywhere above leaves
    // it intact.
    if (!temporaire.overwriteTargetFileWithTemporary())
        return fr("impossible de remplacer ") + commande.sortie.getFullPathName() + ".";
    return {};
}

// "prise.wav → prise-corrigee.wav : 12,3 s, 48000 Hz stéréo, latence 2048 échantillons (42,7 ms), correction maximale
// -6,2 dB"
inline juce::String resume(const Commande& commande, const Bilan& bilan)
{
    // The tests on the rate let a default Bilan print zeros instead of dividing by zero. At 48000
    // Hz, 590400 samples give 12,3 s and a latency of 2048 gives 42,7 ms.
    const double duree = bilan.frequence > 0 ? (double) bilan.echantillons / bilan.frequence : 0.0;
    const double latenceMs = bilan.frequence > 0 ? 1000.0 * bilan.latence / bilan.frequence : 0.0;
    return commande.entree.getFileName() + fr(" → ") + commande.sortie.getFileName() + " : " +
           detail::nombreFr(duree, 1) + " s, " + juce::String(juce::roundToInt(bilan.frequence)) + " Hz " +
           (bilan.canaux == 1 ? fr("mono") : fr("stéréo")) + ", latence " + juce::String(bilan.latence) +
           fr(" échantillons (") + detail::nombreFr(latenceMs, 1) + " ms" +
           (commande.aligner ? fr(", compensée") : fr(", non compensée")) + "), correction maximale " +
           detail::nombreFr(bilan.correctionMaximale, 1) + " dB";
}

} // namespace sorvelin::rendu
