#include "aides/EssaisRendu.h"
#include "aides/Lanceur.h"
#include "aides/Signaux.h"
#include "quendal/Texte.h"
#include "quendal/analyseur/Analyseur.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>

// The renderer's formats, batches, pictures and report, run as a user runs
// the command (when the command-line tools are built).
#ifdef SORVELIN_RENDU

using quendal::fr;

namespace
{
constexpr double frequence = 48000.0;

// An audio file written or read through libsndfile, any format it knows.
juce::File ecrire(const juce::File& f, const signaux::Canaux& canaux, int format, double taux = frequence)
{
    return essais::ecrireAudio(f, canaux, format, taux);
}

// A decoded file, one vector per channel. It stays at its defaults, with no channel, when the file
// cannot be opened, so tests check canaux.size() before indexing.
struct Lu
{
    signaux::Canaux canaux;
    int format = 0;
    double frequence = 0.0;
};

Lu lire(const juce::File& f)
{
    Lu lu;
    // For reading, format must be zero on entry, except for raw files; libsndfile then fills in
    // what it found.
    SF_INFO info{};
    SNDFILE* s = sf_open(f.getFullPathName().toRawUTF8(), SFM_READ, &info);
    if (s == nullptr)
        return lu;
    std::vector<float> tout;
    std::vector<float> bloc(4096 * (size_t) info.channels);
    // Reads frames until none is left, so the length is what really decodes and not what the
    // header announces. k counts frames: a last read of 100 stereo frames appends 200 floats.
    for (sf_count_t k; (k = sf_readf_float(s, bloc.data(), 4096)) > 0;)
        tout.insert(tout.end(), bloc.begin(), bloc.begin() + k * info.channels);
    sf_close(s);
    lu.format = info.format;
    lu.frequence = info.samplerate;
    lu.canaux.resize((size_t) info.channels);
    // Undoes the interleaving: in stereo, tout[5] goes to channel 1 as its third sample.
    for (size_t i = 0; i < tout.size(); ++i)
        lu.canaux[i % (size_t) info.channels].push_back(tout[i]);
    return lu;
}

// Normalised correlation without any shift, over the length both signals share. A change of gain
// leaves it at 1, while a delay lowers it, so it also checks alignment. The tiny term in the root
// turns a silent signal into 0 instead of a division by zero.
double correlation(const std::vector<float>& a, const std::vector<float>& b)
{
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    {
        ab += (double) a[i] * b[i];
        aa += (double) a[i] * a[i];
        bb += (double) b[i] * b[i];
    }
    return ab / std::sqrt(aa * bb + 1e-30);
}

// The raw bytes, headers included, for byte-for-byte comparison. An unreadable file gives an empty
// block, which differs from that of a real render.
juce::MemoryBlock octets(const juce::File& f)
{
    juce::MemoryBlock b;
    f.loadFileAsData(b);
    return b;
}

class RenduLot : public essais::AvecDossier
{
  protected:
    static aides::Execution lancer(const juce::StringArray& args) { return aides::lancer(SORVELIN_RENDU, args, true); }

    // A sung voice, `canaux` takes, `secondes` long.
    static signaux::Canaux voix(int canaux, double secondes, juce::int64 graine = 1)
    {
        // Each channel gets its own frequency argument and its own graine, so the channels are not
        // made from the same call. With graine 3, channel 0 uses 180.0 and 3, channel 1 uses 200.0
        // and 4. 1.5 seconds give 72000 samples.
        signaux::Canaux c;
        for (int i = 0; i < canaux; ++i)
            c.push_back(signaux::resonance(
                signaux::voixSynthetique((int) (secondes * frequence), frequence, 180.0 + 20.0 * i, graine + i), 2500.0,
                9.0, 8.0, frequence));
        return c;
    }
};
} // namespace

// Each input format is decoded to its length and rendered like the WAV of
// the same audio: the lossless ones to the sample, the lossy ones closely.
TEST_F(RenduLot, chaqueFormatDEntreeRenduCommeLeWav)
{
    struct Cas
    {
        const char* extension;
        int format;
        double correlationMinimale; // 1: identical
    };
    // AIFF and FLAC are written at 24 bits like the reference WAV, so they carry the same integers
    // and the renders can be required to match exactly. A minimum of 1.0 selects that exact
    // comparison below.
    const Cas cas[] = {
        {"aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1.0},         {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1.0},
        {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.98},          {"opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 0.95},
        {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 0.95},
    };
    for (const int canaux : {1, 2})
    {
        SCOPED_TRACE(canaux);
        const auto audio = voix(canaux, 1.5, 3);
        // The channel count is part of the name because both passes write into the same folder.
        const juce::String base = "entree" + juce::String(canaux);
        ecrire(dossier.getChildFile(base + ".wav"), audio, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
        // The reference and the compared renders get the same options, which leaves the input
        // format as the difference between them.
        const juce::StringArray neutre{"--resonances", "0", "--equilibre", "0"};
        auto args = juce::StringArray{chemin(base + ".wav"), chemin(base + "-wav.wav")};
        args.addArray(neutre);
        ASSERT_EQ(lancer(args).code, 0);
        const auto reference = lire(dossier.getChildFile(base + "-wav.wav"));
        ASSERT_EQ(reference.canaux.size(), (size_t) canaux);
        // The reference must keep the input's length, 72000 samples here. This is checked first
        // since the comparisons below rest on it.
        ASSERT_EQ(reference.canaux[0].size(), audio[0].size());

        for (const auto& c : cas)
        {
            SCOPED_TRACE(c.extension);
            const auto entree = ecrire(dossier.getChildFile(base + "." + c.extension), audio, c.format);
            // The source extension goes into the output name, as in entree2-flac.wav, so no render
            // overwrites the reference or another case.
            const auto sortie = dossier.getChildFile(base + "-" + c.extension + ".wav");
            args = juce::StringArray{entree.getFullPathName(), sortie.getFullPathName()};
            args.addArray(neutre);
            const auto e = lancer(args);
            ASSERT_EQ(e.code, 0) << e.sortie;
            const auto rendu = lire(sortie);
            ASSERT_EQ(rendu.canaux.size(), (size_t) canaux);
            EXPECT_EQ(rendu.frequence, frequence);
            // Rendered at the length the file decodes to.
            EXPECT_EQ(rendu.canaux[0].size(), lire(entree).canaux[0].size());
            for (size_t k = 0; k < (size_t) canaux; ++k)
            {
                if (c.correlationMinimale == 1.0)
                    EXPECT_EQ(rendu.canaux[k], reference.canaux[k]);
                else
                {
                    // Lossy decoders may add a few samples at the end.
                    EXPECT_NEAR((double) rendu.canaux[k].size(), (double) audio[0].size(), 1152.0);
                    // correlation stops at the shorter signal, so extra samples at the end do not
                    // count here; the length is bounded separately above.
                    EXPECT_GT(correlation(rendu.canaux[k], reference.canaux[k]), c.correlationMinimale);
                }
            }
        }
    }
}

// FLAC and integer outputs hold the float render to their step; 16 bits are
// dithered, the same way every time; what cannot be written is refused
// before any work.
TEST_F(RenduLot, sortiesFlacEtEntieres)
{
    auto audio = voix(2, 1.0, 5);
    for (size_t i = 1000; i < 1010; ++i)
        audio[0][i] = 1.5f; // beyond full scale: clipped by integer formats, kept by float
    // A whisper below half a 16-bit step: rounding alone would write silence.
    for (size_t i = 20000; i < audio[1].size(); ++i)
        audio[1][i] = 0.4f / 32767.0f * (float) std::sin(0.01 * (double) i);
    // Stored as float, because an integer file would clip the 1.5 peaks and lose the whisper
    // before the command ever saw them.
    const auto entree = ecrire(dossier.getChildFile("e.wav"), audio, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    const juce::StringArray neutre{"--resonances", "0", "--equilibre", "0"};
    // Renders the same input under another name, with the case's options after the common ones.
    auto rendre = [&](const juce::String& nom, const juce::StringArray& options)
    {
        juce::StringArray args{entree.getFullPathName(), chemin(nom)};
        args.addArray(neutre);
        args.addArray(options);
        return lancer(args);
    };
    // The render without --bits into a .wav is the float reference: it is neither clipped nor
    // rounded, so the integer outputs can be predicted from it.
    ASSERT_EQ(rendre("f.wav", {}).code, 0);
    const auto flottant = lire(dossier.getChildFile("f.wav"));
    EXPECT_EQ(flottant.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);

    struct Cas
    {
        const char* nom;
        juce::StringArray options;
        int format;
        int bits;
    };
    // The rows with no options pin the default depth: 24 bits for FLAC and AIFF.
    const Cas cas[] = {
        {"s.flac", {}, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 24},
        {"s16.flac", {"--bits", "16"}, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 16},
        {"s24.wav", {"--bits", "24"}, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 24},
        {"s16.wav", {"--bits", "16"}, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16},
        {"s.aiff", {}, SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 24},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        const auto e = rendre(c.nom, c.options);
        ASSERT_EQ(e.code, 0) << e.sortie;
        // The peaks planted in channel 0 must be announced for each integer format, as clipping
        // them loses signal.
        EXPECT_TRUE(e.sortie.contains(fr("écrêtés"))) << e.sortie;
        const auto lu = lire(dossier.getChildFile(c.nom));
        // The masks compare encoding and container separately and leave out the byte-order bits,
        // which may differ without harm.
        EXPECT_EQ(lu.format & SF_FORMAT_SUBMASK, c.format & SF_FORMAT_SUBMASK);
        const bool wav = (c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV;
        // A .wav may also come back as WAVEX, the extensible header of the same container, so both
        // are accepted.
        EXPECT_TRUE((lu.format & SF_FORMAT_TYPEMASK) == (c.format & SF_FORMAT_TYPEMASK) ||
                    (wav && (lu.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAVEX));
        ASSERT_EQ(lu.canaux.size(), 2u);
        ASSERT_EQ(lu.canaux[0].size(), flottant.canaux[0].size());
        // Full scale is 2^(bits-1) - 1 steps when written, 2^(bits-1) when
        // read back. Rounding is half a step; dither adds up to one.
        const double pleineEchelle = (double) (1 << (c.bits - 1));
        // Counted in steps of the output format: 0.501 at 24 bits, 1.501 at 16 bits with dither.
        // The extra thousandth absorbs floating-point error.
        const double tolerance = (c.bits == 16 ? 1.5 : 0.5) + 1e-3;
        int tremblent = 0;
        for (size_t k = 0; k < 2; ++k)
            for (size_t i = 0; i < lu.canaux[k].size(); ++i)
            {
                // At 16 bits a float sample of 1.5 is limited to 1.0 and expected at step 32767.
                // Read back as 32767/32768 and multiplied by 32768, it gives 32767 again.
                const double attendu = juce::jlimit(-1.0f, 1.0f, flottant.canaux[k][i]) * (pleineEchelle - 1.0);
                // An ASSERT, so that a wrong render stops at its first bad sample instead of
                // printing thousands of failures.
                ASSERT_LE(std::abs(lu.canaux[k][i] * pleineEchelle - attendu), tolerance) << k << " " << i;
                // Counts samples of the whisper that did not become zero. Its peak is 0.4 of a
                // 16-bit step, which plain rounding would turn into 0 throughout.
                tremblent += k == 1 && i >= 20000 && lu.canaux[k][i] != 0.0f ? 1 : 0;
            }
        // The count means something at 16 bits only: at 24 bits the same whisper peaks near 102
        // steps and survives plain rounding.
        if (c.bits == 16)
        {
            EXPECT_GT(tremblent, 1000); // dithered, not rounded to silence
            // The same bytes on a second run.
            ASSERT_EQ(rendre(juce::String("bis-") + c.nom, c.options).code, 0);
            EXPECT_EQ(octets(dossier.getChildFile(c.nom)), octets(dossier.getChildFile(juce::String("bis-") + c.nom)));
        }
    }

    // The braced list needs rows of one single type, which is why juce::StringArray is spelled out
    // even when empty. MP3 and Ogg are accepted as inputs by the first test, yet refused here as
    // outputs.
    for (const auto& [nom, options, attendu] :
         {std::tuple{"r.flac", juce::StringArray{"--bits", "32"}, "16 ou 24 bits"},
          std::tuple{"r.aiff", juce::StringArray{"--bits", "32"}, "16 ou 24 bits"},
          std::tuple{"r.wav", juce::StringArray{"--bits", "20"}, "--bits attend"},
          std::tuple{"r.mp3", juce::StringArray{}, "extension de sortie"},
          std::tuple{"r.ogg", juce::StringArray{}, "extension de sortie"}})
    {
        SCOPED_TRACE(nom);
        const auto e = rendre(nom, options);
        EXPECT_NE(e.code, 0);
        EXPECT_TRUE(e.sortie.contains(fr(attendu))) << e.sortie;
        // A refusal must not leave even an empty file under the requested name.
        EXPECT_FALSE(dossier.getChildFile(nom).exists());
    }
}

// With several inputs, --image names a folder of one picture per input;
// names that would collide, and folders that cannot be written, stop the
// batch before any work.
TEST_F(RenduLot, imagesDuLotEtConflitsRefusesAvantToutTravail)
{
    // One mono WAV and one stereo FLAC, so the batch mixes formats and channel counts.
    const auto a = ecrire(dossier.getChildFile("a.wav"), voix(1, 1.0, 1), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const auto b = ecrire(dossier.getChildFile("b.flac"), voix(2, 1.0, 2), SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    const auto e = lancer({a.getFullPathName(), b.getFullPathName(), "--dossier-sortie", chemin("sorties"), "--format",
                           "flac", "--image", chemin("images")});
    ASSERT_EQ(e.code, 0) << e.sortie;
    for (const char* nom : {"a", "b"})
    {
        const auto image =
            juce::ImageFileFormat::loadFrom(dossier.getChildFile("images").getChildFile(nom + juce::String(".png")));
        // An image that fails to load has a width of 0, so the size check also proves that the
        // picture exists and decodes.
        EXPECT_EQ(image.getWidth(), 700) << nom;
        EXPECT_EQ(image.getHeight(), 480) << nom;
        // Both sources hold 16 bits, yet the outputs are expected at 24: the depth comes from the
        // default for FLAC and not from the input.
        EXPECT_EQ(lire(dossier.getChildFile("sorties").getChildFile(nom + juce::String(".flac"))).format,
                  SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    }
    // Exactly one entry per input, so a stray temporary file or subfolder would fail here.
    EXPECT_EQ(dossier.getChildFile("images").getNumberOfChildFiles(juce::File::findFilesAndDirectories), 2);
    // One input into a folder: --image names a folder too, unless it is a .png.
    ASSERT_EQ(lancer({b.getFullPathName(), "--dossier-sortie", chemin("seul"), "--image", chemin("images-seul")}).code,
              0);
    EXPECT_TRUE(dossier.getChildFile("images-seul/b.png").existsAsFile());

    ASSERT_TRUE(dossier.getChildFile("autre").createDirectory());
    // Same base name as a.wav, in another folder and with another extension: in a common output
    // folder both would take the same name.
    const auto a2 = ecrire(dossier.getChildFile("autre/a.aiff"), voix(1, 1.0, 4), SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
    // A plain file used as a parent folder makes writing below it impossible, whatever rights the
    // user running the test has.
    const auto texte = dossier.getChildFile("note.txt");
    texte.replaceWithText("pas un dossier");
    struct Cas
    {
        juce::StringArray args;
        const char* attendu;
    };
    // Each row pairs a refused command with a fragment of its message. The output paths are all x,
    // or under it where writable, so one check after each run shows whether work had begun.
    const Cas cas[] = {
        {{a.getFullPathName(), a2.getFullPathName(), "--dossier-sortie", chemin("x")}, "même sortie"},
        {{a.getFullPathName(), a2.getFullPathName(), b.getFullPathName(), "--dossier-sortie", chemin("x"), "--image",
          chemin("x-images")},
         "même sortie"},
        {{a.getFullPathName(), b.getFullPathName(), "--dossier-sortie", chemin("x"), "--image", chemin("x.png")},
         "attend un dossier"},
        {{a.getFullPathName(), b.getFullPathName(), "--dossier-sortie", texte.getChildFile("x").getFullPathName()},
         "impossible d'écrire dans le dossier"},
        {{a.getFullPathName(), chemin("x/s.wav"), "--rapport", texte.getChildFile("r.html").getFullPathName()},
         "impossible d'écrire dans le dossier"},
        {{a.getFullPathName(), b.getFullPathName(), "--dossier-sortie", chemin("x"), "--rapport", a.getFullPathName()},
         "--rapport attend"},
        {{a.getFullPathName(), b.getFullPathName(), "--dossier-sortie", chemin("x"), "--format", "aiff", "--bits",
          "32"},
         "16 ou 24 bits"},
        {{a.getFullPathName(), b.getFullPathName(), "--dossier-sortie", chemin("x"), "--rapport",
          texte.getChildFile("r.html").getFullPathName()},
         "impossible d'écrire dans le dossier"},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.args.joinIntoString(" "));
        const auto r = lancer(c.args);
        // 2 marks a command refused as a whole; the batch tests expect 1 when the command ran but
        // some inputs failed.
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.sortie.contains(fr(c.attendu))) << r.sortie;
        // Even creating the output folder counts as work: the conflict must be found before that.
        EXPECT_FALSE(dossier.getChildFile("x").exists());
        EXPECT_FALSE(dossier.getChildFile("x-images").exists());
    }
}

// Two files at a time give what one at a time gives: the same bytes, the
// same summary in input order, the same exit status.
TEST_F(RenduLot, deuxTachesCommeUne)
{
    juce::StringArray entrees;
    // The takes alternate mono and stereo and last 2.0, 2.5, 3.0 and 3.5 seconds, so two tasks
    // have unequal work to share.
    for (int i = 0; i < 4; ++i)
        entrees.add(ecrire(dossier.getChildFile("prise" + juce::String(i) + ".wav"),
                           voix(1 + i % 2, 2.0 + 0.5 * i, 10 + i), SF_FORMAT_WAV | SF_FORMAT_PCM_24)
                        .getFullPathName());
    dossier.getChildFile("abimee.wav").replaceWithText("pas du son");
    // The damaged file sits in the middle, at index 2, so the order becomes prise0, prise1,
    // abimee, prise2, prise3 and later files must still be rendered after the failure.
    entrees.insert(2, chemin("abimee.wav"));

    juce::StringArray sorties[2];
    int codes[2];
    for (const int taches : {1, 2})
    {
        // A fresh copy for each pass, so the options of the first do not pile up in the second.
        // The outputs go to j1 and j2.
        auto args = entrees;
        args.addArray({"--auto", "--json", "--taches", juce::String(taches), "--dossier-sortie",
                       chemin("j" + juce::String(taches))});
        const auto e = lancer(args);
        codes[taches - 1] = e.code;
        // The JSON line, its folder named alike.
        sorties[taches - 1].add(juce::JSON::toString(e.json, true).replace("/j" + juce::String(taches) + "/", "/j/"));
    }
    // One failed input is enough for status 1, although four files were rendered.
    EXPECT_EQ(codes[0], 1);
    EXPECT_EQ(codes[1], codes[0]);
    // Comparing the text also fixes the order of the entries, which must follow the inputs and not
    // the order in which tasks finish.
    EXPECT_EQ(sorties[1], sorties[0]);
    const auto rendus = juce::JSON::parse(sorties[0][0])["rendus"];
    ASSERT_EQ(rendus.size(), 5);
    EXPECT_TRUE(rendus[2]["erreur"].toString().contains(fr("format non reconnu")));
    for (int i = 0; i < 4; ++i)
    {
        const auto nom = "prise" + juce::String(i) + ".wav";
        SCOPED_TRACE(nom);
        ASSERT_TRUE(dossier.getChildFile("j1/" + nom).existsAsFile());
        EXPECT_EQ(octets(dossier.getChildFile("j1/" + nom)), octets(dossier.getChildFile("j2/" + nom)));
    }
}

namespace
{
// Every `<img>`'s data URI in the page, decoded.
std::vector<juce::Image> imagesDe(const juce::String& page)
{
    std::vector<juce::Image> images;
    // Restarting one character after the last match finds each later picture in page order.
    for (int debut = page.indexOf("src=\"data:image/"); debut >= 0;
         debut = page.indexOf(debut + 1, "src=\"data:image/"))
    {
        // The data lies between the comma that ends the URI header and the closing quote: for
        // data:image/png;base64,AAAA followed by a quote, that is AAAA.
        const int virgule = page.indexOf(debut, ",");
        const int fin = page.indexOf(virgule, "\"");
        juce::MemoryOutputStream decode;
        // A picture that does not decode is added as an invalid image instead of being skipped, so
        // the count stays right and the validity check fails.
        if (!juce::Base64::convertFromBase64(decode, page.substring(virgule + 1, fin)))
            images.emplace_back();
        else
            images.push_back(juce::ImageFileFormat::loadFrom(decode.getData(), decode.getDataSize()));
    }
    return images;
}

// The ampersand must be replaced first. Done last, it would turn the &lt; made from a < into
// &amp;lt;.
juce::String html(const juce::String& t)
{
    return t.replace("&", "&amp;")
        .replace("<", "&lt;")
        .replace(">", "&gt;")
        .replace("\"", "&quot;")
        .replace("'", "&#39;");
}

void tousLesElements(const juce::XmlElement& e, const juce::String& nom, std::vector<const juce::XmlElement*>& trouves)
{
    if (e.hasTagName(nom))
        trouves.push_back(&e);
    for (auto* enfant : e.getChildIterator())
        tousLesElements(*enfant, nom, trouves);
}

// The plots are SVG in the page: `nombre` of them, each with a view box and
// its axis labels as text, no legend inside (it is the page's text); the
// labels the narrow screens keep are at least 10 px tall on a 390 px
// screen, and the humps' labels do not overlap at that size.
void verifierGraphiques(const juce::XmlElement& xml, const juce::String& page, size_t nombre)
{
    std::vector<const juce::XmlElement*> svgs;
    tousLesElements(xml, "svg", svgs);
    ASSERT_EQ(svgs.size(), nombre);
    // The narrow screens' size of the labels, in the plots' units.
    const auto etroit = page.fromFirstOccurrenceOf("@media (max-width: 760px)", false, false);
    const double taille =
        etroit.fromFirstOccurrenceOf("svg.graphique text { font-size:", false, false).getDoubleValue();
    for (const auto* svg : svgs)
    {
        const auto boite = juce::StringArray::fromTokens(svg->getStringAttribute("viewBox"), " ", "");
        ASSERT_EQ(boite.size(), 4);
        const double largeur = boite[2].getDoubleValue();
        ASSERT_GT(largeur, 0.0);
        // 390 px less the page's margins and the section's padding.
        EXPECT_GE(taille * (390.0 - 2 * 10 - 2 * 12 - 2) / largeur, 10.0);

        std::vector<const juce::XmlElement*> textes;
        tousLesElements(*svg, "text", textes);
        juce::StringArray contenus;
        std::vector<std::pair<double, double>> bosses; // x, half width at the narrow size
        std::vector<double> lignesBosses;
        for (const auto* t : textes)
        {
            const auto contenu = t->getAllSubText();
            EXPECT_TRUE(contenu.trim().isNotEmpty());
            contenus.add(contenu);
            if (t->getStringAttribute("class") == "bosse")
            {
                const double x = t->getDoubleAttribute("x"), y = t->getDoubleAttribute("y");
                for (size_t k = 0; k < bosses.size(); ++k)
                    if (lignesBosses[k] == y)
                        EXPECT_GE(std::abs(x - bosses[k].first), bosses[k].second + 0.3 * taille * contenu.length())
                            << contenu;
                bosses.emplace_back(x, 0.3 * taille * contenu.length());
                lignesBosses.push_back(y);
            }
        }
        for (const char* graduation : {"100", "1 k", "10 k"})
            EXPECT_TRUE(contenus.contains(graduation)) << graduation;
        for (const char* legende : {"avant", "après", "zone traitée"})
            EXPECT_FALSE(contenus.contains(fr(legende))) << legende;
    }
}

juce::String chiffre(const juce::var& v)
{
    if (v.isVoid())
        return fr("—");
    const double d = std::abs((double) v) < 0.05 ? 0.0 : (double) v;
    return juce::String(d, 1).replaceCharacter('.', ',').replace("-", fr("−"));
}
} // namespace

// The report of a batch with damaged inputs among good ones: well formed,
// every picture decodes, every input named with its Auto line or its error,
// the figures those of the JSON summary; the damaged files reported, the
// others rendered, nothing half-written left.
TEST_F(RenduLot, rapportDuLot)
{
    const auto bon =
        ecrire(dossier.getChildFile("Prise <1> & \"co\".wav"), voix(2, 2.5, 7), SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    const auto flac = ecrire(dossier.getChildFile("voix.flac"), voix(1, 2.0, 8), SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    juce::MemoryBlock complet;
    ecrire(dossier.getChildFile("entier.flac"), voix(2, 2.0, 9), SF_FORMAT_FLAC | SF_FORMAT_PCM_16)
        .loadFileAsData(complet);
    const auto coupe = dossier.getChildFile("coupe.flac");
    coupe.replaceWithData(complet.getData(), complet.getSize() / 2);
    const auto fauxMp3 = dossier.getChildFile("faux.mp3");
    fauxMp3.replaceWithText("ceci n'est pas un MP3");
    const auto vide = dossier.getChildFile("vide.wav");
    vide.create();
    const auto sousDossier = dossier.getChildFile("dossier.wav");
    sousDossier.createDirectory();

    const auto rapport = dossier.getChildFile("rapport/lot.html");
    const auto e =
        lancer({bon.getFullPathName(), flac.getFullPathName(), coupe.getFullPathName(), fauxMp3.getFullPathName(),
                vide.getFullPathName(), sousDossier.getFullPathName(), "--auto", "--json", "--dossier-sortie",
                chemin("sorties"), "--rapport", rapport.getFullPathName(), "-j", "2"});
    EXPECT_EQ(e.code, 1);
    const auto rendus = e.json["rendus"];
    ASSERT_EQ(rendus.size(), 6) << e.sortie;
    for (int i : {0, 1, 2})
        EXPECT_TRUE(rendus[i]["erreur"].isVoid()) << i;
    EXPECT_TRUE(e.sortie.contains(fr("coupe.flac : attention : fichier tronqué"))) << e.sortie;
    EXPECT_TRUE(rendus[3]["erreur"].toString().contains(fr("format non reconnu")));
    EXPECT_TRUE(rendus[4]["erreur"].toString().contains(fr("vide")));
    EXPECT_TRUE(rendus[5]["erreur"].toString().contains(fr("dossier")));
    for (const char* nom : {"faux.wav", "vide.wav", "dossier.wav"})
        EXPECT_FALSE(dossier.getChildFile("sorties").getChildFile(nom).exists()) << nom;
    EXPECT_EQ(dossier.findChildFiles(juce::File::findFiles, true, "*_temp*").size(), 0);

    const auto page = rapport.loadFileAsString();
    const std::unique_ptr<juce::XmlElement> xml(juce::XmlDocument::parse(page));
    ASSERT_NE(xml, nullptr) << "mal formé";
    EXPECT_TRUE(xml->hasTagName("html"));
    EXPECT_FALSE(page.containsIgnoreCase("<script"));
    EXPECT_FALSE(page.contains("Prise <1>"));

    const auto images = imagesDe(page);
    EXPECT_EQ(images.size(), 3u); // the window of each rendered file: the plots are drawn in the page
    for (const auto& image : images)
        EXPECT_TRUE(image.isValid());
    verifierGraphiques(*xml, page, 6);

    for (int i = 0; i < rendus.size(); ++i)
    {
        const auto& r = rendus[i];
        SCOPED_TRACE(r["entree"].toString());
        EXPECT_TRUE(page.contains(html(juce::File(r["entree"].toString()).getFileName())));
        if (!r["erreur"].isVoid())
        {
            EXPECT_TRUE(page.contains(html(r["erreur"].toString())));
            continue;
        }
        EXPECT_TRUE(page.contains(html(r["auto"]["message"].toString())));
        const auto& m = r["mesures"];
        for (const auto& [avant, apres] :
             {std::pair{"sonieAvant", "sonieApres"}, std::pair{"creteAvant", "creteApres"}})
            EXPECT_TRUE(page.contains("<span class=\"chiffre\">" + chiffre(m[avant]) +
                                      "</span> → <span class=\"chiffre\">" + chiffre(m[apres]) + "</span>"))
                << avant;
        EXPECT_TRUE(page.contains("<span class=\"chiffre\">" + chiffre(r["correctionMaximale"]) + "</span>"));
    }
    // The loudness is measured: a sung voice at this level is far above the gate.
    EXPECT_GT((double) rendus[0]["mesures"]["sonieAvant"], -40.0);
    EXPECT_LT((double) rendus[0]["mesures"]["creteAvant"], 0.0);
}

#endif

#ifdef SORVELIN_RENDU
namespace
{
// Integrated loudness (LUFS) and true peak (dBTP) of a file, measured anew.
std::pair<double, double> sonieEtCrete(const juce::File& f)
{
    const auto lu = lire(f);
    quendal::Analyseur a;
    a.preparer(lu.frequence, (int) lu.canaux.size());
    a.ajouter(lu.canaux[0].data(), lu.canaux.size() > 1 ? lu.canaux[1].data() : nullptr, (int) lu.canaux[0].size());
    const auto b = a.bilan();
    return {b.sonie, 20.0 * std::log10(b.crete)};
}
} // namespace

// --niveau-conserve: a strong correction lowers the level; the output gets
// the input's loudness back by a gain, said in the summary. A take that
// peaks near full scale cannot: the gain stops where the true peak reaches
// -1 dBTP, and the summary says so. With --retrait oui it is refused.
TEST_F(RenduLot, niveauConserveEtLimiteDeCrete)
{
    const juce::StringArray fort{"--resonances", "100", "--profondeur", "300", "--equilibre", "100"};
    auto rendreAvec = [&](const juce::File& entree, const juce::String& nom)
    {
        juce::StringArray args{entree.getFullPathName(), chemin(nom), "--niveau-conserve", "--json"};
        args.addArray(fort);
        return lancer(args);
    };

    const auto prise = ecrire(dossier.getChildFile("prise.wav"), voix(2, 4.0, 11), SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    auto e = rendreAvec(prise, "garde.flac");
    ASSERT_EQ(e.code, 0) << e.sortie;
    const auto [sonieEntree, creteEntree] = sonieEtCrete(prise);
    const auto [sonieSortie, creteSortie] = sonieEtCrete(dossier.getChildFile("garde.flac"));
    EXPECT_NEAR(sonieSortie, sonieEntree, 0.1);
    EXPECT_LE(creteSortie, -1.0 + 0.05);
    EXPECT_FALSE((bool) e.json["rendus"][0]["niveau"]["limiteCrete"]);
    // The gain is what the correction took away.
    juce::StringArray sansGain{prise.getFullPathName(), chemin("sans.wav")};
    sansGain.addArray(fort);
    ASSERT_EQ(lancer(sansGain).code, 0);
    EXPECT_NEAR((double) e.json["rendus"][0]["niveau"]["gain"],
                sonieEntree - sonieEtCrete(dossier.getChildFile("sans.wav")).first, 0.05);
    EXPECT_GT((double) e.json["rendus"][0]["niveau"]["gain"], 0.5);

    // Near full scale: held at -1 dBTP, never clipped.
    auto haute = voix(2, 4.0, 12);
    float pic = 0.0f;
    for (const auto& c : haute)
        for (const float x : c)
            pic = std::max(pic, std::abs(x));
    for (auto& c : haute)
        for (float& x : c)
            x *= 0.97f / pic;
    const auto forte = ecrire(dossier.getChildFile("forte.wav"), haute, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    e = rendreAvec(forte, "limitee.wav");
    ASSERT_EQ(e.code, 0) << e.sortie;
    EXPECT_TRUE((bool) e.json["rendus"][0]["niveau"]["limiteCrete"]);
    EXPECT_TRUE(e.sortie.contains(fr("niveau gardé en partie"))) << e.sortie;
    const auto [sonieLimitee, creteLimitee] = sonieEtCrete(dossier.getChildFile("limitee.wav"));
    EXPECT_NEAR(creteLimitee, -1.0, 0.05);
    EXPECT_LT(sonieLimitee, sonieEtCrete(forte).first);
    EXPECT_FALSE(e.sortie.contains(fr("écrêtés")));

    const auto refus =
        lancer({prise.getFullPathName(), chemin("retrait.wav"), "--niveau-conserve", "--retrait", "oui"});
    EXPECT_EQ(refus.code, 2);
    EXPECT_TRUE(refus.sortie.contains("--niveau-conserve")) << refus.sortie;
    EXPECT_FALSE(dossier.getChildFile("retrait.wav").exists());
}
#endif
