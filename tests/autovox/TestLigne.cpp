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
    Conclusion voix;
    voix.resonances = 60;
    voix.profondeur = 115;
    voix.bas = 100;
    voix.haut = 16000;
    voix.bosses = {{2519.8, 6.0, 0.0, 0.0}, {630.0, 5.0, 0.0, 0.0}, {5000.0, 4.0, 0.0, 0.0}};
    voix.retrait = 1.84;
    EXPECT_EQ(ligneDiagnostic(voix),
              fr("Voix : Résonances 60 %, Profondeur 115 %, zone 100 Hz – 16 kHz → ~1,8 dB retirés sur ce qui "
                 "ressort (2,5 kHz, 630 Hz)"));

    auto une = voix;
    une.profondeur = 100;
    une.bosses.resize(1);
    EXPECT_EQ(ligneDiagnostic(une),
              fr("Voix : Résonances 60 %, zone 100 Hz – 16 kHz → ~1,8 dB retirés sur ce qui ressort (2,5 kHz)"));

    auto rien = une;
    rien.bosses.clear();
    EXPECT_EQ(ligneDiagnostic(rien),
              fr("Voix : Résonances 60 %, zone 100 Hz – 16 kHz → rien ne ressort nettement : réglage de base"));
    auto faible = une;
    faible.retrait = 0.29;
    EXPECT_EQ(ligneDiagnostic(faible), ligneDiagnostic(rien));

    auto immobiles = rien;
    immobiles.immobiles = 2;
    EXPECT_EQ(ligneDiagnostic(immobiles),
              fr("Voix : Résonances 60 %, zone 100 Hz – 16 kHz → ce qui ressort ne bouge pas avec la correction "
                 "(des notes ?) : réglage de base"));

    Conclusion basse = rien;
    basse.instrument = true;
    basse.famille = Famille::Basse;
    basse.resonances = 30;
    basse.profondeur = 70;
    basse.bas = 150;
    basse.haut = 8000;
    EXPECT_EQ(ligneDiagnostic(basse), fr("Instrument (basse) : Résonances 30 %, Profondeur 70 %, zone 150 Hz – 8 kHz "
                                         "→ rien ne ressort nettement : réglage de base"));
    for (auto f : {Famille::Inconnue, Famille::Bus, Famille::Voix})
    {
        basse.famille = f;
        EXPECT_TRUE(ligneDiagnostic(basse).startsWith(fr("Instrument : Résonances 30 %")));
    }
}
