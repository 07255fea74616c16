/*
 * Pins down how a track's name, pitch figures and band shares become an instrument family,
 * starting values and a frequency zone. Made-up listening results feed the classification and
 * made-up power spectra feed the zone search, so no audio is processed here. Cases sit in tables,
 * and the trace names the row that failed. Some rows differ from a neighbour in a single figure,
 * which holds a decision in place from both sides.
 */
#include "autovox/Classement.h"
#include "autovox/Zone.h"
#include "quendal/Texte.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sorvelin::autovox;
using quendal::mixauto::Famille;

namespace
{
// A clearly sung vocal: periodic, moving pitch, voiced most of the time.
Ecoute voixChantee()
{
    Ecoute e;
    e.clarteMediane = 0.9;
    e.sautMedian = 20.0;
    e.f0Median = 220.0;
    e.partVoisee = 0.7;
    e.partStable = 0.1;
    return e;
}

// Band shares: 20–60, 60–150, 150–400, 400–2k, 2–6k, 6–14k Hz.
quendal::Analyseur::Bilan bilan(double p20, double p60, double p2k, double p6k, bool muet = false)
{
    // A non-zero energieBandes lets the shares count. The 150–400 Hz and 400 Hz–2 kHz shares stay
    // at -10 and -3, so a case varies just the two lowest and the two highest bands.
    quendal::Analyseur::Bilan b;
    b.energieBandes = 1.0;
    b.parts[0] = p20;
    b.parts[1] = p60;
    b.parts[2] = -10.0;
    b.parts[3] = -3.0;
    b.parts[4] = p2k;
    b.parts[5] = p6k;
    b.muet = muet;
    return b;
}
} // namespace

TEST(Classement, leNomDecideDAbordLeSonCorrigeOuComplete)
{
    const Ecoute instrumental; // nothing voiced
    const struct
    {
        const char* nom;
        Ecoute ecoute;
        quendal::Analyseur::Bilan bilan;
        Famille famille;
        // True in the rows where the name's family stands. False where the sound chose, even when
        // it overruled a name as in the Hats row, and where no family was found.
        bool confirmee;
    } cas[] = {
        {"Lead Vox", instrumental, bilan(-30, -20, -10, -20), Famille::Voix, true},
        // A bass with no low end but a bright top: the spectrum wins.
        {"Bass DI", instrumental, bilan(-30, -14, -3, -10), Famille::Percussions, false},
        {"Bass DI", instrumental, bilan(-20, -5, -10, -20), Famille::Basse, true},
        // Silent for the loudness meter: the name stands.
        {"Kick", instrumental, bilan(-40, -40, -40, -40, true), Famille::Kick, true},
        {"Hats", instrumental, bilan(-10, -3, -20, -20), Famille::Basse, false},
        // No usable name: the sound fills it in.
        {"", voixChantee(), bilan(-30, -20, -10, -20), Famille::Voix, false},
        {"   ", voixChantee(), bilan(-30, -20, -10, -20), Famille::Voix, false},
        {"Piste 7", voixChantee(), bilan(-10, -3, -10, -20), Famille::Basse, false},
        {"Audio 1",
         []
         {
             // Only the voiced share is set. The next row has the same name and band shares with
             // nothing voiced and becomes Percussions; being voiced 0.6 of the time is enough to
             // prevent that.
             Ecoute e;
             e.partVoisee = 0.6;
             return e;
         }(),
         bilan(-30, -20, -3, -20), Famille::Inconnue, false},
        {"Audio 1", instrumental, bilan(-30, -20, -3, -20), Famille::Percussions, false},
        {"Drum Bus", instrumental, bilan(-2, -3, -3, -8), Famille::Sub, false},
        {"Mix", instrumental,
         []
         {
             // Same shares as the Drum Bus row, which gives Sub. With energieBandes at 0 they no
             // longer count, and the family stays unknown.
             auto b = bilan(-2, -3, -3, -8);
             b.energieBandes = 0.0;
             return b;
         }(),
         Famille::Inconnue, false},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        const auto r = classer(c.nom, c.ecoute, c.bilan);
        EXPECT_EQ(r.famille, c.famille);
        EXPECT_EQ(r.familleConfirmee, c.confirmee);
    }

    // The 20–60 Hz share decides whether a sung sound is a voice.
    EXPECT_TRUE(classer({}, voixChantee(), bilan(-30, -20, -10, -20)).voixEntendue);
    // Same pitch figures as the line above: raising the 20–60 Hz share from -30 to -10 is enough
    // to lose the voice.
    EXPECT_FALSE(classer({}, voixChantee(), bilan(-10, -20, -10, -20)).voixEntendue);
    Ecoute fixe = voixChantee();
    fixe.partStable = 0.5; // a fixed-pitch instrument
    EXPECT_FALSE(voixDuSon(fixe));
    Ecoute inconnue = voixChantee();
    // Ordered comparisons with NaN are false, so the voice test has to be written so that an
    // unusable clarity ends in a refusal.
    inconnue.clarteMediane = std::nan("");
    EXPECT_FALSE(voixDuSon(inconnue));
}

TEST(Classement, modeEtValeursDeBase)
{
    const struct
    {
        const char* nom;
        bool instrument;
        double frequenceBase;
        // Compared with resonancesBase and resonancesMax. The maximum is 10 above the base except
        // in the two vocal rows, where it is 60 for both.
        int base, max;
    } cas[] = {
        {"Lead Vox", false, 100, 60, 60}, {"Back Vocals", false, 150, 55, 60}, {"Gtr Solo", true, 150, 50, 60},
        {"Snare", true, 150, 40, 50},     {"Riser FX", true, 200, 35, 45},     {"Kick", true, 150, 30, 40},
        {"Sub Bass", true, 150, 25, 35},  {"Piano", true, 150, 45, 55},        {"Stereo Out", true, 150, 45, 55},
    };
    // Silent and without band energy, so the values expected below can come only from the name.
    auto b = bilan(-1, -1, -1, -1, true);
    b.energieBandes = 0.0;
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        const auto r = classer(c.nom, {}, b);
        EXPECT_EQ(r.instrument, c.instrument);
        EXPECT_EQ(r.frequenceBase, c.frequenceBase);
        EXPECT_EQ(r.resonancesBase, c.base);
        EXPECT_EQ(r.resonancesMax, c.max);
    }
    // Hi-hats named as such and bright enough: 2 kHz up.
    EXPECT_EQ(classer("Hats", {}, bilan(-30, -30, -3, -3)).frequenceBase, 2000.0);
}

TEST(Zone, arrondi)
{
    // The expected values fit steps that grow with frequency: 5 below 100 Hz, 10 in the hundreds,
    // 100 in the low thousands, 500 above 10 kHz. 97.5 lies halfway between 95 and 100 and goes
    // up.
    EXPECT_EQ(arrondi(95), 95);
    EXPECT_EQ(arrondi(97.5), 100);
    EXPECT_EQ(arrondi(997), 1000);
    EXPECT_EQ(arrondi(1234), 1200);
    EXPECT_EQ(arrondi(12345), 12500);
    EXPECT_EQ(arrondi(226.3), 230);
}

namespace
{
// A spectrum flat from `debut` to `fin` Hz at power 1, `fond` elsewhere.
Spectre plateau(double debut, double fin, double fond, double frequence = 48000.0)
{
    // Bin spacing of a 4096-point transform, 11.72 Hz at 48 kHz; its 2049 bins run from 0 Hz to
    // half the rate.
    const double hz = frequence / 4096.0;
    std::vector<double> p(2049, fond);
    for (size_t k = 0; k < p.size(); ++k)
        if (k * hz >= debut && k * hz <= fin)
            p[k] = 1.0;
    return Spectre(p, hz);
}
} // namespace

TEST(Zone, bordsDeLaZone)
{
    // The band centred at 254 Hz is the lowest within 24 dB: it starts at 226.3 Hz.
    const double c254 = 20.0 * std::pow(2.0, 11.0 / 3.0);
    EXPECT_NEAR(c254, 254.0, 0.05);
    // The plateau starts at 241.3 Hz, inside the band that runs from 226.3 to 285.1 Hz. The lower
    // edge therefore follows the band, not the plateau, and 226.3 rounds to 230.
    auto z = zoneTraitee(plateau(c254 * 0.95, 9000.0, 1e-6), 48000.0, 100.0, false);
    EXPECT_EQ(z.bas, 230.0);
    EXPECT_EQ(z.haut, 10000.0);

    // In the two-octave row the lowest band starts at 2873.5 Hz. Four times that is 11494, hence
    // 11500; widening from the rounded 2900 would give 11600. In the 5 kHz row the same rule gives
    // 20000, beyond the 18 kHz reached by the instrument row above. The silent row has power in
    // bin 0 only, at 0 Hz.
    const struct
    {
        const char* nom;
        Spectre spectre;
        double base;
        bool instrument;
        double bas, haut;
    } cas[] = {
        {"voix: 100 Hz au moins, 16 kHz au plus", plateau(30, 20000, 1e-9), 100, false, 100, 16000},
        {"instrument: jusqu'a 18 kHz", plateau(30, 20000, 1e-9), 150, true, 150, 18000},
        {"instrument: 8 kHz au moins", plateau(300, 3000, 1e-9), 150, true, 290, 8000},
        {"jamais au-dessus de 5 kHz en bas", plateau(7000, 9000, 1e-9), 150, true, 5000, 20000},
        {"deux octaves au moins", plateau(3000, 4000, 1e-9), 2000, true, 2900, 11500},
        {"silence: tout compte", plateau(0, 0, 0.0), 150, false, 150, 16000},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        z = zoneTraitee(c.spectre, 48000.0, c.base, c.instrument);
        EXPECT_EQ(z.bas, c.bas);
        EXPECT_EQ(z.haut, c.haut);
    }
}
