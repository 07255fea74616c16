#include "quendal/mixauto/FamilleDuNom.h"

#include <gtest/gtest.h>

#include <string>

using quendal::mixauto::Famille;
using quendal::mixauto::familleDuNom;
using quendal::mixauto::libelleCourt;

TEST(FamilleDuNom, tableDesNoms)
{
    struct Cas
    {
        const char* nom;
        Famille famille;
    };
    const Cas cas[] = {
        // A bus is recognised before any instrument word.
        {"Drum Bus", Famille::Bus},
        {"Kick/Snare", Famille::Bus},
        {"Stereo Out", Famille::Bus},
        {"OUTPUT 2", Famille::Bus},
        {"Out 3", Famille::Bus},
        {"out1", Famille::Bus},
        {"GRP Guitars", Famille::Bus},
        {"FX Bus", Famille::Bus},
        {"Vox Sum", Famille::Bus},
        {"Master", Famille::Bus},
        {"Main Out", Famille::Inconnue},
        // Kick: anywhere, or "bd" only at the start.
        {"BD 01", Famille::Kick},
        {"Kick In", Famille::Kick},
        {"Abdul", Famille::Inconnue},
        // Snare: "rim" only at the start of a word.
        {"Rimshot", Famille::CaisseClaire},
        {"snare rim", Famille::CaisseClaire},
        {"Top-Rim", Famille::CaisseClaire},
        {"2rim", Famille::CaisseClaire},
        {"Trim Gtr", Famille::InstrumentSolo},
        {"Prime", Famille::Inconnue},
        {"trim rim", Famille::CaisseClaire},
        {"SN top", Famille::CaisseClaire},
        {"Claps", Famille::CaisseClaire},
        // A byte above 127 before "rim" is not a letter for isalpha.
        {"\xc3\xa9rim", Famille::CaisseClaire},
        {"Drum Loop", Famille::Batterie},
        {"Hats", Famille::Percussions},
        {"Sub Bass", Famille::Sub},
        {"808", Famille::Sub},
        {"Bass DI", Famille::Basse},
        {"Back Vocals", Famille::Choeurs},
        {"Lead Vox", Famille::Voix},
        {"Vocal FX", Famille::Voix},
        {"Rap", Famille::Voix},
        {"Ch\xc5\x93urs", Famille::Choeurs},
        {"CH\xc5\x92URS", Famille::Inconnue},
        {"Choeur", Famille::Choeurs},
        {"Riser FX", Famille::Effets},
        {"Strings", Famille::Accords},
        {"Stratocaster", Famille::Accords},
        {"Rhodes", Famille::Accords},
        {"Sax", Famille::InstrumentSolo},
        {"Arp Synth", Famille::InstrumentSolo},
        {"Piste 1", Famille::Inconnue},
        {"", Famille::Inconnue},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(std::string("nom \"") + c.nom + "\"");
        EXPECT_EQ(familleDuNom(c.nom), c.famille);
    }
}

TEST(FamilleDuNom, valeursEtLibelles)
{
    struct Cas
    {
        Famille famille;
        int valeur;
        const char* libelle;
    };
    const Cas cas[] = {
        {Famille::Kick, 0, "kick"},
        {Famille::CaisseClaire, 1, "caisse claire"},
        {Famille::Percussions, 2, "charley / percus"},
        {Famille::Basse, 3, "basse"},
        {Famille::Sub, 4, "sub / 808"},
        {Famille::Voix, 5, ""},
        {Famille::Choeurs, 6, "ch\xc5\x93urs"},
        {Famille::InstrumentSolo, 7, "instrument solo"},
        {Famille::Accords, 8, "accords / nappes"},
        {Famille::Effets, 9, "effets"},
        {Famille::Batterie, 10, "batterie"},
        {Famille::Inconnue, 11, ""},
        {Famille::Bus, 12, ""},
    };
    for (const auto& c : cas)
    {
        EXPECT_EQ(static_cast<int>(c.famille), c.valeur);
        EXPECT_STREQ(libelleCourt(c.famille), c.libelle);
    }
}
