/*
 * Checks the French text that sums up an automatic setting, from the formatting of single numbers
 * up to the whole line. The line is built from a classification, a zone, a conclusion and a sample
 * rate. Most cases start from a copy of an earlier conclusion and change one or two fields, so a
 * difference in the text can be traced to them.
 */
#include "autovox/Ligne.h"
#include "quendal/Texte.h"

#include <gtest/gtest.h>

using namespace sorvelin::autovox;
using quendal::fr;
using quendal::mixauto::Famille;

TEST(Ligne, textesDeFrequenceEtDeNiveau)
{
    const struct
    {
        double hz;
        // The unit is chosen before rounding, so 999.6 stays in hertz as "1000 Hz". In kilohertz,
        // a decimal that rounds to zero is dropped (1040 gives "1 kHz"), and from 10 kHz up whole
        // numbers are shown (12500 gives "13 kHz").
        const char* texte;
    } cas[] = {{630, "630 Hz"},   {999.6, "1000 Hz"}, {2000, "2 kHz"},  {2519.8, "2,5 kHz"}, {12500, "13 kHz"},
               {16000, "16 kHz"}, {1040, "1 kHz"},    {9960, "10 kHz"}, {1960, "2 kHz"},     {4449, "4,4 kHz"}};
    for (const auto& c : cas)
        EXPECT_EQ(texteHz(c.hz), c.texte) << c.hz;
    EXPECT_EQ(texteDb(1.84), "1,8");
    EXPECT_EQ(texteDb(0.0), "0,0");
    EXPECT_EQ(nomCourt(Famille::Choeurs), fr("chœurs"));
    EXPECT_EQ(nomCourt(Famille::Voix), "");
}

TEST(Ligne, formes)
{
    const Classement voix;
    const Zone zone{100, 16000};
    Conclusion c;
    c.resonances = 60;
    c.profondeur = 115;
    // Three humps go in but only the first two are named, in the order given; 5 kHz is left out.
    c.bosses = {{2519.8, 6.0, 0.0, 0.0}, {630.0, 5.0, 0.0, 0.0}, {5000.0, 4.0, 0.0, 0.0}};
    c.retrait = 1.84;
    EXPECT_EQ(ligneDiagnostic(voix, zone, c, 48000.0),
              fr("Voix : Résonances 60 %, Profondeur 115 %, zone 100 Hz – 16 kHz → ~1,8 dB retirés sur ce qui "
                 "ressort (2,5 kHz, 630 Hz)"));

    auto une = c;
    // A depth of 100 % is not written. The conclusions copied from this one inherit it, so their
    // lines have no depth either.
    une.profondeur = 100;
    une.bosses.resize(1);
    EXPECT_EQ(ligneDiagnostic(voix, zone, une, 48000.0),
              fr("Voix : Résonances 60 %, zone 100 Hz – 16 kHz → ~1,8 dB retirés sur ce qui ressort (2,5 kHz)"));

    auto rien = une;
    rien.bosses.clear();
    EXPECT_EQ(ligneDiagnostic(voix, zone, rien, 48000.0),
              fr("Voix : Résonances 60 %, zone 100 Hz – 16 kHz → rien ne ressort nettement : réglage de base"));
    auto faible = une;
    // The hump is still there, but a removal of 0.29 dB must read exactly as if nothing stood out.
    faible.retrait = 0.29;
    EXPECT_EQ(ligneDiagnostic(voix, zone, faible, 48000.0), ligneDiagnostic(voix, zone, rien, 48000.0));

    auto immobiles = rien;
    // With no hump left, a non-zero count of unmoving ones changes the explanation, not the
    // settings shown.
    immobiles.immobiles = 2;
    EXPECT_EQ(ligneDiagnostic(voix, zone, immobiles, 48000.0),
              fr("Voix : Résonances 60 %, zone 100 Hz – 16 kHz → ce qui ressort ne bouge pas avec la correction "
                 "(des notes ?) : réglage de base"));

    Classement basse;
    basse.instrument = true;
    basse.famille = Famille::Basse;
    Conclusion base = rien;
    base.resonances = 30;
    base.profondeur = 70;
    const Zone zoneBasse{150, 8000};
    EXPECT_EQ(ligneDiagnostic(basse, zoneBasse, base, 48000.0),
              fr("Instrument (basse) : Résonances 30 %, Profondeur 70 %, zone 150 Hz – 8 kHz "
                 "→ rien ne ressort nettement : réglage de base"));
    // These families add no name in brackets. `instrument` stays true, so even the voice family is
    // announced as an instrument.
    for (auto f : {Famille::Inconnue, Famille::Bus, Famille::Voix})
    {
        basse.famille = f;
        EXPECT_TRUE(ligneDiagnostic(basse, zoneBasse, base, 48000.0).startsWith(fr("Instrument : Résonances 30 %")));
    }
}

// The zone is shown up to half the capture's rate: above it the engine acts
// on nothing. Only the text stops there; the zone chosen stays.
TEST(Ligne, zoneMontreeJusquALaMoitieDeLaFrequence)
{
    Classement instrument;
    instrument.instrument = true;
    Conclusion c;
    c.resonances = 45;
    const struct
    {
        Zone zone;
        double frequence;
        const char* texte;
    } cas[] = {
        {{150, 8000}, 8000.0, "zone 150 Hz – 4 kHz"},
        {{150, 8000}, 16000.0, "zone 150 Hz – 8 kHz"},   // exactly half: as it is
        {{150, 8000}, 11025.0, "zone 150 Hz – 5,5 kHz"}, // 5512.5 Hz
        {{150, 16000}, 22050.0, "zone 150 Hz – 11 kHz"},
        {{150, 20000}, 44100.0, "zone 150 Hz – 20 kHz"},
        {{5000, 20000}, 8000.0, "zone 4 kHz – 4 kHz"}, // both edges stop there
        {{150, 8000}, 0.0, "zone 150 Hz – 8 kHz"},     // no rate: as it is
    };
    // For instance, half of 22050 Hz is 11025 Hz, so a high edge of 16 kHz is shown as 11 kHz,
    // while at 44100 Hz an edge of 20 kHz lies below half and stays.
    for (const auto& k : cas)
    {
        SCOPED_TRACE(k.frequence);
        // Only the zone is looked for, so the rest of the wording can change without breaking
        // these cases.
        EXPECT_TRUE(ligneDiagnostic(instrument, k.zone, c, k.frequence).contains(fr(k.texte)))
            << ligneDiagnostic(instrument, k.zone, c, k.frequence);
    }
}
