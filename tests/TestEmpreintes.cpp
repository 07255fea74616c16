/*
 * Guards against unintended changes of output by hashing what the product makes and comparing each
 * hash with a stored one. The render tests write synthetic voices to a temporary folder, run the
 * renderer as a separate process, then read back its files and hash decoded samples, pixels or
 * JSON text. They are built only when SORVELIN_RENDU is defined, and their fixture skips them
 * where the transform rounds differently. The last test needs no renderer: it sets up a processor
 * directly and hashes its saved state and its link message. Results gather in a Table, compared
 * once at the end so that a single run reports every difference.
 */
#include "aides/Processeur.h"
#include "aides/Signaux.h"
#include "engine/Transformee.h"
#include "quendal/Texte.h"
#include "quendal/parametres/Brancher.h"
#include "quendal/reseau/Message.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cinttypes>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Fingerprints of what the product makes, stored once: renders over a table of
// settings, sample rates, channel counts and block sizes, one Auto render with
// its JSON summary, the plug-in window as the renderer draws it, saved
// states, and the snapshot the link sends for them (the wire's texts). A
// change of any bit here is a change of behaviour. Update a table only on
// purpose and say why in the commit: on a mismatch, the test prints the whole
// table as it now is, ready to paste.
//
// The engine's transforms (FFTW) choose their vector kernels by the
// processor they run on, and kernels of another width round otherwise: the
// render tables hold for the processor family they were recorded on, which
// the fingerprint of one transform identifies. Elsewhere they are skipped,
// saying so; the engine's own tests compare renders with a reference there.

namespace
{
// 64-bit FNV-1a: each byte is xored in, then multiplied, so the order of the bytes counts. Passing
// an earlier result as h continues it: hashing a, then b with that result, equals hashing a and b
// joined. The joins leave no mark, and a size of zero returns h unchanged. Changing the constants
// or the order of the two operations invalidates every stored table.
std::uint64_t fnv(const void* donnees, size_t taille, std::uint64_t h = 0xcbf29ce484222325ull)
{
    const auto* octets = static_cast<const unsigned char*>(donnees);
    for (size_t i = 0; i < taille; ++i)
        h = (h ^ octets[i]) * 0x100000001b3ull;
    return h;
}

// The decoded samples of an audio file, with its rate and channel count,
// whatever the container's header holds.
std::uint64_t empreinteAudio(const juce::File& f)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> l(formats.createReaderFor(f));
    // No stored value is 0, so a missing or unreadable file shows up as an ordinary mismatch under
    // its key.
    if (l == nullptr)
        return 0;
    juce::AudioBuffer<float> b((int) l->numChannels, (int) l->lengthInSamples);
    l->read(&b, 0, b.getNumSamples(), 0, true, true);
    const double frequence = l->sampleRate;
    const int canaux = b.getNumChannels(), longueur = b.getNumSamples();
    // The format goes in before the samples because chained hashes do not mark where a channel
    // ends: two channels of 100 samples and one of 200 can hold the same bytes, and only these
    // counts tell them apart.
    std::uint64_t h = fnv(&frequence, sizeof frequence);
    h = fnv(&canaux, sizeof canaux, h);
    h = fnv(&longueur, sizeof longueur, h);
    // Channel after channel, not interleaved: swapping left and right changes the result.
    for (int c = 0; c < canaux; ++c)
        h = fnv(b.getReadPointer(c), sizeof(float) * (size_t) longueur, h);
    return h;
}

// The pixels of a picture, whatever the encoder's choices.
std::uint64_t empreintePixels(const juce::File& f)
{
    // One pixel format for all pictures: the same picture stored with or without an alpha channel
    // would otherwise be laid out differently in memory and hash differently.
    auto image = juce::ImageFileFormat::loadFrom(f).convertedToFormat(juce::Image::ARGB);
    if (!image.isValid())
        return 0;
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    std::uint64_t h = fnv(&pixels.width, sizeof pixels.width);
    h = fnv(&pixels.height, sizeof pixels.height, h);
    // Row by row, because a row in memory may be longer than its pixels: the bytes between two
    // rows belong to no pixel and must stay out of the hash.
    for (int y = 0; y < pixels.height; ++y)
        h = fnv(pixels.getLinePointer(y), (size_t) pixels.width * (size_t) pixels.pixelStride, h);
    return h;
}

// One forward and one inverse transform of the engine's size on fixed noise:
// equal on every processor whose kernels round as the recording machine's.
std::uint64_t empreinteTransformee()
{
    sorvelin::Transformee t(11);
    auto x = signaux::bruitBlanc(t.taille(), 5);
    // A real transform of N samples gives N/2 + 1 complex values, which take N + 2 floats.
    std::vector<float> spectre((size_t) t.taille() + 2);
    t.directe(x.data(), spectre.data());
    std::uint64_t h = fnv(spectre.data(), sizeof(float) * spectre.size());
    t.inverse(spectre.data(), x.data());
    // The inverse has overwritten x, so the result covers the spectrum and the samples made from
    // it: a rounding difference in either direction shows.
    return fnv(x.data(), sizeof(float) * x.size(), h);
}

// The processor family the render tables were recorded on.
constexpr std::uint64_t transformeeEnregistree = 0x4bc4f7f12a596c13ull;

// Writes the value as the tables spell it, so that a printed row compiles as it is. The 16 digits
// keep leading zeros: 0x061e1f315afdd356ull does not lose its first one.
std::string hex(std::uint64_t h)
{
    char texte[32];
    std::snprintf(texte, sizeof texte, "0x%016" PRIx64 "ull", h);
    return texte;
}

// What each stored table must say, and what it says now.
struct Table
{
    // Ordered maps, so the printed table is sorted as text and compares easily with the stored
    // one: block sizes come out as 1, 4096, 511, 512.
    std::map<std::string, std::uint64_t> attendu, obtenu;

    // Compares both ways and keeps going after a mismatch: the expectations are not fatal, so each
    // wrong key is named before the whole table is printed.
    void verifier(const char* nom) const
    {
        // The loop below visits only the keys obtained. A stored key that is no longer produced is
        // noticed by this count alone.
        bool egal = attendu.size() == obtenu.size();
        for (const auto& [cle, h] : obtenu)
        {
            const auto it = attendu.find(cle);
            const bool ok = it != attendu.end() && it->second == h;
            EXPECT_TRUE(ok) << nom << " : " << cle << " vaut " << hex(h);
            egal = egal && ok;
        }
        if (egal)
            return;
        std::string table;
        for (const auto& [cle, h] : obtenu)
            table += "        {\"" + cle + "\", " + hex(h) + "},\n";
        ADD_FAILURE() << nom << " tel qu'il est maintenant :\n" << table;
    }
};

#ifdef SORVELIN_RENDU

// Gives 66150 samples at 44100 Hz, 72000 at 48000 Hz and 144000 at 96000 Hz.
constexpr double secondes = 1.5;
const double frequences[] = {44100.0, 48000.0, 96000.0};
// The table holds the same fingerprint for all four sizes of a given input and setting: the render
// must not depend on how the audio is cut into blocks.
const int blocs[] = {1, 511, 512, 4096};

// Rows of settings, as typed on the command line.
const std::map<std::string, juce::StringArray> reglagesRendus{
    {"defauts", {}},
    {"instrument",
     {"--resonances", "90", "--equilibre", "20", "--brillance", "40", "--mode", "Instrument", "--profondeur", "180",
      "--bas", "150", "--haut", "9000"}},
    {"retrait",
     {"--retrait", "oui", "--resonances", "100", "--brillance", "-60", "--profondeur", "300", "--bas", "5000", "--haut",
      "1000"}},
};

struct Execution
{
    // Stays at -1 when the process could not start, so the tests' check for 0 fails instead of
    // going on to read files that were not made.
    int code = -1;
    juce::String sortie;
};

Execution lancer(const juce::StringArray& args)
{
    // Passed as a list rather than one command line: an argument holding a space, such as "Lead
    // Vox", stays a single argument.
    juce::StringArray commande{SORVELIN_RENDU};
    commande.addArray(args);
    juce::ChildProcess p;
    Execution e;
    if (!p.start(commande, juce::ChildProcess::wantStdOut))
        return e;
    // The output is read before waiting: a child that fills its pipe blocks until someone reads
    // it, and would not finish if the wait came first.
    e.sortie = p.readAllProcessOutput();
    p.waitForProcessToFinish(600000);
    e.code = (int) p.getExitCode();
    return e;
}

class Empreintes : public testing::Test
{
  protected:
    // Only picks an unused name, which SetUp turns into a folder. Its destructor cannot remove a
    // folder that still has files in it, so TearDown empties it before.
    juce::TemporaryFile dossierTemporaire;
    juce::File dossier;

    void SetUp() override
    {
        // A skip here prevents the test body from running. When the tables are recorded again on
        // another processor family, transformeeEnregistree has to be updated with them, or the
        // tests are skipped on that very machine.
        if (empreinteTransformee() != transformeeEnregistree)
            GTEST_SKIP() << "transformées arrondies autrement sur ce processeur (" << hex(empreinteTransformee())
                         << ") : empreintes de rendu enregistrées ailleurs";
        dossier = dossierTemporaire.getFile();
        ASSERT_TRUE(dossier.createDirectory());
    }
    void TearDown() override
    {
        // TearDown also runs after a skip, when the folder was never chosen: an empty path must
        // not reach the recursive deletion.
        if (dossier != juce::File())
            dossier.deleteRecursively();
    }

    // A sung voice with a resonance at 2.5 kHz, 32-bit float, the second
    // channel another take.
    juce::File voix(const juce::String& nom, double frequence, int canaux, double duree)
    {
        // The second channel differs by its seed, 2 instead of 1, so a stereo file's first channel
        // holds the same signal as the mono file of that rate and length.
        const int n = (int) (duree * frequence);
        signaux::Canaux c;
        for (int ch = 0; ch < canaux; ++ch)
            c.push_back(
                signaux::resonance(signaux::voixSynthetique(n, frequence, 200.0, 1 + ch), 2500.0, 9.0, 8.0, frequence));
        const auto f = dossier.getChildFile(nom);
        auto flux = f.createOutputStream();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w(
            wav.createWriterFor(flux.get(), frequence, (unsigned) canaux, 32, {}, 0));
        // The writer now owns the stream and deletes it: keeping it in flux as well would delete
        // it twice.
        flux.release();
        std::vector<const float*> p;
        for (const auto& v : c)
            p.push_back(v.data());
        // The writer completes the WAV header when it is destroyed, which happens on return: the
        // file is whole by the time the caller passes its path to the renderer.
        w->writeFromFloatArrays(p.data(), canaux, n);
        return f;
    }
};
} // namespace

// Six inputs, three settings and four block sizes make 72 fingerprints from 12 runs of the
// renderer, each run taking all six inputs. A key reads setting/file/block, as in
// "retrait/48000-2.wav/511".
TEST_F(Empreintes, rendusParReglagesFrequencesCanauxEtBlocs)
{
    juce::StringArray entrees;
    for (const double f : frequences)
        for (const int canaux : {1, 2})
            entrees.add(voix(juce::String((int) f) + "-" + juce::String(canaux) + ".wav", f, canaux, secondes)
                            .getFullPathName());

    Table t;
    t.attendu = {
        {"defauts/44100-1.wav/1", 0xd66f7ca8b83a4c4cull},      {"defauts/44100-1.wav/4096", 0xd66f7ca8b83a4c4cull},
        {"defauts/44100-1.wav/511", 0xd66f7ca8b83a4c4cull},    {"defauts/44100-1.wav/512", 0xd66f7ca8b83a4c4cull},
        {"defauts/44100-2.wav/1", 0xd4ab9d26a502dc78ull},      {"defauts/44100-2.wav/4096", 0xd4ab9d26a502dc78ull},
        {"defauts/44100-2.wav/511", 0xd4ab9d26a502dc78ull},    {"defauts/44100-2.wav/512", 0xd4ab9d26a502dc78ull},
        {"defauts/48000-1.wav/1", 0x586cab019693b2e0ull},      {"defauts/48000-1.wav/4096", 0x586cab019693b2e0ull},
        {"defauts/48000-1.wav/511", 0x586cab019693b2e0ull},    {"defauts/48000-1.wav/512", 0x586cab019693b2e0ull},
        {"defauts/48000-2.wav/1", 0x850388920cd2496dull},      {"defauts/48000-2.wav/4096", 0x850388920cd2496dull},
        {"defauts/48000-2.wav/511", 0x850388920cd2496dull},    {"defauts/48000-2.wav/512", 0x850388920cd2496dull},
        {"defauts/96000-1.wav/1", 0x725e0c5143569840ull},      {"defauts/96000-1.wav/4096", 0x725e0c5143569840ull},
        {"defauts/96000-1.wav/511", 0x725e0c5143569840ull},    {"defauts/96000-1.wav/512", 0x725e0c5143569840ull},
        {"defauts/96000-2.wav/1", 0x503840ea786bf798ull},      {"defauts/96000-2.wav/4096", 0x503840ea786bf798ull},
        {"defauts/96000-2.wav/511", 0x503840ea786bf798ull},    {"defauts/96000-2.wav/512", 0x503840ea786bf798ull},
        {"instrument/44100-1.wav/1", 0x061e1f315afdd356ull},   {"instrument/44100-1.wav/4096", 0x061e1f315afdd356ull},
        {"instrument/44100-1.wav/511", 0x061e1f315afdd356ull}, {"instrument/44100-1.wav/512", 0x061e1f315afdd356ull},
        {"instrument/44100-2.wav/1", 0xccba3fe5a184bc75ull},   {"instrument/44100-2.wav/4096", 0xccba3fe5a184bc75ull},
        {"instrument/44100-2.wav/511", 0xccba3fe5a184bc75ull}, {"instrument/44100-2.wav/512", 0xccba3fe5a184bc75ull},
        {"instrument/48000-1.wav/1", 0x6f83b1a355e64a6bull},   {"instrument/48000-1.wav/4096", 0x6f83b1a355e64a6bull},
        {"instrument/48000-1.wav/511", 0x6f83b1a355e64a6bull}, {"instrument/48000-1.wav/512", 0x6f83b1a355e64a6bull},
        {"instrument/48000-2.wav/1", 0x59e282d9966724e5ull},   {"instrument/48000-2.wav/4096", 0x59e282d9966724e5ull},
        {"instrument/48000-2.wav/511", 0x59e282d9966724e5ull}, {"instrument/48000-2.wav/512", 0x59e282d9966724e5ull},
        {"instrument/96000-1.wav/1", 0x99d85480523f98c2ull},   {"instrument/96000-1.wav/4096", 0x99d85480523f98c2ull},
        {"instrument/96000-1.wav/511", 0x99d85480523f98c2ull}, {"instrument/96000-1.wav/512", 0x99d85480523f98c2ull},
        {"instrument/96000-2.wav/1", 0xedfe671da13319e9ull},   {"instrument/96000-2.wav/4096", 0xedfe671da13319e9ull},
        {"instrument/96000-2.wav/511", 0xedfe671da13319e9ull}, {"instrument/96000-2.wav/512", 0xedfe671da13319e9ull},
        {"retrait/44100-1.wav/1", 0xc8952eedf3f64ef8ull},      {"retrait/44100-1.wav/4096", 0xc8952eedf3f64ef8ull},
        {"retrait/44100-1.wav/511", 0xc8952eedf3f64ef8ull},    {"retrait/44100-1.wav/512", 0xc8952eedf3f64ef8ull},
        {"retrait/44100-2.wav/1", 0x698cf942ac4da81cull},      {"retrait/44100-2.wav/4096", 0x698cf942ac4da81cull},
        {"retrait/44100-2.wav/511", 0x698cf942ac4da81cull},    {"retrait/44100-2.wav/512", 0x698cf942ac4da81cull},
        {"retrait/48000-1.wav/1", 0xccbe43353cffae3cull},      {"retrait/48000-1.wav/4096", 0xccbe43353cffae3cull},
        {"retrait/48000-1.wav/511", 0xccbe43353cffae3cull},    {"retrait/48000-1.wav/512", 0xccbe43353cffae3cull},
        {"retrait/48000-2.wav/1", 0x3cf19a94b4a8d4aaull},      {"retrait/48000-2.wav/4096", 0x3cf19a94b4a8d4aaull},
        {"retrait/48000-2.wav/511", 0x3cf19a94b4a8d4aaull},    {"retrait/48000-2.wav/512", 0x3cf19a94b4a8d4aaull},
        {"retrait/96000-1.wav/1", 0x6576801e823d932cull},      {"retrait/96000-1.wav/4096", 0x6576801e823d932cull},
        {"retrait/96000-1.wav/511", 0x6576801e823d932cull},    {"retrait/96000-1.wav/512", 0x6576801e823d932cull},
        {"retrait/96000-2.wav/1", 0xde1baa5e99466a3full},      {"retrait/96000-2.wav/4096", 0xde1baa5e99466a3full},
        {"retrait/96000-2.wav/511", 0xde1baa5e99466a3full},    {"retrait/96000-2.wav/512", 0xde1baa5e99466a3full},
    };
    for (const auto& [nom, reglages] : reglagesRendus)
        for (const int bloc : blocs)
        {
            // One folder for each run, such as "defauts-511": the outputs keep their input's file
            // name, so runs sharing a folder would overwrite each other.
            const auto sorties = dossier.getChildFile(juce::String(nom) + "-" + juce::String(bloc));
            juce::StringArray args = entrees;
            args.addArray({"--dossier-sortie", sorties.getFullPathName(), "--bloc", juce::String(bloc)});
            args.addArray(reglages);
            const auto e = lancer(args);
            // A failed run ends the test before verifier, which would otherwise print an
            // incomplete table that looks ready to paste.
            ASSERT_EQ(e.code, 0) << e.sortie;
            for (const auto& entree : entrees)
            {
                const auto fichier = juce::File(entree).getFileName();
                t.obtenu[nom + "/" + fichier.toStdString() + "/" + std::to_string(bloc)] =
                    empreinteAudio(sorties.getChildFile(fichier));
            }
        }
    t.verifier("rendus");
}

TEST_F(Empreintes, autoEtFenetre)
{
    const auto entree = voix("lead.wav", 48000.0, 2, 7.0);
    Table t;
    t.attendu = {
        {"auto/fenetre", 0x0d04f02e65e17049ull},    {"auto/json", 0xde998b3d02caadc4ull},
        {"auto/sortie", 0x69f5f8b5aa4ead6cull},     {"fenetre/1300x900", 0xd05e5dd5d7bbb19dull},
        {"fenetre/560x400", 0x7770ab6e95d905a7ull}, {"fenetre/700x480", 0x8e2f029d01591532ull},
    };

    const auto sortie = dossier.getChildFile("lead-corrigee.wav");
    const auto e = lancer({entree.getFullPathName(), sortie.getFullPathName(), "--auto", "--nom-piste", "Lead Vox",
                           "--json", "--image", dossier.getChildFile("auto.png").getFullPathName()});
    ASSERT_EQ(e.code, 0) << e.sortie;
    // The JSON summary is the last line printed. Trimming first keeps a final line break from
    // leaving an empty line in its place.
    const auto lignes = juce::StringArray::fromLines(e.sortie.trim());
    const auto json = juce::JSON::parse(lignes[lignes.size() - 1]);
    const auto& objetAuto = json["rendus"][0]["auto"];
    // Only the first render's "auto" object is hashed, written again on one line: the spacing of
    // the printed text and whatever surrounds that object do not count.
    const auto texteAuto = juce::JSON::toString(objetAuto, true);
    // Without this, a missing object would be hashed like any other value and show as a mere
    // mismatch, without the renderer's output to explain it.
    ASSERT_TRUE(objetAuto.isObject()) << e.sortie;
    t.obtenu["auto/sortie"] = empreinteAudio(sortie);
    t.obtenu["auto/json"] = fnv(texteAuto.toRawUTF8(), texteAuto.getNumBytesAsUTF8());
    t.obtenu["auto/fenetre"] = empreintePixels(dossier.getChildFile("auto.png"));

    for (const char* taille : {"560x400", "700x480", "1300x900"})
    {
        const auto image = dossier.getChildFile(juce::String("fenetre-") + taille + ".png");
        // The three runs write their audio to the same f.wav, since only the picture is
        // fingerprinted here.
        juce::StringArray args{entree.getFullPathName(),
                               dossier.getChildFile("f.wav").getFullPathName(),
                               "--image",
                               image.getFullPathName(),
                               "--taille",
                               taille};
        // The row is shared with the render test: editing it affects these three pictures as well
        // as the 24 "instrument" renders.
        args.addArray(reglagesRendus.at("instrument"));
        // Two curves, mid and side: the second lighter, the deeper one named.
        args.addArray({"--stereo", quendal::fr("Milieu / côtés")});
        const auto rendu = lancer(args);
        ASSERT_EQ(rendu.code, 0) << rendu.sortie;
        t.obtenu[std::string("fenetre/") + taille] = empreintePixels(image);
    }
    t.verifier("auto et fenêtre");
}

#endif

// Saved states after a table of settings and memory actions, and the link's
// snapshot of the same settings as it travels.
TEST(EmpreintesEtats, etatsSauvegardesEtTextesDuLien)
{
    struct Cas
    {
        const char* nom;
        std::vector<std::pair<const char*, float>> valeurs;
        std::vector<int> actions; // 0, 1: choose A or B; 2: copy to the other memory
    };
    const Cas cas[] = {
        {"defauts", {}, {}},
        {"reglages",
         {{"resonances", 83.0f},
          {"equilibre", 12.0f},
          {"brillance", -37.0f},
          {"retrait", 1.0f},
          {"mode", 1.0f},
          {"profondeur", 240.0f},
          {"bas", 333.0f},
          {"haut", 12340.0f},
          {"stereo", 1.0f}},
         {}},
        {"memoireB", {{"resonances", 20.0f}, {"bas", 999.6f}}, {1}},
        {"allerRetour", {{"profondeur", 55.0f}, {"haut", 4321.0f}}, {1, 0, 2}},
    };

    // Two tables under the same keys, so a change in the saved state's format is told apart from a
    // change in the link's text.
    Table t, fil;
    fil.attendu = {
        {"allerRetour", 0x737c118ce6f760c0ull},
        {"defauts", 0x70416b2b77f19377ull},
        {"memoireB", 0x3f8cd8ec27e08b44ull},
        {"reglages", 0x0f535d04e38fb0b4ull},
    };
    t.attendu = {
        {"allerRetour", 0xe7b3321e2d444c60ull},
        {"defauts", 0xd21189bdecf07d87ull},
        {"memoireB", 0xc8142ee4043fcee2ull},
        {"reglages", 0xc3f506dc74566578ull},
    };
    for (const auto& c : cas)
    {
        // A new processor for each case: no setting or memory carries over from the one before.
        auto p = aides::processeurPret(48000.0, 2);
        for (const auto& [id, v] : c.valeurs)
            aides::regler(*p, id, v);
        for (const int a : c.actions)
        {
            if (a == 2)
                p->copierAB();
            else
                p->choisirAB(a);
            // A distinct value after each action, 30, 40 or 50, keeps the memories from being
            // alike. In "allerRetour" it goes to 40 after choosing B, to 30 after returning to A,
            // then to 50 after the copy, which was therefore made while it stood at 30.
            aides::regler(*p, "equilibre", 30.0f + 10.0f * (float) a);
        }
        juce::MemoryBlock etat;
        p->getStateInformation(etat);
        t.obtenu[c.nom] = fnv(etat.getData(), etat.getSize());
        // The same encoding as the one Membre sends when values change: the hash covers the whole
        // message, its "type" included, so renaming or reordering properties in versObjet shows
        // here too.
        const auto message =
            quendal::reseau::encoder(quendal::reseau::Parametres{quendal::parametres::releve(p->parametres)});
        fil.obtenu[c.nom] = fnv(message.getData(), message.getSize());
    }
    // Failures in verifier do not stop the test, so the second table is checked and printed even
    // when the first one differs.
    t.verifier("états");
    fil.verifier("textes du lien");
}
