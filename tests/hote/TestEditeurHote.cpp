#include "aides/Attente.h"
#include "aides/Hote.h"
#include "editeur/Outils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// What the X server shows of a window, through ImageMagick's `import`; a null
// image when the tool is missing or fails.
juce::Image capturer(juce::ComponentPeer& peer, const juce::File& fichier)
{
    const juce::File import("/usr/bin/import");
    if (!import.existsAsFile())
        return {};
    fichier.deleteFile();
    juce::ChildProcess p;
    const auto fenetre = juce::String((juce::pointer_sized_uint) peer.getNativeHandle());
    if (!p.start(juce::StringArray{import.getFullPathName(), "-window", fenetre, fichier.getFullPathName()}))
        return {};
    p.waitForProcessToFinish(20000);
    return juce::ImageFileFormat::loadFrom(fichier);
}

// The framework's X11 windows need a window manager. Under a bare virtual
// display (CI runs the tests under xvfb-run) this starts openbox for the
// length of a test, and stops it after; a desktop's own is left alone.
class GestionnaireDeFenetres
{
  public:
    GestionnaireDeFenetres()
    {
        if (present() || !juce::File("/usr/bin/openbox").existsAsFile())
            return;
        // Started again if it quits at once: the virtual display may still be
        // resetting after the previous test's program left it.
        aides::attendre(
            [this]
            {
                if (!openbox.isRunning())
                    openbox.start(juce::StringArray{"/usr/bin/openbox", "--sm-disable"}, 0);
                return present();
            },
            15000);
    }
    ~GestionnaireDeFenetres()
    {
        if (openbox.isRunning())
            openbox.kill();
    }

    // A window manager announces itself on the root window.
    static bool present()
    {
        juce::ChildProcess xprop;
        if (!xprop.start(juce::StringArray{"/usr/bin/xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}))
            return false;
        return xprop.readAllProcessOutput().contains("window id");
    }

  private:
    juce::ChildProcess openbox;
};

// A few seconds of a buzzy tone, so the display has something to show.
void jouer(juce::AudioPluginInstance& p)
{
    juce::AudioBuffer<float> b(2, 512);
    juce::MidiBuffer midi;
    double phase = 0.0;
    for (int i = 0; i < 2 * 48000 / 512; ++i)
    {
        for (int s = 0; s < 512; ++s)
        {
            phase += 180.0 / 48000.0;
            phase -= std::floor(phase);
            b.setSample(0, s, 0.2f * (float) (2.0 * phase - 1.0));
            b.setSample(1, s, b.getSample(0, s));
        }
        p.processBlock(b, midi);
    }
}

struct Format
{
    const char* nom;
    const char* chemin;
    const char* uri;
};

void PrintTo(const Format& f, std::ostream* flux)
{
    *flux << f.nom;
}

const Format formats[] = {{"VST3", SORVELIN_VST3, ""}, {"LV2", SORVELIN_LV2, SORVELIN_LV2_URI}};

class HoteEditeur : public ::testing::TestWithParam<Format>
{
};
} // namespace

// The built plug-in, hosted by the framework's own hosting classes: its
// window opens at 700 x 480, follows the host between the limits and comes
// back to the nearest allowed size from outside them, in both formats. Each
// size that fits on the screen is captured from the X server when
// ImageMagick is there.
TEST_P(HoteEditeur, fenetreOuverteRedimensionneeEtCapturee)
{
    const GestionnaireDeFenetres gestionnaire;
    if (!GestionnaireDeFenetres::present())
        GTEST_SKIP() << "pas de gestionnaire de fenêtres (openbox et xprop manquent)";

    aides::Hote hote;
    const auto types = hote.decrire(GetParam().chemin, GetParam().nom, GetParam().uri);
    ASSERT_EQ(types.size(), 1);
    juce::String erreur;
    auto p = hote.charger(*types[0], 48000, 512, erreur);
    ASSERT_NE(p, nullptr) << erreur;
    p->prepareToPlay(48000, 512);
    jouer(*p);

    std::unique_ptr<juce::AudioProcessorEditor> editeur(p->createEditorIfNeeded());
    ASSERT_NE(editeur, nullptr);
    editeur->setName(juce::String("Sorvelin (") + GetParam().nom + ")");
    editeur->addToDesktop(0);
    editeur->setTopLeftPosition(0, 0);
    editeur->setVisible(true);
    aides::pomper(300);
    EXPECT_EQ(editeur->getWidth(), 700);
    EXPECT_EQ(editeur->getHeight(), 480);
    auto* peer = editeur->getPeer();
    ASSERT_NE(peer, nullptr);

    struct Cas
    {
        int w, h, attenduW, attenduH;
    };
    for (const auto& c : {Cas{700, 480, 700, 480}, Cas{560, 400, 560, 400}, Cas{1300, 900, 1300, 900},
                          Cas{2000, 100, 1300, 400}, Cas{100, 2000, 560, 900}})
    {
        const auto nom = juce::String(c.w) + "x" + juce::String(c.h);
        SCOPED_TRACE(nom);
        // VST3 lets the host ask the plug-in for its nearest size; in LV2 the
        // window takes the host's size, keeps to its limits and tells the
        // host the size it kept.
        const bool horsLimites = c.w != c.attenduW || c.h != c.attenduH;
        editeur->setSize(c.w, c.h);
        aides::attendre([&] { return editeur->getWidth() == c.attenduW && editeur->getHeight() == c.attenduH; }, 2000);
        EXPECT_EQ(editeur->getWidth(), c.attenduW);
        EXPECT_EQ(editeur->getHeight(), c.attenduH);
        if (horsLimites)
            continue;

        // What lies off the screen cannot be captured (CI's virtual display
        // is 1280 pixels wide): the size is checked, not the picture.
        const auto ecran = juce::Desktop::getInstance().getDisplays().getTotalBounds(true);
        if (!ecran.contains(editeur->getScreenBounds()))
            continue;

        // The display panel is light, the picture around it dark, once the
        // plug-in has painted at the new size.
        const auto fichier =
            outils::artefact("hote-" + juce::String(GetParam().nom).toLowerCase() + "-" + nom + ".png");
        juce::Image image;
        auto peinte = [&]
        {
            return image.getWidth() == c.w && image.getHeight() == c.h &&
                   outils::luminosite(image, {40, 100, c.w - 80, 60}) > 0.7f &&
                   outils::luminosite(image, {16, c.h - 15, c.w - 60, 12}) < 0.35f;
        };
        aides::attendre(
            [&]
            {
                image = capturer(*peer, fichier);
                return !image.isValid() || peinte();
            },
            5000);
        if (image.isValid())
        {
            EXPECT_TRUE(peinte()) << fichier.getFullPathName();
        }
    }
    // The framework's embedding answers each move of the plug-in's window
    // with a callback that does not check its window still exists: let the
    // last ones run before closing. Closed while on screen, as hosts do (taken
    // off the desktop first, the embedding would touch a window already gone).
    aides::pomper(500);
    editeur.reset();
    aides::pomper(200);
    p->releaseResources();
}

INSTANTIATE_TEST_SUITE_P(Formats, HoteEditeur, ::testing::ValuesIn(formats),
                         [](const auto& cas) { return std::string(cas.param.nom); });
