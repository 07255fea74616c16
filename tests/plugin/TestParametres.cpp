/*
 * Pins down the parameters as a host meets them: order, names, ranges, rounding, and text in both
 * directions. Values go in as plain numbers through aides::regler, or as typed text that
 * getValueForText turns into a normalised value for setValueNotifyingHost. They are then read back
 * as plain values with aides::brut, after the parameter has bounded and rounded them. The zone
 * edges get the closest look, with their logarithmic scale, uneven step and own text format.
 */
#include "aides/Processeur.h"
#include "quendal/Texte.h"

#include <gtest/gtest.h>

using quendal::fr;

namespace
{
struct Attendu
{
    const char* id;
    const char* nom;
    // Plain value in the parameter's own unit, not normalised: 60 for "resonances", not 0.6.
    float valeur;
    const char* texte;
    // Unit the host shows beside the text. The zone edges leave it empty because their text
    // already carries Hz or kHz.
    const char* label;
};

// Host order, names, defaults and default texts of a fresh instance.
const Attendu parametresAttendus[] = {
    {"resonances", "Résonances", 60.0f, "60", ""},
    {"equilibre", "Équilibre", 60.0f, "60", ""},
    {"brillance", "Brillance", 0.0f, "0", ""},
    {"retrait", "Écouter ce qui est retiré", 0.0f, "Non", ""},
    {"mode", "Onglet", 0.0f, "Voix", ""},
    {"profondeur", "Profondeur", 100.0f, "100", "%"},
    {"bas", "Zone traitée : début", 20.0f, "20 Hz", ""},
    {"haut", "Zone traitée : fin", 20000.0f, "20 kHz", ""},
    {"stereo", "Stéréo", 0.0f, "Liée", ""}, // added later, with its own version hint
};
} // namespace

TEST(Parametres, instanceNeuveDansLOrdreDeLHote)
{
    SorvelinProcessor p;
    const auto& liste = p.getParameters();
    // Fatal on purpose: the loop indexes the expected table by host position, and a longer list
    // would read past its end.
    ASSERT_EQ(liste.size(), (int) std::size(parametresAttendus));
    for (int i = 0; i < liste.size(); ++i)
    {
        const auto& a = parametresAttendus[i];
        SCOPED_TRACE(a.id);
        // The host list holds base-class pointers, while the ID and the version hint need the
        // derived types. The check below is fatal because the pointer is used right after it.
        auto* param = dynamic_cast<juce::RangedAudioParameter*>(liste[i]);
        ASSERT_NE(param, nullptr);
        EXPECT_EQ(param->getParameterID(), a.id);
        EXPECT_EQ(param->getVersionHint(), juce::String(a.id) == "stereo" ? 2 : 1);
        EXPECT_EQ(param->getName(100), fr(a.nom));
        EXPECT_EQ(param->getLabel(), a.label);
        EXPECT_TRUE(param->isAutomatable());
        EXPECT_FALSE(param->isMetaParameter());
        EXPECT_FALSE(param->isOrientationInverted());
        EXPECT_EQ(param->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_FLOAT_EQ(aides::brut(p, a.id), a.valeur);
        EXPECT_EQ(param->getCurrentValueAsText(), a.texte);
    }
}

TEST(Parametres, plagesEtPas)
{
    SorvelinProcessor p;
    struct Plage
    {
        const char* id;
        float debut, fin;
    };
    for (auto [id, debut, fin] :
         {Plage{"resonances", 0, 100}, Plage{"equilibre", 0, 100}, Plage{"brillance", -100, 100},
          Plage{"profondeur", 25, 300}, Plage{"bas", 20, 5000}, Plage{"haut", 1000, 20000}})
    {
        SCOPED_TRACE(id);
        const auto& plage = aides::parametre(p, id).getNormalisableRange();
        EXPECT_EQ(plage.start, debut);
        EXPECT_EQ(plage.end, fin);
    }
    // Linear parameters snap to whole numbers.
    aides::regler(p, "brillance", -12.4f);
    EXPECT_FLOAT_EQ(aides::brut(p, "brillance"), -12.0f);
    // (100 - 25) / (300 - 25) = 75 / 275, the same figure a fresh snapshot holds for this
    // parameter.
    EXPECT_NEAR(aides::parametre(p, "profondeur").convertTo0to1(100.0f), 0.272727f, 1e-6f);
    // Choice and bool: index / 1.
    aides::regler(p, "mode", 1.0f);
    EXPECT_EQ(aides::parametre(p, "mode").getCurrentValueAsText(), "Instrument");
    EXPECT_FLOAT_EQ(aides::parametre(p, "mode").getValue(), 1.0f);
}

TEST(Parametres, zoneArrondieAuHertzPuisParDixHertz)
{
    struct Cas
    {
        const char* id;
        float demande, stocke;
    };
    // The step is 1 Hz below 1000 and 10 Hz from there on, with halves going up: 250.5 gives 251,
    // 1005 gives 1010 and 12345 gives 12350. Values beyond the range stop at its ends, as 6000
    // does at 5000 for "bas".
    const Cas cas[] = {
        {"bas", 999.6f, 1000.0f},  {"bas", 1004.0f, 1000.0f},    {"bas", 1005.0f, 1010.0f},
        {"bas", 6000.0f, 5000.0f}, {"bas", 10.0f, 20.0f},        {"bas", 250.4f, 250.0f},
        {"bas", 250.5f, 251.0f},   {"haut", 12345.0f, 12350.0f}, {"haut", 500.0f, 1000.0f},
    };
    SorvelinProcessor p;
    for (const auto& c : cas)
    {
        SCOPED_TRACE(juce::String(c.id) + " " + juce::String(c.demande));
        aides::regler(p, c.id, c.demande);
        EXPECT_FLOAT_EQ(aides::brut(p, c.id), c.stocke);
    }
}

TEST(Parametres, correspondanceLogarithmique)
{
    SorvelinProcessor p;
    const auto& bas = aides::parametre(p, "bas");
    EXPECT_FLOAT_EQ(bas.convertTo0to1(20.0f), 0.0f);
    EXPECT_FLOAT_EQ(bas.convertTo0to1(5000.0f), 1.0f);
    // The middle of a logarithmic scale is the geometric mean: sqrt(20 * 5000) is about 316.23,
    // rounded to the 1 Hz step.
    EXPECT_FLOAT_EQ(bas.convertFrom0to1(0.5f), 316.0f);
    // Out-of-range plain values map to the ends.
    EXPECT_FLOAT_EQ(bas.convertTo0to1(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(bas.convertTo0to1(9000.0f), 1.0f);

    const auto& haut = aides::parametre(p, "haut");
    // Asks the range itself, because the parameter's own convertTo0to1 first snaps to a legal
    // value. 4472.14 would become 4470 and give about 0.49984, outside this tolerance.
    EXPECT_NEAR(haut.getNormalisableRange().convertTo0to1(std::sqrt(1000.0f * 20000.0f)), 0.5f, 1e-5f);
    // The same middle, about 4472.14, now rounded to the 10 Hz step used above 1000.
    EXPECT_FLOAT_EQ(haut.convertFrom0to1(0.5f), 4470.0f);
    EXPECT_FLOAT_EQ(haut.convertFrom0to1(1.0f), 20000.0f);
}

TEST(Parametres, texteHz)
{
    struct Cas
    {
        float hz;
        const char* texte;
    };
    // The format is chosen from the unrounded value, so 999.6 stays in hertz and reads "1000 Hz",
    // while 9999 keeps its single decimal and reads "10,0 kHz". From 10000 the decimals shown are
    // those needed, none for 20000 and four for 12345.6. Such values are passed straight to the
    // function; the parameter would have rounded them.
    const Cas cas[] = {
        {20.0f, "20 Hz"},         {250.4f, "250 Hz"},        {250.5f, "251 Hz"},    {999.6f, "1000 Hz"},
        {1000.0f, "1,0 kHz"},     {2500.0f, "2,5 kHz"},      {9999.0f, "10,0 kHz"}, {10000.0f, "10 kHz"},
        {12345.0f, "12,345 kHz"}, {12345.6f, "12,3456 kHz"}, {20000.0f, "20 kHz"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(SorvelinProcessor::texteHz(c.hz), c.texte) << c.hz;

    // The zone parameters show their value through it.
    SorvelinProcessor p;
    aides::regler(p, "haut", 2500.0f);
    EXPECT_EQ(aides::parametre(p, "haut").getCurrentValueAsText(), "2,5 kHz");
}

// The switch reads "Non" and "Oui" wherever its text is shown, and takes the
// French words, the framework's own and numbers as typed text.
TEST(Parametres, interrupteurNonOuiTapeEtMontre)
{
    SorvelinProcessor p;
    auto& retrait = aides::parametre(p, "retrait");
    EXPECT_EQ(retrait.getText(0.0f, 1024), "Non");
    EXPECT_EQ(retrait.getText(1.0f, 1024), "Oui");
    EXPECT_EQ(retrait.getText(0.49f, 1024), "Non");
    EXPECT_EQ(retrait.getText(0.5f, 1024), "Oui");

    struct Cas
    {
        const char* texte;
        bool actif;
    };
    // Case and outer spaces do not matter, but the whole word must match: "ouiii" is not "oui".
    // Other text is read as a number, with a comma or a point, and switches on from 0.5, so "0,7"
    // is on and "0.2" off. Text without figures counts as 0, hence off.
    const Cas cas[] = {
        {"oui", true},        {"Oui", true},    {"OUI", true},  {" oui ", true}, {"on", true},   {"On", true},
        {"ON", true},         {"true", true},   {"True", true}, {"yes", true},   {"1", true},    {"0,7", true},
        {"non", false},       {"Non", false},   {"NON", false}, {"off", false},  {"Off", false}, {"OFF", false},
        {"false", false},     {"FALSE", false}, {"no", false},  {"0", false},    {"0.2", false}, {"", false},
        {"peut-être", false}, {"ouiii", false},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(std::string("« ") + c.texte + " »");
        // From the other state, so that each reading is seen to change it.
        retrait.setValueNotifyingHost(c.actif ? 0.0f : 1.0f);
        retrait.setValueNotifyingHost(retrait.getValueForText(fr(c.texte)));
        EXPECT_EQ(aides::brut(p, "retrait"), c.actif ? 1.0f : 0.0f);
        EXPECT_EQ(retrait.getCurrentValueAsText(), c.actif ? "Oui" : "Non");
    }
}

// What a host lets the user type into a zone edge: the edge's own texts read
// back, a bare number in hertz, the range's end beyond it, and the framework's
// reading of anything else (its leading figures, the minimum without any).
TEST(Parametres, bordsDeZoneTapes)
{
    struct Cas
    {
        const char* id;
        const char* texte;
        float attendu;
    };
    // A unit counts only when it ends the text and a single number stands before it. "12 345 Hz"
    // and "12 kHz environ" therefore fall back to their leading figures, 12, which the range
    // raises to 1000. Rounding and bounds apply after reading: "1005" gives 1010, and "-5 kHz"
    // stops at 20.
    const Cas cas[] = {
        {"haut", "12 kHz", 12000},
        {"haut", "12,5 kHz", 12500},
        {"haut", "12.5 kHz", 12500},
        {"haut", "5,0 kHz", 5000},
        {"haut", "20 kHz", 20000},
        {"haut", "12 KHZ", 12000},
        {"haut", "  12,5  khz ", 12500},
        {"haut", "12500", 12500},
        {"haut", "12500 hz", 12500},
        {"haut", "12 345 Hz", 1000},
        {"bas", "250 Hz", 250},
        {"bas", "1,2 kHz", 1200},
        {"bas", "800", 800},
        {"bas", "250HZ", 250},
        {"bas", "999.6", 1000},
        {"bas", "1004 Hz", 1000},
        {"bas", "1005", 1010},
        // Beyond the range: its end.
        {"haut", "50 kHz", 20000},
        {"haut", "500 Hz", 1000},
        {"bas", "6 kHz", 5000},
        {"bas", "-5 kHz", 20},
        {"bas", "1e9", 5000},
        {"haut", "1e-9 kHz", 1000},
        // Not a frequency: as the framework reads a number.
        {"bas", "", 20},
        {"bas", "beaucoup", 20},
        {"bas", "kHz", 20},
        {"haut", "12 kHz environ", 1000},
        {"bas", "300 et plus", 300},
    };
    SorvelinProcessor p;
    for (const auto& c : cas)
    {
        SCOPED_TRACE(std::string(c.id) + " « " + c.texte + " »");
        auto& param = aides::parametre(p, c.id);
        param.setValueNotifyingHost(param.getValueForText(fr(c.texte)));
        EXPECT_FLOAT_EQ(aides::brut(p, c.id), c.attendu);
    }

    // Whatever is typed, a finite value inside the range, never a crash.
    const juce::String hostiles[] = {"nan",
                                     "NaN kHz",
                                     "inf",
                                     "-inf Hz",
                                     "1e400",
                                     "-1e400 kHz",
                                     "0x1p20",
                                     fr("éèà 日本語 🎤"),
                                     juce::String::repeatedString("9", 5000),
                                     juce::String::repeatedString("kHz", 2000),
                                     ",",
                                     ".",
                                     "1,2,3 kHz"};
    for (const char* id : {"bas", "haut"})
        for (const auto& texte : hostiles)
        {
            auto& param = aides::parametre(p, id);
            const float v = param.getValueForText(texte);
            // NaN fails both comparisons, so this also catches a result that is not a number.
            // Being fatal, it stops the test before such a value is written to the parameter. The
            // message is cut to 40 characters because some of the texts run to thousands.
            ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << id << " « " << texte.substring(0, 40) << " »";
            param.setValueNotifyingHost(v);
            const auto plage = param.getNormalisableRange();
            // Checks the plain value as well, since the conversion from normalised and the
            // rounding happen after the first check.
            ASSERT_TRUE(aides::brut(p, id) >= plage.start && aides::brut(p, id) <= plage.end);
        }
}
