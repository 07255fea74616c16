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
        // A letter with a diacritic before "rim" is a letter: "érim" reads
        // "erim", as "trim" does. A byte that is no letter is not.
        {"\xc3\xa9rim", Famille::Inconnue},
        {"\xc2\xb0rim", Famille::CaisseClaire},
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
        {"CH\xc5\x92URS", Famille::Choeurs},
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

// Letters with diacritics, capitals included, are read as their base
// letters, and the ligatures as two letters; other bytes stay as they are.
TEST(FamilleDuNom, lettresPliees)
{
    struct Cas
    {
        const char* nom;
        Famille famille;
    };
    const Cas cas[] = {
        {"Flûte", Famille::InstrumentSolo},
        {"FLÛTE", Famille::InstrumentSolo},
        {"Flute", Famille::InstrumentSolo},
        {"CHŒURS", Famille::Choeurs},
        {"Chœurs", Famille::Choeurs},
        {"CHÆURS", Famille::Inconnue},        // "chaeurs"
        {"MÉLODIE", Famille::InstrumentSolo}, // "melo"
        {"Été 2024", Famille::Inconnue},
        {"Voix épaisse", Famille::Voix},
        {"VOIX ÉPAISSE", Famille::Voix},
        {"PÏANO", Famille::Accords},
        {"Strångs", Famille::Accords},
        {"ÁRP", Famille::InstrumentSolo},
        {"ČELLO", Famille::Accords},
        {"SŪB", Famille::Sub}, // Latin Extended-A
        {"ŁEAD", Famille::InstrumentSolo},
        {"Große Caisse", Famille::Kick}, // "grosse caisse"
        {"Șnare", Famille::CaisseClaire},
        {"Bass×2", Famille::Basse},               // the sign is no letter
        {"Vox – lead", Famille::Voix},            // an en dash stays
        {"\xc3Kick", Famille::Kick},              // a cut sequence stays
        {"\xc3\x28Snare", Famille::CaisseClaire}, // so does a malformed one
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(std::string("nom \"") + c.nom + "\"");
        EXPECT_EQ(familleDuNom(c.nom), c.famille);
    }
}

// The French and spoken-word keywords, tried after all the others: each
// classifies a name that matched nothing before, and none changes a name
// the older words classify.
TEST(FamilleDuNom, motsFrancaisApresLesAutres)
{
    struct Cas
    {
        const char* nom;
        Famille famille;
    };
    const Cas cas[] = {
        {"Podcast", Famille::Voix},
        {"Invitée", Famille::Voix},
        {"Narrateur", Famille::Voix},
        {"Interview Marc", Famille::Voix},
        {"Animatrice", Famille::Voix},
        {"Dialogue", Famille::Voix},
        {"Voice Over", Famille::Voix},
        {"Speaker 2", Famille::Voix},
        {"Caisse claire", Famille::CaisseClaire},
        {"CAISSE CLAIRE", Famille::CaisseClaire},
        {"Grosse caisse", Famille::Kick},
        {"Charley", Famille::Percussions},
        {"Charleston", Famille::Percussions},
        {"Trompette", Famille::InstrumentSolo},
        {"Clarinette", Famille::InstrumentSolo},
        {"Hautbois", Famille::InstrumentSolo},
        {"Cuivres", Famille::InstrumentSolo},
        {"Cordes", Famille::Accords},
        {"Nappe", Famille::Accords},
        {"Clavier", Famille::Accords},
        // The older words decide first.
        {"Basson", Famille::Basse},                  // "bass"
        {"Podcast Bus", Famille::Bus},               // "bus"
        {"Interview Vox", Famille::Voix},            // "vox"
        {"Invités chœurs", Famille::Choeurs},        // "choeur"
        {"Speaker FX", Famille::Effets},             // "fx"
        {"Cordes Solo", Famille::InstrumentSolo},    // "solo"
        {"Trompette Lead", Famille::InstrumentSolo}, // "lead"
        {"Nappe Pad", Famille::Accords},             // "pad"
        {"Grosse caisse Kick", Famille::Kick},       // "kick"
        {"Caisse claire Rim", Famille::CaisseClaire},
        {"Charley Hat", Famille::Percussions}, // "hat"
        {"Clavier Piano", Famille::Accords},   // "piano"
        {"Dialogue Amb", Famille::Effets},     // "amb"
        {"Voice Choir", Famille::Choeurs},     // "choir"
        {"Trompette Str", Famille::Accords},   // "str"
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
