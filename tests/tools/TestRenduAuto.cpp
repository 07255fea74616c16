#include "aides/Attente.h"
#include "aides/EssaisRendu.h"
#include "aides/Lanceur.h"
#include "aides/Processeur.h"
#include "aides/Signaux.h"
#include "quendal/Texte.h"
#include "tools/rendu/AutoRendu.h"
#include "tools/rendu/Rendu.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

// Auto in the offline renderer, run as a user runs the command (when the
// command-line tools are built).
#ifdef SORVELIN_RENDU

using namespace sorvelin::rendu;
using quendal::fr;

namespace
{
using aides::Execution;

class RenduAuto : public essais::AvecDossier
{
  protected:
    // Shared by the synthesis and the spectral measurements; the two must agree or the 2.5 kHz
    // peak would be looked for in the wrong place.
    static constexpr double frequence = 48000.0;

    // A sung voice with a +9 dB resonance at 2.5 kHz, stereo, 24 bits.
    juce::File voix(const juce::String& nom, double secondes)
    {
        // Seconds become frames here: 7.0 gives 336000, and 1.5 gives 72000.
        const int n = (int) (secondes * frequence);
        const signaux::Canaux c{
            signaux::resonance(signaux::voixSynthetique(n, frequence, 200.0, 1), 2500.0, 9.0, 8.0, frequence),
            signaux::resonance(signaux::voixSynthetique(n, frequence, 200.0, 2), 2500.0, 9.0, 8.0, frequence)};
        const auto f = dossier.getChildFile(nom);
        auto flux = f.createOutputStream();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w(wav.createWriterFor(flux.get(), frequence, 2, 24, {}, 0));
        // The writer has taken over the stream and will delete it. It also completes the header
        // when it is destroyed on return, before the program under test opens the file.
        flux.release();
        const float* p[] = {c[0].data(), c[1].data()};
        w->writeFromFloatArrays(p, 2, n);
        return f;
    }

    // The left channel is enough for the measurements, because voix puts the same resonance on
    // both. An unreadable file gives an empty vector.
    static std::vector<float> gauche(const juce::File& f)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> l(formats.createReaderFor(f));
        if (l == nullptr)
            return {};
        juce::AudioBuffer<float> b((int) l->numChannels, (int) l->lengthInSamples);
        l->read(&b, 0, b.getNumSamples(), 0, true, true);
        return {b.getReadPointer(0), b.getReadPointer(0) + b.getNumSamples()};
    }

    // How far 2.5 kHz stands above its flanks at ±1/2 octave, dB.
    static double saillie(const std::vector<float>& x)
    {
        // The flanks are 2500 divided and multiplied by the square root of 2, about 1768 and 3536
        // Hz. Subtracting their mean cancels a change of overall level: a peak at -20 between
        // flanks at -30 and -28 stands out by 9, and still does if everything drops by 6.
        const auto db = signaux::spectreMoyen(x, 0);
        return signaux::niveauAutour(db, 2500.0, frequence) -
               0.5 * (signaux::niveauAutour(db, 1768.0, frequence) + signaux::niveauAutour(db, 3536.0, frequence));
    }

    // The macro that enables these tests is also the program to launch, so it must expand to its
    // path and not merely be defined.
    static Execution lancer(const juce::StringArray& args) { return aides::lancer(SORVELIN_RENDU, args, false, 60000); }
};
} // namespace

TEST_F(RenduAuto, choisitLesReglagesPuisRendTout)
{
    const auto entree = voix("lead.wav", 7.0);
    const auto sortie = dossier.getChildFile("lead-corrigee.wav");
    const auto e =
        lancer({entree.getFullPathName(), sortie.getFullPathName(), "--auto", "--nom-piste", "Lead Vox", "--json"});
    ASSERT_EQ(e.code, 0) << e.sortie;
    const auto& r = e.json["rendus"][0];
    const auto& a = r["auto"];
    ASSERT_TRUE(a.isObject()) << e.sortie;
    EXPECT_TRUE((bool) a["reussi"]);
    const auto ligne = a["message"].toString();
    EXPECT_TRUE(ligne.startsWith(fr("Voix : Résonances 60 %"))) << ligne;
    EXPECT_TRUE(ligne.contains("2,5 kHz")) << ligne;
    EXPECT_EQ(r["frequence"], juce::var(48000.0));
    EXPECT_EQ((int) r["canaux"], 2);
    EXPECT_EQ((int) r["latence"], 2048);

    // The values applied, and the run's account.
    const auto& valeurs = a["valeurs"];
    for (const char* id : {"mode", "resonances", "profondeur", "bas", "haut", "retrait"})
        EXPECT_TRUE(valeurs.hasProperty(id)) << id;
    EXPECT_EQ((double) valeurs["mode"], 0.0);
    const auto& d = a["diagnostic"];
    EXPECT_EQ(d["famille"].toString(), "Voix");
    EXPECT_TRUE((bool) d["familleConfirmee"]);
    ASSERT_GE(d["bosses"].size(), 1);
    EXPECT_GT((int) d["essais"], 0);
    EXPECT_GT((double) d["cible"], 0.0);
    EXPECT_TRUE(d["ecoute"]["voixEntendue"]);

    // The hump at 2.5 kHz is lower in the output.
    EXPECT_LT(saillie(gauche(sortie)), saillie(gauche(entree)) - 2.0);

    // The same bytes as those settings typed on the command line.
    juce::StringArray tapes{entree.getFullPathName(), dossier.getChildFile("tapee.wav").getFullPathName()};
    tapes.addArray({"--mode", "Voix", "--resonances", valeurs["resonances"].toString(), "--profondeur",
                    valeurs["profondeur"].toString(), "--bas", valeurs["bas"].toString(), "--haut",
                    valeurs["haut"].toString(), "--retrait", "non"});
    ASSERT_EQ(lancer(tapes).code, 0);
    juce::MemoryBlock auto_, tapee;
    sortie.loadFileAsData(auto_);
    dossier.getChildFile("tapee.wav").loadFileAsData(tapee);
    EXPECT_EQ(auto_, tapee);
}

TEST_F(RenduAuto, fichierCourtOuMuet)
{
    // 2.5 s: the clock runs on as if the host had stopped, and the analysis
    // takes what was heard.
    const auto court = voix("court.wav", 2.5);
    auto e = lancer({court.getFullPathName(), dossier.getChildFile("a.wav").getFullPathName(), "--auto", "--json"});
    ASSERT_EQ(e.code, 0) << e.sortie;
    EXPECT_TRUE((bool) e.json["rendus"][0]["auto"]["reussi"]) << e.sortie;

    // 1.5 s: less than two seconds heard. Nothing changes, the render goes
    // on; the renderer says so in its own words, once "Auto : ", with no
    // word of a window to click in, in the summary and in the report.
    const auto bref = voix("bref.wav", 1.5);
    const auto attendu = fr("Auto : je n'ai entendu que du silence ou trop peu de son dans le fichier ; aucun réglage "
                            "changé, le fichier est rendu avec ceux donnés.");
    const auto rapport = dossier.getChildFile("r.html");
    e = lancer({bref.getFullPathName(), dossier.getChildFile("b.wav").getFullPathName(), "--auto", "--json",
                "--rapport", rapport.getFullPathName()});
    EXPECT_EQ(e.code, 0) << e.sortie;
    EXPECT_FALSE((bool) e.json["rendus"][0]["auto"]["reussi"]);
    EXPECT_EQ(e.json["rendus"][0]["auto"]["message"].toString(), attendu);
    const auto page = rapport.loadFileAsString();
    EXPECT_TRUE(page.contains(attendu.replace("'", "&#39;"))) << page;
    for (const char* interdit : {"Auto : Auto", "clique", "lance la lecture"})
        EXPECT_FALSE(page.contains(fr(interdit))) << interdit;
    EXPECT_EQ(e.json["rendus"][0]["auto"]["valeurs"].getDynamicObject()->getProperties().size(), 0);
    EXPECT_TRUE(e.json["rendus"][0]["auto"]["diagnostic"].isVoid());
    EXPECT_TRUE(dossier.getChildFile("b.wav").existsAsFile());

    e = lancer({bref.getFullPathName(), dossier.getChildFile("c.wav").getFullPathName(), "--auto-strict"});
    EXPECT_EQ(e.code, 3) << e.sortie;
    EXPECT_TRUE(e.sortie.contains(attendu)) << e.sortie;
    EXPECT_TRUE(dossier.getChildFile("c.wav").existsAsFile());
}

TEST_F(RenduAuto, plusieursEntreesDansUnDossier)
{
    const auto a = voix("a.wav", 3.0);
    const auto b = voix("b.wav", 3.0);
    const auto abime = dossier.getChildFile("abime.wav");
    abime.replaceWithText("pas du son");
    const auto sorties = dossier.getChildFile("corrigees");

    // The damaged file is placed between two good ones, so that a batch stopping at the first
    // error would leave "b.wav" missing.
    const auto e = lancer({a.getFullPathName(), abime.getFullPathName(), b.getFullPathName(), "--auto",
                           "--dossier-sortie", sorties.getFullPathName(), "--json"});
    EXPECT_EQ(e.code, 1) << e.sortie;
    // One entry per input, in the order given. The exit code is 1 as soon as one of them fails,
    // even though the other two were rendered.
    const auto& rendus = e.json["rendus"];
    ASSERT_EQ(rendus.size(), 3) << e.sortie;
    EXPECT_TRUE(rendus[0]["erreur"].isVoid());
    EXPECT_TRUE(rendus[1]["erreur"].toString().contains("format non reconnu"));
    EXPECT_TRUE(rendus[2]["erreur"].isVoid());
    EXPECT_TRUE(sorties.getChildFile("a.wav").existsAsFile());
    EXPECT_TRUE(sorties.getChildFile("b.wav").existsAsFile());
    EXPECT_FALSE(sorties.getChildFile("abime.wav").existsAsFile());

    // Written back into their own folder, the inputs would be overwritten:
    // nothing is written and the inputs stay as they were.
    juce::MemoryBlock avant;
    a.loadFileAsData(avant);
    // Output names come from input names, so "a.wav" sent to its own folder would land on itself.
    const auto sur = lancer({a.getFullPathName(), "--dossier-sortie", dossier.getFullPathName()});
    EXPECT_EQ(sur.code, 1);
    juce::MemoryBlock apres;
    a.loadFileAsData(apres);
    EXPECT_EQ(avant, apres);
    // JUCE's TemporaryFile puts "_temp" in the names it creates, so a refusal must not leave such
    // a half-written file beside the inputs.
    EXPECT_EQ(dossier.findChildFiles(juce::File::findFiles, false, "*_temp*").size(), 0);
}

// --auto-depuis: an episode that opens on eight seconds of music (a held
// chord) and then speaks. From the start Auto hears the music and sets an
// instrument; from 0:08 it hears the voice. Past the file's end it says so;
// values that are no duration, or without --auto, are refused (status 2).
TEST_F(RenduAuto, autoDepuisChoisitOuIlEcoute)
{
    const int intro = (int) (8.0 * frequence);
    std::vector<float> x((size_t) intro, 0.0f);
    for (const double f : {110.0, 220.0, 277.2, 330.0, 440.0, 554.4, 660.0})
        for (int i = 0; i < intro; ++i)
            x[(size_t) i] += (float) (0.06 * std::sin(2.0 * 3.14159265358979 * f * i / frequence));
    const auto parole = signaux::resonance(signaux::voixSynthetique((int) (8.0 * frequence), frequence, 200.0, 3),
                                           2500.0, 9.0, 8.0, frequence);
    x.insert(x.end(), parole.begin(), parole.end());
    const auto episode = dossier.getChildFile("episode.wav");
    {
        auto flux = episode.createOutputStream();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w(wav.createWriterFor(flux.get(), frequence, 1, 24, {}, 0));
        flux.release();
        const float* p[] = {x.data()};
        w->writeFromFloatArrays(p, 1, (int) x.size());
    }
    auto ligne = [&](const juce::StringArray& options)
    {
        juce::StringArray args{episode.getFullPathName(), dossier.getChildFile("s.wav").getFullPathName(), "--json"};
        args.addArray(options);
        const auto e = lancer(args);
        EXPECT_EQ(e.code, 0) << e.sortie;
        return e.json["rendus"][0]["auto"]["message"].toString();
    };
    EXPECT_TRUE(ligne({"--auto"}).startsWith("Instrument")) << ligne({"--auto"});
    for (const char* depuis : {"8", "0:08", "8,0"})
        EXPECT_TRUE(ligne({"--auto", "--auto-depuis", depuis}).startsWith(fr("Voix : Résonances"))) << depuis;
    EXPECT_EQ(ligne({"--auto", "--auto-depuis", "1:30"}),
              fr("Auto : le fichier s'arrête avant 1:30 (--auto-depuis) ; aucun réglage changé, le fichier est rendu "
                 "avec ceux donnés."));

    for (const auto& options :
         {juce::StringArray{"--auto", "--auto-depuis", "abc"}, juce::StringArray{"--auto", "--auto-depuis", "-5"},
          juce::StringArray{"--auto", "--auto-depuis", "1:75"}, juce::StringArray{"--auto", "--auto-depuis", "1:2:3:4"},
          juce::StringArray{"--auto", "--auto-depuis", "1,5:30"}, juce::StringArray{"--auto-depuis", "8"}})
    {
        juce::StringArray args{episode.getFullPathName(), dossier.getChildFile("r.wav").getFullPathName()};
        args.addArray(options);
        const auto e = aides::lancer(SORVELIN_RENDU, args, true);
        EXPECT_EQ(e.code, 2) << options.joinIntoString(" ");
        EXPECT_TRUE(e.sortie.contains("--auto-depuis")) << e.sortie;
        EXPECT_FALSE(dossier.getChildFile("r.wav").exists());
    }
    Commande c;
    ASSERT_EQ(lire({"a.wav", "b.wav", "--auto", "--auto-depuis", "1:02:03,5"}, c), "");
    EXPECT_DOUBLE_EQ(c.autoDepuis, 3723.5);
}

// A file at 8 kHz, an instrument: Auto sets the zone to 8 kHz as it
// computes it, but the report shows and plots it up to 4 kHz, half the
// sample rate, and greys what lies above.
TEST_F(RenduAuto, zoneMontreeJusquALaMoitieDeLaFrequence)
{
    constexpr double taux = 8000.0;
    const int n = (int) (7.0 * taux);
    const auto x = signaux::resonance(signaux::voixSynthetique(n, taux, 200.0, 5), 1200.0, 9.0, 8.0, taux);
    const auto entree = dossier.getChildFile("guitare.wav");
    {
        auto flux = entree.createOutputStream();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w(wav.createWriterFor(flux.get(), taux, 1, 24, {}, 0));
        flux.release();
        const float* p[] = {x.data()};
        w->writeFromFloatArrays(p, 1, n);
    }
    const auto rapport = dossier.getChildFile("r.html");
    const auto e = lancer({entree.getFullPathName(), dossier.getChildFile("s.wav").getFullPathName(), "--auto",
                           "--nom-piste", "Guitare", "--json", "--rapport", rapport.getFullPathName()});
    ASSERT_EQ(e.code, 0) << e.sortie;
    ASSERT_TRUE((bool) e.json["rendus"][0]["auto"]["reussi"]) << e.sortie;
    EXPECT_EQ((double) e.json["rendus"][0]["auto"]["valeurs"]["haut"], 8000.0);
    const auto page = rapport.loadFileAsString();
    EXPECT_TRUE(page.contains(fr("zone traitée 150 Hz – 4 kHz"))) << page;
    EXPECT_TRUE(page.contains(fr("au-delà de 4 kHz")));
    EXPECT_TRUE(page.contains("class=\"absent\""));
    EXPECT_FALSE(page.contains(fr("zone traitée 150 Hz – 8 kHz")));
}

// The renderer runs the plug-in's own path: on the same capture, its Auto
// applies exactly what a playing plug-in applies, and says the same.
TEST_F(RenduAuto, memeResultatQueLePlugin)
{
    const auto entree = voix("lead.wav", 7.0);
    Commande c;
    ASSERT_TRUE(lire({entree.getFullPathName(), dossier.getChildFile("s.wav").getFullPathName(), "--auto",
                      "--nom-piste", "Lead Vox"},
                     c)
                    .isEmpty());
    // Receives the outcome of the listening stage alone. The error text returned by
    // ecouterPourAuto is separate from reussi: the first reports that the stage could not run, the
    // second whether Auto found settings.
    ResultatAuto rendu;
    ASSERT_TRUE(ecouterPourAuto(c, rendu).isEmpty());
    ASSERT_TRUE(rendu.reussi) << rendu.message;

    // A plug-in on a track named so, in a host playing the file in blocks of
    // the renderer's size, and its controller's timer on the message loop.
    auto p = aides::processeurPret(frequence, 2, c.bloc);
    // The same name as --nom-piste, set before the click so that it is known when Auto starts.
    juce::AudioProcessor::TrackProperties piste;
    piste.name = "Lead Vox";
    p->updateTrackProperties(piste);
    p->cliquerAuto();
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> lecteur(formats.createReaderFor(entree));
    ASSERT_NE(lecteur, nullptr);
    juce::AudioBuffer<float> bloc(2, c.bloc);
    juce::MidiBuffer midi;
    const auto& a = p->controleurAuto();
    // Blocks are fed until Auto has heard enough or the file ends, whichever comes first, as a
    // host would do during playback.
    for (juce::int64 lu = 0; lu < lecteur->lengthInSamples && a.etape() == quendal::autoreglage::Auto::EnEcoute;
         lu += c.bloc)
    {
        const int n = (int) std::min<juce::int64>(c.bloc, lecteur->lengthInSamples - lu);
        // The last block may be shorter than the others. Resizing without reallocating keeps the
        // same memory and makes processBlock see just the n samples that were read.
        bloc.setSize(2, n, false, false, true);
        lecteur->read(&bloc, 0, n, lu, true, true);
        p->processBlock(bloc, midi);
    }
    // Feeding blocks is not enough to finish: the controller's timer still has to run, so the test
    // waits for the Applique step, and prints the current message if it is not reached.
    ASSERT_TRUE(aides::attendre([&] { return a.etape() == quendal::autoreglage::Auto::Applique; }, 30000))
        << a.vue().message;

    EXPECT_EQ(a.vue().message, rendu.message);
    // The count is checked first, since the loop below goes through the renderer's list and a
    // missing setting would otherwise pass unnoticed. Values are then compared exactly, without
    // tolerance.
    ASSERT_EQ(rendu.valeurs.size(), 6u);
    for (const auto& [id, valeur] : rendu.valeurs)
        EXPECT_EQ(aides::brut(*p, id.toRawUTF8()), valeur) << id;
}

#endif
