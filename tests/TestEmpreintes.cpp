/*
 * Runs the product on generated voices and fixed settings, reduces each result to a 64-bit hash,
 * and compares the hashes with stored ones. Every test fills a Table with the expected rows, adds
 * what it obtains under the same text keys, and ends with verifier, which reports the differences.
 * The rendering tests launch the command-line program as a child process and read its files back
 * from a temporary folder; their fixture first checks the transform fingerprint and skips them
 * when it differs. The saved-state test drives the processor directly, outside that fixture, so it
 * runs on any processor family.
 */
#include "aides/Processeur.h"
#include "aides/Signaux.h"
#include "engine/Transformee.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cinttypes>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Fingerprints of what the product makes, stored once: renders over a table of
// settings, sample rates, channel counts and block sizes, one Auto render with
// its JSON summary, the plug-in window as the renderer draws it, and saved
// states. A change of any bit here is a change of behaviour. Update a table
// only on purpose and say why in the commit: on a mismatch, the test prints
// the whole table as it now is, ready to paste.
//
// The engine's transforms (FFTW) choose their vector kernels by the
// processor they run on, and kernels of another width round otherwise: the
// render tables hold for the processor family they were recorded on, which
// the fingerprint of one transform identifies. Elsewhere they are skipped,
// saying so; the engine's own tests compare renders with a reference there.

namespace
{
// FNV-1a: each byte is XORed in before the multiplication, which wraps modulo 2^64. Passing an
// earlier result as h continues that hash, so hashing A and then B equals hashing their bytes
// joined together. With taille at 0, h comes back unchanged.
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
    // An absent or unreadable file gives 0, which matches no stored row, so the table comparison
    // fails instead of the test crashing.
    if (l == nullptr)
        return 0;
    juce::AudioBuffer<float> b((int) l->numChannels, (int) l->lengthInSamples);
    l->read(&b, 0, b.getNumSamples(), 0, true, true);
    const double frequence = l->sampleRate;
    const int canaux = b.getNumChannels(), longueur = b.getNumSamples();
    // The layout goes in before the samples: one channel of 2n samples and two channels of n could
    // otherwise hold the same bytes and hash alike.
    std::uint64_t h = fnv(&frequence, sizeof frequence);
    h = fnv(&canaux, sizeof canaux, h);
    h = fnv(&longueur, sizeof longueur, h);
    for (int c = 0; c < canaux; ++c)
        h = fnv(b.getReadPointer(c), sizeof(float) * (size_t) longueur, h);
    return h;
}

// The pixels of a picture, whatever the encoder's choices.
std::uint64_t empreintePixels(const juce::File& f)
{
    // One pixel format for all pictures, so the bytes hashed below don't depend on whether the
    // file was stored with an alpha channel.
    auto image = juce::ImageFileFormat::loadFrom(f).convertedToFormat(juce::Image::ARGB);
    if (!image.isValid())
        return 0;
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    std::uint64_t h = fnv(&pixels.width, sizeof pixels.width);
    h = fnv(&pixels.height, sizeof pixels.height, h);
    // Rows are hashed one at a time and only over width times pixelStride bytes: a bitmap's lines
    // may be padded, and the padding has no defined content. At 560 pixels of 4 bytes, that is
    // 2240 bytes a row.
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
    // The two extra floats make room for n / 2 + 1 complex bins, the spectrum of n real samples.
    std::vector<float> spectre((size_t) t.taille() + 2);
    t.directe(x.data(), spectre.data());
    // The spectrum is hashed before the inverse is given the same buffer, so this part depends on
    // the forward transform alone. The return value then chains the inverse's output onto it, and
    // a rounding difference in either direction changes the result.
    std::uint64_t h = fnv(spectre.data(), sizeof(float) * spectre.size());
    t.inverse(spectre.data(), x.data());
    return fnv(x.data(), sizeof(float) * x.size(), h);
}

// The processor family the render tables were recorded on.
constexpr std::uint64_t transformeeEnregistree = 0xac14a8dfcf1cf7deull;

std::string hex(std::uint64_t h)
{
    // The text takes 21 characters and its final zero: "0x", sixteen digits padded with zeros, and
    // "ull", which makes it a literal that can be pasted into a table.
    char texte[32];
    std::snprintf(texte, sizeof texte, "0x%016" PRIx64 "ull", h);
    return texte;
}

// What each stored table must say, and what it says now.
struct Table
{
    // Both maps sort their keys as text, so a printed table has a stable order, in which
    // ".../4096" comes before ".../511".
    std::map<std::string, std::uint64_t> attendu, obtenu;

    void verifier(const char* nom) const
    {
        // The loop below visits obtained rows only. Comparing the sizes catches a stored row that
        // no longer has a counterpart: with 4 stored and 3 obtained, all equal, no row fails but
        // the table is still reported.
        bool egal = attendu.size() == obtenu.size();
        for (const auto& [cle, h] : obtenu)
        {
            const auto it = attendu.find(cle);
            const bool ok = it != attendu.end() && it->second == h;
            // EXPECT rather than ASSERT, so that one run names every row that differs and still
            // reaches the full table below.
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

constexpr double secondes = 1.5;
const double frequences[] = {44100.0, 48000.0, 96000.0};
// The smallest block, a power of two with its odd neighbour, and a large one. The stored hashes
// are identical across the four sizes for a given file and setting: the block size must not change
// a single sample.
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
    // Stays at -1 when the process cannot be started, so the callers' check for 0 fails in that
    // case too.
    int code = -1;
    juce::String sortie;
};

Execution lancer(const juce::StringArray& args)
{
    juce::StringArray commande{SORVELIN_RENDU};
    commande.addArray(args);
    juce::ChildProcess p;
    Execution e;
    // Only standard output is captured: messages on standard error can't mix with the text from
    // which the JSON summary is taken.
    if (!p.start(commande, juce::ChildProcess::wantStdOut))
        return e;
    // Reading comes before waiting, and lasts until the output ends. A child whose output filled
    // the pipe would block on its write if nobody read it, and the wait would then run to its
    // limit of ten minutes.
    e.sortie = p.readAllProcessOutput();
    p.waitForProcessToFinish(600000);
    e.code = (int) p.getExitCode();
    return e;
}

class Empreintes : public testing::Test
{
  protected:
    // Supplies a unique path, which SetUp turns into a folder rather than a file.
    juce::TemporaryFile dossierTemporaire;
    juce::File dossier;

    void SetUp() override
    {
        // Checked before anything is created. A skip here also keeps the test body from running,
        // but TearDown is still called.
        if (empreinteTransformee() != transformeeEnregistree)
            GTEST_SKIP() << "transformées arrondies autrement sur ce processeur (" << hex(empreinteTransformee())
                         << ") : empreintes de rendu enregistrées ailleurs";
        dossier = dossierTemporaire.getFile();
        ASSERT_TRUE(dossier.createDirectory());
    }
    void TearDown() override
    {
        // dossier is still empty when SetUp skipped the test; there is then nothing to delete.
        if (dossier != juce::File())
            dossier.deleteRecursively();
    }

    // A sung voice with a resonance at 2.5 kHz, 32-bit float, the second
    // channel another take.
    juce::File voix(const juce::String& nom, double frequence, int canaux, double duree)
    {
        // The length in samples is truncated: 1.5 s at 44100 Hz gives 66150, and at 96000 Hz
        // 144000.
        const int n = (int) (duree * frequence);
        signaux::Canaux c;
        // The take number is 1 + ch, so the voices are the same on every run, and a mono file
        // holds the same take as the first channel of its stereo version.
        for (int ch = 0; ch < canaux; ++ch)
            c.push_back(
                signaux::resonance(signaux::voixSynthetique(n, frequence, 200.0, 1 + ch), 2500.0, 9.0, 8.0, frequence));
        const auto f = dossier.getChildFile(nom);
        auto flux = f.createOutputStream();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w(
            wav.createWriterFor(flux.get(), frequence, (unsigned) canaux, 32, {}, 0));
        // The writer now owns the stream and deletes it; keeping it in flux as well would delete
        // it twice.
        flux.release();
        std::vector<const float*> p;
        for (const auto& v : c)
            p.push_back(v.data());
        // The writer is destroyed when the function returns, which completes the WAV header and
        // closes the file before the program is launched on it.
        w->writeFromFloatArrays(p.data(), canaux, n);
        return f;
    }
};
} // namespace

// Renders all six input files in each launch, one launch per pair of setting and block size: 3
// settings by 4 block sizes make 12 launches and 72 rows.
TEST_F(Empreintes, rendusParReglagesFrequencesCanauxEtBlocs)
{
    juce::StringArray entrees;
    for (const double f : frequences)
        for (const int canaux : {1, 2})
            entrees.add(voix(juce::String((int) f) + "-" + juce::String(canaux) + ".wav", f, canaux, secondes)
                            .getFullPathName());

    Table t;
    // Keys read setting/file/block and must match those built in the loop below, where the file
    // name carries the rate and the channel count.
    t.attendu = {
        {"defauts/44100-1.wav/1", 0xcbd72caeea901aeeull},      {"defauts/44100-1.wav/4096", 0xcbd72caeea901aeeull},
        {"defauts/44100-1.wav/511", 0xcbd72caeea901aeeull},    {"defauts/44100-1.wav/512", 0xcbd72caeea901aeeull},
        {"defauts/44100-2.wav/1", 0xe80835a38a3b35d6ull},      {"defauts/44100-2.wav/4096", 0xe80835a38a3b35d6ull},
        {"defauts/44100-2.wav/511", 0xe80835a38a3b35d6ull},    {"defauts/44100-2.wav/512", 0xe80835a38a3b35d6ull},
        {"defauts/48000-1.wav/1", 0xd10db32ba409d0daull},      {"defauts/48000-1.wav/4096", 0xd10db32ba409d0daull},
        {"defauts/48000-1.wav/511", 0xd10db32ba409d0daull},    {"defauts/48000-1.wav/512", 0xd10db32ba409d0daull},
        {"defauts/48000-2.wav/1", 0xefef20dbf63bdcacull},      {"defauts/48000-2.wav/4096", 0xefef20dbf63bdcacull},
        {"defauts/48000-2.wav/511", 0xefef20dbf63bdcacull},    {"defauts/48000-2.wav/512", 0xefef20dbf63bdcacull},
        {"defauts/96000-1.wav/1", 0x8cf5128f5cd6c084ull},      {"defauts/96000-1.wav/4096", 0x8cf5128f5cd6c084ull},
        {"defauts/96000-1.wav/511", 0x8cf5128f5cd6c084ull},    {"defauts/96000-1.wav/512", 0x8cf5128f5cd6c084ull},
        {"defauts/96000-2.wav/1", 0x87fed73a560f4a22ull},      {"defauts/96000-2.wav/4096", 0x87fed73a560f4a22ull},
        {"defauts/96000-2.wav/511", 0x87fed73a560f4a22ull},    {"defauts/96000-2.wav/512", 0x87fed73a560f4a22ull},
        {"instrument/44100-1.wav/1", 0x537ff5de0609da98ull},   {"instrument/44100-1.wav/4096", 0x537ff5de0609da98ull},
        {"instrument/44100-1.wav/511", 0x537ff5de0609da98ull}, {"instrument/44100-1.wav/512", 0x537ff5de0609da98ull},
        {"instrument/44100-2.wav/1", 0xf2b9ad581e6d5866ull},   {"instrument/44100-2.wav/4096", 0xf2b9ad581e6d5866ull},
        {"instrument/44100-2.wav/511", 0xf2b9ad581e6d5866ull}, {"instrument/44100-2.wav/512", 0xf2b9ad581e6d5866ull},
        {"instrument/48000-1.wav/1", 0xd655c7f669ea4072ull},   {"instrument/48000-1.wav/4096", 0xd655c7f669ea4072ull},
        {"instrument/48000-1.wav/511", 0xd655c7f669ea4072ull}, {"instrument/48000-1.wav/512", 0xd655c7f669ea4072ull},
        {"instrument/48000-2.wav/1", 0x117b7c3a1dd3615cull},   {"instrument/48000-2.wav/4096", 0x117b7c3a1dd3615cull},
        {"instrument/48000-2.wav/511", 0x117b7c3a1dd3615cull}, {"instrument/48000-2.wav/512", 0x117b7c3a1dd3615cull},
        {"instrument/96000-1.wav/1", 0x2a1cb780f43d191aull},   {"instrument/96000-1.wav/4096", 0x2a1cb780f43d191aull},
        {"instrument/96000-1.wav/511", 0x2a1cb780f43d191aull}, {"instrument/96000-1.wav/512", 0x2a1cb780f43d191aull},
        {"instrument/96000-2.wav/1", 0x253d6cbab58ab3a0ull},   {"instrument/96000-2.wav/4096", 0x253d6cbab58ab3a0ull},
        {"instrument/96000-2.wav/511", 0x253d6cbab58ab3a0ull}, {"instrument/96000-2.wav/512", 0x253d6cbab58ab3a0ull},
        {"retrait/44100-1.wav/1", 0x2c1e40fcd9f245edull},      {"retrait/44100-1.wav/4096", 0x2c1e40fcd9f245edull},
        {"retrait/44100-1.wav/511", 0x2c1e40fcd9f245edull},    {"retrait/44100-1.wav/512", 0x2c1e40fcd9f245edull},
        {"retrait/44100-2.wav/1", 0x3567b41d07976223ull},      {"retrait/44100-2.wav/4096", 0x3567b41d07976223ull},
        {"retrait/44100-2.wav/511", 0x3567b41d07976223ull},    {"retrait/44100-2.wav/512", 0x3567b41d07976223ull},
        {"retrait/48000-1.wav/1", 0x7a17d5aed8cc247cull},      {"retrait/48000-1.wav/4096", 0x7a17d5aed8cc247cull},
        {"retrait/48000-1.wav/511", 0x7a17d5aed8cc247cull},    {"retrait/48000-1.wav/512", 0x7a17d5aed8cc247cull},
        {"retrait/48000-2.wav/1", 0x19e3dcd92dbec285ull},      {"retrait/48000-2.wav/4096", 0x19e3dcd92dbec285ull},
        {"retrait/48000-2.wav/511", 0x19e3dcd92dbec285ull},    {"retrait/48000-2.wav/512", 0x19e3dcd92dbec285ull},
        {"retrait/96000-1.wav/1", 0x2635e287e35944c6ull},      {"retrait/96000-1.wav/4096", 0x2635e287e35944c6ull},
        {"retrait/96000-1.wav/511", 0x2635e287e35944c6ull},    {"retrait/96000-1.wav/512", 0x2635e287e35944c6ull},
        {"retrait/96000-2.wav/1", 0xe115c048c8cb6513ull},      {"retrait/96000-2.wav/4096", 0xe115c048c8cb6513ull},
        {"retrait/96000-2.wav/511", 0xe115c048c8cb6513ull},    {"retrait/96000-2.wav/512", 0xe115c048c8cb6513ull},
    };
    // The "retrait" row asks for a --bas of 5000 above a --haut of 1000, so crossed bounds are
    // part of what the hashes pin down.
    for (const auto& [nom, reglages] : reglagesRendus)
        for (const int bloc : blocs)
        {
            // A separate folder for each launch, such as "retrait-511": outputs keep their input's
            // name, and a shared folder would let one launch overwrite or stand in for another.
            const auto sorties = dossier.getChildFile(juce::String(nom) + "-" + juce::String(bloc));
            juce::StringArray args = entrees;
            args.addArray({"--dossier-sortie", sorties.getFullPathName(), "--bloc", juce::String(bloc)});
            args.addArray(reglages);
            const auto e = lancer(args);
            // Stops the whole test at the first failed launch, before verifier could print an
            // incomplete table as one to paste.
            ASSERT_EQ(e.code, 0) << e.sortie;
            for (const auto& entree : entrees)
            {
                const auto fichier = juce::File(entree).getFileName();
                // For example "instrument/48000-2.wav/511". A missing output is recorded as 0 and
                // shows up as a mismatch.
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
        {"auto/fenetre", 0x1ac5ba6e8485b153ull},    {"auto/json", 0x6f5444aac6e8fbe4ull},
        {"auto/sortie", 0x82505e781ed21d4cull},     {"fenetre/1300x900", 0xd430538017863755ull},
        {"fenetre/560x400", 0x0a801eb16f5e92bfull}, {"fenetre/700x480", 0xa2284d1a34fe724bull},
    };

    const auto sortie = dossier.getChildFile("lead-corrigee.wav");
    // A single launch produces the three "auto" results: the corrected audio, the JSON on standard
    // output and the window picture.
    const auto e = lancer({entree.getFullPathName(), sortie.getFullPathName(), "--auto", "--nom-piste", "Lead Vox",
                           "--json", "--image", dossier.getChildFile("auto.png").getFullPathName()});
    ASSERT_EQ(e.code, 0) << e.sortie;
    // The summary is expected on the last line, whatever is printed before it. Trimming first
    // matters: a final newline must not leave an empty last line.
    const auto lignes = juce::StringArray::fromLines(e.sortie.trim());
    const auto json = juce::JSON::parse(lignes[lignes.size() - 1]);
    // Only the "auto" property is hashed, written out again on one line, so the program's own
    // spacing and the other properties of the summary don't count.
    const auto texteAuto = juce::JSON::toString(json["auto"], true);
    ASSERT_TRUE(json["auto"].isObject()) << e.sortie;
    t.obtenu["auto/sortie"] = empreinteAudio(sortie);
    t.obtenu["auto/json"] = fnv(texteAuto.toRawUTF8(), texteAuto.getNumBytesAsUTF8());
    t.obtenu["auto/fenetre"] = empreintePixels(dossier.getChildFile("auto.png"));

    for (const char* taille : {"560x400", "700x480", "1300x900"})
    {
        const auto image = dossier.getChildFile(juce::String("fenetre-") + taille + ".png");
        // The audio goes to the same f.wav each time and isn't hashed; only the picture is of
        // interest here.
        juce::StringArray args{entree.getFullPathName(),
                               dossier.getChildFile("f.wav").getFullPathName(),
                               "--image",
                               image.getFullPathName(),
                               "--taille",
                               taille};
        // Settings other than the defaults, so the pictures also depend on how the window shows
        // changed values.
        args.addArray(reglagesRendus.at("instrument"));
        const auto rendu = lancer(args);
        ASSERT_EQ(rendu.code, 0) << rendu.sortie;
        t.obtenu[std::string("fenetre/") + taille] = empreintePixels(image);
    }
    t.verifier("auto et fenêtre");
}

#endif

// Saved states after a table of settings and memory actions.
TEST(EmpreintesEtats, etatsSauvegardes)
{
    struct Cas
    {
        const char* nom;
        // Parameter identifiers with values in the parameter's own units, applied in this order
        // before any action.
        std::vector<std::pair<const char*, float>> valeurs;
        std::vector<int> actions; // 0, 1: choose A or B; 2: copy to the other memory
    };
    // From no change at all, through every listed parameter, to switching memories: "allerRetour"
    // goes to B, returns to A, then copies.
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
          {"haut", 12340.0f}},
         {}},
        {"memoireB", {{"resonances", 20.0f}, {"bas", 999.6f}}, {1}},
        {"allerRetour", {{"profondeur", 55.0f}, {"haut", 4321.0f}}, {1, 0, 2}},
    };

    Table t;
    t.attendu = {
        {"allerRetour", 0x970ad18cc8a7fe0aull},
        {"defauts", 0x093668ae4fff6031ull},
        {"memoireB", 0x35bfe1478047ed93ull},
        {"reglages", 0xbd3eba5211a18cafull},
    };
    for (const auto& c : cas)
    {
        // A new processor for each case, so no setting or memory content carries over from the one
        // before.
        auto p = aides::processeurPret(48000.0, 2);
        for (const auto& [id, v] : c.valeurs)
            aides::regler(*p, id, v);
        for (const int a : c.actions)
        {
            if (a == 2)
                p->copierAB();
            else
                p->choisirAB(a);
            // Each action is followed by a different value, 30 for A, 40 for B and 50 after a
            // copy, so the saved state shows which memory was current at each step. In
            // "allerRetour" the values are 40, 30, then 50, the last one set once the copy is
            // done.
            aides::regler(*p, "equilibre", 30.0f + 10.0f * (float) a);
        }
        juce::MemoryBlock etat;
        p->getStateInformation(etat);
        // The raw bytes are hashed, not the values they restore: a change in layout or order
        // counts as a change even if the state would load the same.
        t.obtenu[c.nom] = fnv(etat.getData(), etat.getSize());
    }
    t.verifier("états");
}
