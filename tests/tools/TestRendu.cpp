/*
 * Exercises the command-line renderer from its arguments to the files it leaves on disk. An
 * argument list goes through lire to become a Commande, rendre turns that into an output file and
 * a Bilan, and the tests inspect both. Errors travel as strings, an empty one meaning success, so
 * the first step that fails supplies the message under test. The fixture's helpers write synthetic
 * signals into its scratch folder and read results back as float channels. With --resonances and
 * --equilibre at 0 the output must equal the input, which allows sample-by-sample checks; with
 * real corrections the tests compare correlation and spectrum instead.
 */
#include "aides/EssaisRendu.h"
#include "aides/Signaux.h"
#include "quendal/Texte.h"
#include "tools/rendu/Rendu.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

using namespace sorvelin::rendu;

namespace
{
// Joins the warnings into one string, so that a test can search them all at once and print them
// when a check fails.
juce::String textes(const std::vector<Avertissement>& avertissements)
{
    juce::StringArray t;
    for (const auto& a : avertissements)
        t.add(a.texte);
    return t.joinIntoString(" ");
}

// A scratch folder removed with the fixture.
class Rendu : public essais::AvecDossier
{
  protected:
    // Writes one vector per channel to a file in the scratch folder and returns it. There must be
    // at least one channel, because the length is taken from canaux[0], and the others must be at
    // least as long. The writer is destroyed on return, which completes the file before the caller
    // opens it.
    juce::File ecrire(const juce::String& nom, const signaux::Canaux& canaux, double frequence, int bits = 24,
                      bool aiff = false)
    {
        const auto f = dossier.getChildFile(nom);
        std::unique_ptr<juce::AudioFormat> format;
        if (aiff)
            format = std::make_unique<juce::AiffAudioFormat>();
        else
            format = std::make_unique<juce::WavAudioFormat>();
        auto flux = f.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> w(
            format->createWriterFor(flux.get(), frequence, (unsigned) canaux.size(), bits, {}, 0));
        EXPECT_NE(w, nullptr);
        // The writer owns the stream from here on and deletes it. If flux kept its pointer too,
        // the stream would be deleted twice.
        flux.release();
        std::vector<const float*> p;
        for (const auto& c : canaux)
            p.push_back(c.data());
        w->writeFromFloatArrays(p.data(), (int) p.size(), (int) canaux[0].size());
        return f;
    }

    // Loads a whole file as float channels, whatever its sample format. A file that no registered
    // format can open gives an empty result and leaves the two optional outputs untouched, so
    // callers check the number of channels before indexing.
    static signaux::Canaux lireFichier(const juce::File& f, double* frequence = nullptr, bool* flottant = nullptr)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> l(formats.createReaderFor(f));
        if (l == nullptr)
            return {};
        if (frequence != nullptr)
            *frequence = l->sampleRate;
        // True for 32-bit floating point alone: 32-bit integers and 64-bit floats both give false.
        if (flottant != nullptr)
            *flottant = l->usesFloatingPointData && l->bitsPerSample == 32;
        juce::AudioBuffer<float> b((int) l->numChannels, (int) l->lengthInSamples);
        l->read(&b, 0, b.getNumSamples(), 0, true, true);
        signaux::Canaux c((size_t) b.getNumChannels());
        for (int i = 0; i < b.getNumChannels(); ++i)
            c[(size_t) i].assign(b.getReadPointer(i), b.getReadPointer(i) + b.getNumSamples());
        return c;
    }

    // Parses, then renders, as the command line would. A parsing error comes back the same way as
    // a rendering error, and in that case bilan keeps whatever it held before.
    juce::String rendreAvec(const juce::StringArray& args, Bilan& bilan)
    {
        Commande c;
        if (auto e = lire(args, c); e.isNotEmpty())
            return e;
        return rendre(c, bilan);
    }
};
} // namespace

// None of the files named here is created, so lire has to accept paths without opening them.
TEST(RenduCommande, lectureDesArguments)
{
    Commande c;
    EXPECT_EQ(lire({"a.wav", "b.wav", "--resonances", "70", "--mode", "Instrument", "--bas=120", "--bloc", "64",
                    "--sans-alignement"},
                   c),
              "");
    EXPECT_EQ(c.entree.getFileName(), "a.wav");
    EXPECT_EQ(c.sortie.getFileName(), "b.wav");
    EXPECT_EQ(c.bloc, 64);
    EXPECT_FALSE(c.aligner);
    // Only --resonances, --mode and --bas count as parameters, kept in the order given, which puts
    // bas at index 2. --bloc and --sans-alignement go to fields of their own. The value of --bas
    // is attached with an equals sign, the others follow as separate arguments.
    ASSERT_EQ(c.parametres.size(), 3u);
    EXPECT_EQ(c.parametres[2].first, "bas");
    EXPECT_EQ(c.parametres[2].second, "120");

    Commande aide;
    EXPECT_EQ(lire({"--help"}, aide), "");
    EXPECT_TRUE(aide.aide);
    // The help lists every parameter with the values it takes.
    for (const char* ligne : {"--resonances 0..100", "--equilibre 0..100", "--brillance -100..100", "--retrait oui|non",
                              "--mode Voix|Instrument", "--profondeur 25..300", "--bas 20..5000", "--haut 1000..20000",
                              "--stereo Liée|\"Milieu / côtés\"|\"Gauche / droite\""})
        EXPECT_TRUE(texteAide().contains(quendal::fr(ligne))) << ligne;

    Commande version;
    // One file without an output is refused further down, but --version lifts that requirement.
    EXPECT_EQ(lire({"a.wav", "--version"}, version), "");
    EXPECT_TRUE(version.version);

    // Batches: how many at once, the outputs' format, the report.
    for (const auto& [args, taches] : {std::pair{juce::StringArray{"a.wav", "b.wav", "-j", "3"}, 3},
                                       std::pair{juce::StringArray{"a.wav", "b.wav", "-j2"}, 2},
                                       std::pair{juce::StringArray{"a.wav", "b.wav", "--taches=5"}, 5},
                                       std::pair{juce::StringArray{"a.wav", "b.wav"}, Commande::tachesParDefaut()}})
    {
        // A new Commande for each row, so that the last row really checks the default and not the
        // 5 left by the row before.
        Commande lot;
        EXPECT_EQ(lire(args, lot), "") << args.joinIntoString(" ");
        EXPECT_EQ(lot.taches, taches) << args.joinIntoString(" ");
    }
    Commande lot;
    EXPECT_EQ(lire({"a.mp3", "b.ogg", "--dossier-sortie", "d", "--format", "FLAC", "--rapport", "r.html", "--bits",
                    "16", "--image", "images"},
                   lot),
              "");
    // With --dossier-sortie both positional names are inputs. pour() derives the paths for one of
    // them: b.ogg with --format FLAC gives b.flac, and its image is b.png inside the folder passed
    // to --image.
    EXPECT_EQ(lot.pour(lot.entrees[1]).sortie.getFileName(), "b.flac");
    EXPECT_EQ(lot.pour(lot.entrees[1]).image.getFileName(), "b.png");
    EXPECT_EQ(lot.pour(lot.entrees[1]).image.getParentDirectory().getFileName(), "images");
    EXPECT_EQ(lot.bits, 16);
    EXPECT_TRUE(lot.mesurer());
    for (const char* ligne : {"--taches N, -j N", "--rapport FICHIER.html", "--format wav|aiff|flac", "--bits 16|24|32",
                              "FLAC", "MP3", "--auto --nom-piste", "prise-corrigee.flac --bits 16"})
        EXPECT_TRUE(texteAide().contains(quendal::fr(ligne))) << ligne;

    // Every refusal says why, in French.
    const juce::StringArray refus[] = {
        {"a.wav"},
        {"a.wav", "b.wav", "c.wav"},
        {"a.wav", "b.wav", "--volume", "3"},
        {"a.wav", "b.wav", "--resonances"},
        {"a.wav", "b.wav", "--bloc", "0"},
        {"a.wav", "b.wav", "--bloc", "12.5"},
        {"a.wav", "b.wav", "--bloc", "beaucoup"},
        {"a.wav", "b.wav", "--taches", "0"},
        {"a.wav", "b.wav", "-j"},
        {"a.wav", "b.wav", "-jx"},
        {"a.wav", "b.wav", "--bits", "20"},
        {"a.wav", "b.wav", "--format", "flac"},
        {"a.wav", "--dossier-sortie", "d", "--format", "ogg"},
        {"a.wav", "b.wav", "--rapport", "r.txt"},
        {"a.wav", "b.wav", "--dossier-sortie", "d", "--image", "i.png"},
    };
    // Some rows are wrong only as a combination. --format flac is accepted above with an output
    // folder but refused beside a named b.wav, and --image, which took a folder name there,
    // refuses i.png in a batch.
    for (const auto& args : refus)
    {
        // Starts empty for each row, so that nothing parsed from one refused list can affect the
        // next.
        Commande r;
        EXPECT_TRUE(lire(args, r).isNotEmpty()) << args.joinIntoString(" ");
    }
}

TEST_F(Rendu, sortieAligneeDeMemeLongueurEnFlottant32)
{
    // Neutral amounts: the rendered file is the input itself, sample for
    // sample, although the plug-in delays by 2048.
    const double frequence = 44100.0;
    const int n = 30011; // not a multiple of any block size
    const signaux::Canaux stereo{signaux::bruitBlanc(n, 1), signaux::bruitBlanc(n, 2)};
    const auto entree = ecrire("entree.wav", stereo, frequence, 32);
    // Read back through the same helper as the outputs, so both sides of the comparison have been
    // through a file.
    const auto original = lireFichier(entree);

    // One block size is below the 2048-sample latency and one above it, so the delay ends in the
    // third block or inside the first. Both leave a partial last block: 30011 is 30 blocks of 1000
    // plus 11, or 7 blocks of 4096 plus 1339.
    for (const int bloc : {1000, 4096})
    {
        SCOPED_TRACE(bloc);
        Bilan bilan;
        ASSERT_EQ(rendreAvec({entree.getFullPathName(), dossier.getChildFile("neutre.wav").getFullPathName(),
                              "--resonances", "0", "--equilibre", "0", "--bloc", juce::String(bloc)},
                             bilan),
                  "");
        double f = 0;
        bool flottant = false;
        const auto sortie = lireFichier(dossier.getChildFile("neutre.wav"), &f, &flottant);
        EXPECT_EQ(f, frequence);
        EXPECT_TRUE(flottant);
        ASSERT_EQ(sortie.size(), 2u);
        for (size_t c = 0; c < 2; ++c)
        {
            // An aligned output of n samples needs the delay line run 2048 samples past the end of
            // the input. Dropping the first 2048 without doing so would leave 27963.
            ASSERT_EQ(sortie[c].size(), (size_t) n);
            float e = 0.0f;
            for (size_t i = 0; i < (size_t) n; ++i)
                e = std::max(e, std::abs(sortie[c][i] - original[c][i]));
            // The largest error over the whole channel is checked once, instead of one expectation
            // for each of the 30011 samples.
            EXPECT_LT(e, 1e-5f);
        }
        EXPECT_EQ(bilan.latence, 2048);
        EXPECT_EQ(bilan.echantillons, n);
        EXPECT_EQ(bilan.canaux, 2);
        // Exactly zero, with no tolerance: neutral amounts must not produce even a tiny
        // correction.
        EXPECT_EQ(bilan.correctionMaximale, 0.0f);
    }

    // Without alignment the latency stays in the file.
    Bilan bilan;
    ASSERT_EQ(rendreAvec({entree.getFullPathName(), dossier.getChildFile("retard.wav").getFullPathName(),
                          "--resonances", "0", "--equilibre", "0", "--sans-alignement"},
                         bilan),
              "");
    const auto retardee = lireFichier(dossier.getChildFile("retard.wav"));
    // The length stays n here too, so the 2048 samples of silence at the start push the last 2048
    // input samples out of the file.
    ASSERT_EQ(retardee[0].size(), (size_t) n);
    for (size_t i = 0; i < 2048; ++i)
        ASSERT_LT(std::abs(retardee[0][i]), 1e-6f);
    // Output sample 5000 must be input sample 2952, that is 5000 - 2048.
    EXPECT_NEAR(retardee[0][5000], original[0][5000 - 2048], 1e-5f);
}

// Calls lire and rendre directly instead of rendreAvec, because it needs the progress callback and
// keeps the Commande for resume.
TEST_F(Rendu, corrigeUnFichierMonoAiffAvecSesReglages)
{
    const double frequence = 48000.0;
    const auto signal = signaux::resonance(signaux::bruitBlanc(3 * 48000, 8), 2500.0, 12.0, 15.0, frequence);
    const auto entree = ecrire("prise.aiff", {signal}, frequence, 24, true);
    const auto sortieFichier = dossier.getChildFile("prise-corrigee.wav");

    Commande c;
    // Covers loose spellings: "instrument" in lower case, and "-20,5", which has a decimal comma
    // and starts with a dash yet must be taken as the value of --brillance and not as an option.
    ASSERT_EQ(lire({entree.getFullPathName(), sortieFichier.getFullPathName(), "--resonances", "70", "--mode",
                    "instrument", "--bas", "120", "--brillance", "-20,5", "--retrait", "non"},
                   c),
              "");
    Bilan bilan;
    int appels = 0;
    double derniere = 0.0;
    ASSERT_EQ(rendre(c, bilan,
                     [&](double part)
                     {
                         ++appels;
                         derniere = part;
                     }),
              "");
    // Progress must arrive during the three seconds of audio, not just at the end, and the last
    // call must report exactly 1.
    EXPECT_GT(appels, 10);
    EXPECT_DOUBLE_EQ(derniere, 1.0);
    EXPECT_EQ(bilan.canaux, 1);
    // Corrections are signed, with cuts negative, so the strongest cut has to go below -3.
    EXPECT_LT(bilan.correctionMaximale, -3.0f);

    const auto sortie = lireFichier(sortieFichier);
    ASSERT_EQ(sortie.size(), 1u);
    ASSERT_EQ(sortie[0].size(), signal.size());
    // Aligned: the corrected file still correlates with the input at lag 0.
    double croise = 0, e1 = 0, e2 = 0;
    // Skips the first second, so the score rests on samples 48000 to 143999.
    for (size_t i = 48000; i < signal.size(); ++i)
    {
        croise += (double) signal[i] * sortie[0][i];
        e1 += (double) signal[i] * signal[i];
        e2 += (double) sortie[0][i] * sortie[0][i];
    }
    // Dividing by both energies makes the score independent of overall gain: 1 means the same
    // shape. The correction changes the spectrum, hence 0.8 and not a value near 1, while a
    // leftover delay of 2048 samples would bring noise like this close to 0.
    EXPECT_GT(croise / std::sqrt(e1 * e2), 0.8);
    // ... and the resonance is lower than in the input.
    const auto avant = signaux::spectreMoyen(signal, 48000);
    const auto apres = signaux::spectreMoyen(sortie[0], 48000);
    // The drop is measured around 2500 Hz, the frequency passed to resonance when the signal was
    // made. The two must change together.
    EXPECT_LT(signaux::niveauAutour(apres, 2500.0, frequence), signaux::niveauAutour(avant, 2500.0, frequence) - 3.0);

    // The 144000 samples at 48000 Hz must be shown as "3,0 s", with a decimal comma.
    const auto ligne = resume(c, bilan);
    EXPECT_TRUE(ligne.contains("3,0 s")) << ligne;
    EXPECT_TRUE(ligne.contains("latence 2048")) << ligne;
    EXPECT_TRUE(ligne.contains("correction maximale -")) << ligne;
}

TEST_F(Rendu, mauvaisesEntreesRefuseesSansToucherLaSortie)
{
    const auto bon = ecrire("bon.wav", {signaux::bruitBlanc(4000, 3)}, 48000.0);
    const auto sortie = dossier.getChildFile("sortie.wav");
    // The output already exists with known text. Every case below must leave that text as it is,
    // so a refusal has to come before the output is opened for writing.
    ASSERT_TRUE(sortie.replaceWithText("ancien contenu"));

    const auto texte = dossier.getChildFile("texte.wav");
    texte.replaceWithText("ceci n'est pas du son");
    const auto quatre = ecrire("quatre.wav",
                               {signaux::bruitBlanc(100, 1), signaux::bruitBlanc(100, 2), signaux::bruitBlanc(100, 3),
                                signaux::bruitBlanc(100, 4)},
                               48000.0);
    // One channel without samples, not zero channels, since ecrire reads canaux[0]. The result has
    // a header and no audio.
    const auto vide = ecrire("vide.wav", {std::vector<float>()}, 48000.0);
    const auto tronque = dossier.getChildFile("tronque.wav");
    {
        juce::MemoryBlock debut;
        bon.loadFileAsData(debut);
        // Even the shortest plain WAV header takes 44 bytes, so 30 bytes stop before any audio is
        // described.
        tronque.replaceWithData(debut.getData(), 30);
    }

    // An argument list and a fragment that the error message must contain.
    struct Cas
    {
        juce::StringArray args;
        const char* attendu;
    };
    // The rows go from unreadable or unsuitable inputs, to unusable output paths, to bad parameter
    // values. In the row where input and output are the same file, the refusal also protects
    // bon.wav, which the later rows still need.
    const Cas cas[] = {
        {{dossier.getChildFile("absent.wav").getFullPathName(), sortie.getFullPathName()}, "introuvable"},
        {{texte.getFullPathName(), sortie.getFullPathName()}, "format non reconnu"},
        {{tronque.getFullPathName(), sortie.getFullPathName()}, ""},
        {{quatre.getFullPathName(), sortie.getFullPathName()}, "4 canaux"},
        {{vide.getFullPathName(), sortie.getFullPathName()}, "aucun"},
        {{bon.getFullPathName(), bon.getFullPathName()}, "différent"},
        {{bon.getFullPathName(), dossier.getFullPathName()}, "dossier"},
        {{bon.getFullPathName(), sortie.getFullPathName(), "--resonances", "170"}, "entre 0 et 100"},
        {{bon.getFullPathName(), sortie.getFullPathName(), "--bas", "quinze"}, "--bas"},
        {{bon.getFullPathName(), sortie.getFullPathName(), "--mode", "Guitare"}, "Voix ou Instrument"},
        {{bon.getFullPathName(), sortie.getFullPathName(), "--retrait", "peut-être"}, "oui ou non"},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.args.joinIntoString(" "));
        Bilan bilan;
        const auto erreur = rendreAvec(c.args, bilan);
        // The message may come from lire or from rendre. The test does not care which of them
        // refuses, only that one does.
        EXPECT_TRUE(erreur.isNotEmpty());
        EXPECT_TRUE(erreur.contains(quendal::fr(c.attendu))) << erreur;
        EXPECT_EQ(sortie.loadFileAsString(), "ancien contenu");
    }
}

namespace
{
// A 64-bit floating-point WAV, written by hand: JUCE writes none.
void ecrireWav64(const juce::File& f, const signaux::Canaux& canaux, double frequence, bool etendu)
{
    const auto c = (int) canaux.size();
    const auto n = (int) canaux[0].size();
    juce::MemoryOutputStream o;
    // The extensible form adds 24 bytes to the 16 basic ones: a 2-byte size field and the 22 bytes
    // it announces.
    const int tailleFmt = etendu ? 40 : 16;
    o.write("RIFF", 4);
    // The RIFF size counts everything after itself: "WAVE", the fmt chunk with its 8-byte header,
    // then the data chunk with its own. For 44100 stereo frames in the plain form that is 4 + 8 +
    // 16 + 8 + 705600 = 705636.
    o.writeInt(4 + 8 + tailleFmt + 8 + n * c * 8);
    o.write("WAVE", 4);
    o.write("fmt ", 4);
    o.writeInt(tailleFmt);
    o.writeShort((short) (etendu ? 0xFFFE : 3));
    o.writeShort((short) c);
    o.writeInt((int) frequence);
    // Bytes per second, then bytes per frame, at 8 bytes a sample: 705600 and 16 for stereo at
    // 44100 Hz. Both must agree with the 64 bits written next.
    o.writeInt((int) frequence * c * 8);
    o.writeShort((short) (c * 8));
    o.writeShort(64);
    if (etendu)
    {
        // Announces what follows in this chunk: 2 + 4 + 16 = 22 bytes. Adding a field here means
        // changing this number and tailleFmt as well.
        o.writeShort(22);
        o.writeShort(64);
        o.writeInt(c == 1 ? 4 : 3);
        const unsigned char guid[16] = {3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        o.write(guid, 16);
    }
    o.write("data", 4);
    o.writeInt(n * c * 8);
    // Samples are interleaved, one frame at a time, so the channel loop has to be the inner one.
    // Each channel needs at least as many samples as the first.
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < c; ++k)
            o.writeDouble((double) canaux[(size_t) k][(size_t) i]);
    f.replaceWithData(o.getData(), o.getDataSize());
}
} // namespace

TEST_F(Rendu, echantillonsNonFinisLusCommeDuSilence)
{
    const double frequence = 48000.0;
    const int n = 20000;
    auto gauche = signaux::bruitBlanc(n, 5);
    const auto droite = signaux::bruitBlanc(n, 6);
    gauche[1000] = std::numeric_limits<float>::quiet_NaN();
    gauche[5000] = std::numeric_limits<float>::infinity();
    // These 512 samples, with the two set above, make the 514 expected in the report and in the
    // warning.
    for (int i = 9000; i < 9512; ++i)
        gauche[(size_t) i] = -std::numeric_limits<float>::infinity();
    // Written as 32-bit floating point because integer samples cannot hold NaN or infinity.
    const auto entree = ecrire("nan.wav", {gauche, droite}, frequence, 32);

    Bilan bilan;
    ASSERT_EQ(rendreAvec({entree.getFullPathName(), dossier.getChildFile("s.wav").getFullPathName(), "--json"}, bilan),
              "");
    EXPECT_EQ(bilan.nonFinis, 514);
    // Measured as heard: the loudness before is a number.
    EXPECT_TRUE(std::isfinite(bilan.mesures.sonieAvant));
    EXPECT_TRUE(std::isfinite(bilan.mesures.creteAvant));
    EXPECT_TRUE(textes(bilan.avertissements).contains("514")) << textes(bilan.avertissements);
    const auto sortie = lireFichier(dossier.getChildFile("s.wav"));
    // Both channels are scanned in full, although only the left one was damaged: a NaN that got
    // into the processing could spread to later samples or to the other channel.
    for (const auto& canal : sortie)
        for (float x : canal)
            ASSERT_TRUE(std::isfinite(x));
}

TEST_F(Rendu, fichiersTronquesOuEn64Bits)
{
    const double frequence = 44100.0;
    const int n = 44100;
    const signaux::Canaux stereo{signaux::bruitBlanc(n, 1), signaux::bruitBlanc(n, 2)};
    const auto bon = ecrire("bon.wav", stereo, frequence, 24);
    juce::MemoryBlock octets;
    bon.loadFileAsData(octets);

    // Cut in half: what is there is rendered, and the user is told.
    const auto moitie = dossier.getChildFile("moitie.wav");
    // Only the bytes are cut. The header still announces all 44100 frames, which is how the
    // missing part can be noticed.
    moitie.replaceWithData(octets.getData(), octets.getSize() / 2);
    Bilan bilan;
    ASSERT_EQ(rendreAvec({moitie.getFullPathName(), dossier.getChildFile("m.wav").getFullPathName()}, bilan), "");
    const auto* o = static_cast<const char*>(octets.getData());
    const auto debutDonnees = (int) (std::search(o, o + 200, "data", "data" + 4) - o) + 8;
    ASSERT_GT(debutDonnees, 8);
    // A frame takes 6 bytes, two channels of 3, and the division drops an incomplete last one.
    // Were the audio to start at byte 104, the file would have 264704 bytes and its half 132352,
    // leaving 132248 bytes of audio: 22041 whole frames and 2 spare bytes.
    const auto presentes = (juce::int64)(octets.getSize() / 2 - (size_t) debutDonnees) / 6;
    EXPECT_EQ(bilan.echantillons, presentes);
    EXPECT_EQ(lireFichier(dossier.getChildFile("m.wav"))[0].size(), (size_t) presentes);
    const auto avertis = textes(bilan.avertissements);
    EXPECT_TRUE(avertis.contains(quendal::fr("tronqué"))) << avertis;
    // The warning must give both counts, the frames found and the 44100 announced.
    EXPECT_TRUE(avertis.contains(juce::String(presentes) + quendal::fr(" échantillons lus sur ") + juce::String(n)))
        << avertis;

    // The header and nine frames; then the first 100 bytes, which end
    // inside the header: refused, with nothing written.
    const auto debut = dossier.getChildFile("debut.wav");
    // Nine frames of 6 bytes after the start of the audio. That is far less than the 2048-sample
    // latency, and all nine must still come out.
    debut.replaceWithData(octets.getData(), (size_t) debutDonnees + 9 * 6);
    ASSERT_EQ(rendreAvec({debut.getFullPathName(), dossier.getChildFile("d.wav").getFullPathName()}, bilan), "");
    EXPECT_EQ(bilan.echantillons, 9);
    debut.replaceWithData(octets.getData(), 100);
    const auto erreur = rendreAvec({debut.getFullPathName(), dossier.getChildFile("c.wav").getFullPathName()}, bilan);
    EXPECT_TRUE(erreur.contains(quendal::fr("tronqué"))) << erreur;
    EXPECT_FALSE(dossier.getChildFile("c.wav").exists());

    // 64-bit floating point, plain and extensible: read like any WAV.
    for (const bool etendu : {false, true})
    {
        SCOPED_TRACE(etendu);
        const auto f64 = dossier.getChildFile("f64.wav");
        ecrireWav64(f64, stereo, frequence, etendu);
        // Zero amounts make the render a copy, so the output can be compared directly with the
        // signal written as 64-bit.
        ASSERT_EQ(rendreAvec({f64.getFullPathName(), dossier.getChildFile("f.wav").getFullPathName(), "--resonances",
                              "0", "--equilibre", "0"},
                             bilan),
                  "");
        EXPECT_EQ(bilan.echantillons, n);
        const auto relu = lireFichier(dossier.getChildFile("f.wav"));
        ASSERT_EQ(relu.size(), 2u);
        // Checks 45 samples spread over the file, in the right channel: it holds different noise
        // from the left, so misread interleaving or swapped channels would show.
        for (int i = 0; i < n; i += 997)
            EXPECT_NEAR(relu[1][(size_t) i], stereo[1][(size_t) i], 1e-5f);
    }
}

TEST_F(Rendu, formatDeSortieSelonLExtensionEtZoneInversee)
{
    const auto entree = ecrire("e.wav", {signaux::bruitBlanc(20000, 3)}, 48000.0);
    Bilan bilan;
    // .aif and .aiff give AIFF; anything else is refused before any work.
    for (const char* nom : {"s.aif", "s.AIFF"})
    {
        ASSERT_EQ(rendreAvec({entree.getFullPathName(), dossier.getChildFile(nom).getFullPathName()}, bilan), "");
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        // Read back from the file itself, so a WAV merely named .aif would fail here.
        std::unique_ptr<juce::AudioFormatReader> l(formats.createReaderFor(dossier.getChildFile(nom)));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->getFormatName(), "AIFF file");
        EXPECT_EQ(l->lengthInSamples, 20000);
    }
    // An unsupported extension, none at all, and one where .wav is not the last part: only the
    // final extension counts.
    for (const char* nom : {"s.mp3", "s", "s.wav.txt"})
    {
        const auto erreur = rendreAvec({entree.getFullPathName(), dossier.getChildFile(nom).getFullPathName()}, bilan);
        EXPECT_TRUE(erreur.contains(quendal::fr("extension de sortie"))) << erreur;
        EXPECT_FALSE(dossier.getChildFile(nom).exists());
    }

    // An inverted zone is rendered as the plug-in would, with a warning.
    ASSERT_EQ(rendreAvec({entree.getFullPathName(), dossier.getChildFile("z.wav").getFullPathName(), "--bas", "5000",
                          "--haut", "1000"},
                         bilan),
              "");
    // Both limits are quoted in kHz with a decimal comma, 5000 Hz appearing as "5,0 kHz".
    const auto avertis = textes(bilan.avertissements);
    EXPECT_TRUE(avertis.contains(quendal::fr("zone traitée vide ou inversée (début 5,0 kHz, fin 1,0 kHz)"))) << avertis;
    ASSERT_EQ(rendreAvec({entree.getFullPathName(), dossier.getChildFile("z.wav").getFullPathName(), "--bas", "1000",
                          "--haut", "1300"},
                         bilan),
              "");
    // bilan still held the warning about the inverted zone when this render began, so an empty
    // list also shows that rendre does not add to old warnings. A zone only 300 Hz wide is narrow
    // but valid.
    EXPECT_TRUE(bilan.avertissements.empty()) << textes(bilan.avertissements);
}

// The window as it looks at the end of the file, for each take of a batch.
TEST_F(Rendu, imageDeLaFenetreALaFin)
{
    const auto signal = signaux::resonance(signaux::bruitBlanc(3 * 48000, 4), 2500.0, 12.0, 15.0, 48000.0);
    const auto entree = ecrire("prise.wav", {signal}, 48000.0);
    Bilan bilan;
    // The empty first entry stands for no --taille at all, and then the image must be 700 by 480.
    for (const auto& [taille, l, h] : {std::tuple{"", 700, 480}, std::tuple{"1300x900", 1300, 900}})
    {
        // Both passes write to the same file, so the second one has to replace the first image; a
        // leftover would fail the size checks.
        const auto image = dossier.getChildFile("fenetre.png");
        juce::StringArray args{
            entree.getFullPathName(), dossier.getChildFile("s.wav").getFullPathName(), "--bas", "300", "--image",
            image.getFullPathName()};
        if (juce::String(taille).isNotEmpty())
            args.addArray({"--taille", taille});
        ASSERT_EQ(rendreAvec(args, bilan), "");
        const auto lue = juce::ImageFileFormat::loadFrom(image);
        ASSERT_TRUE(lue.isValid());
        EXPECT_EQ(lue.getWidth(), l);
        EXPECT_EQ(lue.getHeight(), h);
        // The display panel is light, the background around it dark.
        EXPECT_GT(lue.getPixelAt(l / 2, 100).getBrightness(), 0.6f);
        // Sampled 8 pixels above the bottom edge, at y = 472 or 892, in the middle column.
        EXPECT_LT(lue.getPixelAt(l / 2, h - 8).getBrightness(), 0.4f);
    }
    // The output name is relative here, so it does not point into the scratch folder. These rows
    // have to be refused before anything is written.
    for (const juce::StringArray& mauvais :
         {juce::StringArray{entree.getFullPathName(), "s.wav", "--image", "f.jpg"},
          juce::StringArray{entree.getFullPathName(), "s.wav", "--image", "f.png", "--taille", "2000x100"}})
    {
        const auto erreur = rendreAvec(mauvais, bilan);
        EXPECT_TRUE(erreur.contains("--image") || erreur.contains("--taille")) << erreur;
    }
}
