/*
 * Feeds synthetic captures to regler and checks the Decision that comes back. Signals from signaux
 * or plain lambdas fill a JUCE buffer, regler turns it into a choice, a line of text and a
 * diagnostic, and verifierIssue accepts either a refusal or a usable result. The first test needs
 * no particular setting, just an orderly outcome for odd sounds and odd track names. The other two
 * pin exact values, one on the detailed curve of a voice, one on the line shown at a low sample
 * rate.
 */
#include "aides/Signaux.h"
#include "autovox/Regler.h"
#include "quendal/Texte.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace sorvelin::autovox;
using quendal::fr;

namespace
{
constexpr double frequence = 48000.0;
// Four seconds, 192000 samples. Vectors indexed by the lambdas given to stereo must hold at least
// this many values.
constexpr int n = 4 * 48000;

juce::AudioBuffer<float> stereo(const std::function<float(int, int)>& echantillon)
{
    // The buffer starts uninitialised, so the loops below must write both channels in full.
    juce::AudioBuffer<float> b(2, n);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample(c, i, echantillon(c, i));
    return b;
}

// Either one of the two messages and no line, or finite values and a line.
void verifierIssue(const Decision& r)
{
    if (r.erreur.isNotEmpty())
    {
        EXPECT_TRUE(r.erreur == fr("le son entendu est vide") || r.erreur == fr("je n'ai pas entendu assez de son"))
            << r.erreur;
        EXPECT_TRUE(r.texte.isEmpty());
        // After a refusal the choice is left unchecked: nothing here requires its values to mean
        // anything.
        return;
    }
    for (const float v : {r.choix.resonances, r.choix.profondeur, r.choix.bas, r.choix.haut})
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_TRUE(r.texte.isNotEmpty());
}
} // namespace

TEST(Regler, capturesEtNomsQuelconques)
{
    const auto voix = signaux::voixSynthetique(n, frequence);
    const auto bruit = signaux::bruitBlanc(n, 9);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The captures are built while this array is initialised, so voix and bruit must exist before
    // it. The 1e-40 case lies below the smallest normal float, about 1.2e-38, and the infinities
    // have opposite signs in the two channels, so that summing them would give NaN.
    const struct
    {
        const char* nom;
        juce::AudioBuffer<float> capture;
    } cas[] = {
        {"silence", stereo([](int, int) { return 0.0f; })},
        {"ecretee", stereo([&](int, int i) { return voix[(size_t) i] > 0.0f ? 1.0f : -1.0f; })},
        {"continu", stereo([&](int, int i) { return 0.5f + 0.1f * bruit[(size_t) i]; })},
        {"continu seul", stereo([](int, int) { return 0.25f; })},
        {"denormaux", stereo([&](int, int i) { return 1e-40f * (bruit[(size_t) i] > 0.0f ? 1.0f : -1.0f); })},
        {"que des NaN", stereo([&](int, int) { return nan; })},
        {"voix et infinis",
         stereo([&](int c, int i) { return i % 1000 == 0 ? (c == 0 ? inf : -inf) : voix[(size_t) i]; })},
        {"enorme", stereo([&](int, int i) { return 1e30f * voix[(size_t) i]; })},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        const auto r = regler(c.capture, frequence, "Lead Vox", {});
        verifierIssue(r);
        const auto& d = r.diagnostic.conclusion;
        // Checked outside verifierIssue because the diagnostic has to stay finite even when the
        // capture is refused.
        EXPECT_TRUE(std::isfinite(d.retrait) && std::isfinite(d.creux) && std::isfinite(d.cible));
    }

    const auto capture = stereo([&](int c, int i) { return voix[(size_t) i] * (c == 0 ? 1.0f : 0.8f); });
    // Malformed UTF-8: 0xC3 announces a continuation byte but 0x28 is not one, and 0xFF never
    // occurs in UTF-8. The final 0 ends the string for fromUTF8.
    const char invalide[] = {'V', 'o', (char) 0xC3, (char) 0x28, (char) 0xFF, 'x', 0};
    for (const juce::String& nom :
         {juce::String(), juce::String("   \t "), fr("Chœurs de l'église"), juce::String::fromUTF8(invalide),
          juce::String::repeatedString("Voix ", 20000), juce::String(juce::CharPointer_UTF8("\xf0\x9f\x8e\xa4 chant"))})
    {
        // One of the names is 100000 characters long, so the trace keeps the first 30.
        SCOPED_TRACE(nom.substring(0, 30));
        verifierIssue(regler(capture, frequence, nom, {}));
    }
}

// The full account the caller may ask for: every strength from -1 to 2.
TEST(Regler, courbeComplete)
{
    juce::AudioBuffer<float> capture(1, n);
    const auto v = signaux::resonance(signaux::voixSynthetique(n, frequence), 2500.0, 9.0, 8.0, frequence);
    capture.copyFrom(0, 0, v.data(), n);
    // The last argument asks for the full curve, which the checks below read.
    const auto r = regler(capture, frequence, "Lead Vox", {}, true);
    ASSERT_TRUE(r.erreur.isEmpty()) << r.erreur;
    const auto& d = r.diagnostic.conclusion;
    // A voice: "resonances" stays at 60, so the keys are depths from 70 to
    // 150; the thirteen strengths give nine of them, the search may add some.
    ASSERT_GE(d.courbe.size(), 9u);
    EXPECT_EQ(d.courbe.front()[1], 70.0);
    EXPECT_EQ(d.courbe.back()[1], 150.0);
    // Strictly increasing depths prove both that the curve is sorted and that no depth appears
    // twice.
    for (size_t i = 1; i < d.courbe.size(); ++i)
        EXPECT_LT(d.courbe[i - 1][1], d.courbe[i][1]);
    EXPECT_EQ(r.diagnostic.classement.famille, quendal::mixauto::Famille::Voix);
    EXPECT_TRUE(r.diagnostic.classement.familleConfirmee);
    EXPECT_EQ(d.resonances, 60);
    EXPECT_EQ(r.choix.resonances, (float) d.resonances);
    EXPECT_EQ(r.choix.profondeur, (float) d.profondeur);
}

// An instrument at 8 kHz: the zone set reaches 8 kHz, as the analysis
// computes it whatever the rate, while the line shows it up to 4 kHz.
TEST(Regler, aHuitKilohertzLaLigneMontreLaZoneJusquAQuatre)
{
    constexpr double huitKHz = 8000.0;
    // Six seconds at 8 kHz, 48000 samples.
    constexpr int longueur = 6 * 8000;
    juce::AudioBuffer<float> capture(1, longueur);
    const auto son = signaux::bruitBlanc(longueur, 4);
    for (int i = 0; i < longueur; ++i)
        capture.setSample(0, i, 0.3f * son[(size_t) i]);
    const auto r = regler(capture, huitKHz, "Guitare Gtr", {});
    ASSERT_TRUE(r.erreur.isEmpty()) << r.erreur;
    EXPECT_TRUE(r.diagnostic.classement.instrument);
    // The choice keeps 8000 Hz although the spectrum ends at 8000 / 2 = 4000 Hz; the limit applies
    // to the text alone.
    EXPECT_EQ(r.choix.haut, 8000.0f);
    EXPECT_TRUE(r.texte.contains(fr(" – 4 kHz"))) << r.texte;
    EXPECT_FALSE(r.texte.contains(fr("8 kHz"))) << r.texte;
}
