#include "quendal/Texte.h"
#include "quendal/reseau/Membre.h"
#include "quendal/reseau/Message.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <malloc.h>
#include <string>

using namespace quendal::reseau;

namespace
{
juce::var decoderTexte(const std::string& texte)
{
    return decoder(texte.data(), texte.size());
}

std::string repete(const std::string& motif, int fois)
{
    std::string texte;
    for (int i = 0; i < fois; ++i)
        texte += motif;
    return texte;
}

// An object of `nombre` members, each made by `membre` from its number.
std::string objetDe(int nombre, const std::function<std::string(int)>& membre)
{
    std::string texte = "{";
    for (int i = 0; i < nombre; ++i)
        texte += (i > 0 ? ", " : "") + membre(i);
    return texte + "}";
}
} // namespace

TEST(Objet, GardeLOrdreDesChamps)
{
    const auto o = objet({{"type", "piste"}, {"piste", "Voix"}, {"a", 1}, {"z", 2.5}});
    EXPECT_EQ(juce::JSON::toString(o, true), R"({"type": "piste", "piste": "Voix", "a": 1, "z": 2.5})");
}

TEST(Decoder, RetrouveLObjetEncodeAvecSesAccents)
{
    const auto message = objet({{"type", "bonjour"}, {"piste", quendal::fr("Voix éclatée")}});
    const auto bloc = encoder(message);
    const auto relu = decoder(bloc.getData(), bloc.getSize());
    ASSERT_TRUE(relu.isObject());
    EXPECT_EQ(relu["piste"].toString(), quendal::fr("Voix éclatée"));
    EXPECT_EQ(bloc.toString().getLastCharacter(), '}'); // no terminating zero
}

TEST(Decoder, RefuseCeQuiNEstPasUnObjetJson)
{
    const std::string cas[] = {
        "",
        "pas du json",
        "{\"type\": ",
        "[1, 2, 3]",
        "\"regler\"",
        "42",
        std::string("{\"type\": \"regler\"}\0{}", 21),
        "{\"type\": \"\xff\xfe\"}",
        std::string(100000, '['),
        std::string(100000, '{'),
        std::string(profondeurMax + 1, '[') + std::string(profondeurMax + 1, ']'),
        // What the framework's parser accepts beyond JSON could hide deep
        // nesting: a double quote inside single quotes, or read as a number
        // after a minus sign, and closing brackets read as numbers.
        "{\"a\": ['\"', " + std::string(200000, '['),
        "{\"a\": [- \", " + std::string(200000, '['),
        "{\"a\": " + juce::String::repeatedString("[-],", 100000).toStdString(),
        "{\"a\": " + juce::String::repeatedString("[-} ,", 100000).toStdString(),
        objetDe(membresMax + 1, [](int i) { return "\"" + std::to_string(i) + "\": 0"; }),
        // Overlong encodings of '[' and '{', which a lenient decoder turns
        // into brackets the depth count never saw.
        "{\"a\": " + repete("\xC1\x9B", 200000),
        "{\"a\": " + repete("\xE0\x81\xBB", 200000),
    };
    for (const auto& texte : cas)
        EXPECT_TRUE(decoderTexte(texte).isVoid()) << texte.substr(0, 40);
}

TEST(Decoder, AccepteLImbricationRaisonnableEtLesCrochetsDansLesChaines)
{
    const auto profond = "{\"a\": " + std::string(profondeurMax - 1, '[') + std::string(profondeurMax - 1, ']') + "}";
    EXPECT_TRUE(decoderTexte(profond).isObject());
    const auto crochets = "{\"type\": \"" + std::string(1000, '[') + "\\\"{{\"}";
    EXPECT_TRUE(decoderTexte(crochets).isObject());
    EXPECT_TRUE(decoderTexte("{\"type\": \"l'autre [ - \", \"n\": [-1, -0.5e-3, 2E-2, -7]}").isObject());
}

TEST(Decoder, BorneLesMembresDuMessage)
{
    const auto plein =
        decoderTexte(objetDe(membresMax, [](int i) { return "\"" + std::to_string(i) + "\": \"x:y\""; }));
    ASSERT_TRUE(plein.isObject());
    EXPECT_EQ(plein.getDynamicObject()->getProperties().size(), membresMax);
    // Spread over small objects, one member too many.
    const auto petits = objetDe(membresMax / 2 + 1, [](int i) { return "\"" + std::to_string(i) + "\": {\"a\": 1}"; });
    EXPECT_TRUE(decoderTexte(petits).isVoid());
}

TEST(Decoder, NeGardePasLesNomsDesMessagesPrecedents)
{
    // Frames full of names never seen before, as a hostile peer would send:
    // the framework pools every member name, and the pool must not keep
    // those of messages already handled.
    const auto avant = (long long) mallinfo2().uordblks;
    for (int trame = 0; trame < 10; ++trame)
    {
        const auto texte = objetDe(
            membresMax, [trame](int i)
            { return "\"" + std::string(100, 'n') + std::to_string(trame) + "_" + std::to_string(i) + "\": 0"; });
        ASSERT_TRUE(decoderTexte(texte).isObject());
    }
    EXPECT_LT((long long) mallinfo2().uordblks - avant, 3ll << 20);
}

// Controllers in JavaScript or Python write large numbers as plain digits;
// the framework's parser would wrap an integer past 2^63, or an exponent past
// an int. Every such number reads as the value it is.
TEST(Decoder, GrandsEntiersLusPourCeQuIlsValent)
{
    const struct
    {
        std::string nombre;
        double attendu;
    } cas[] = {
        {"999999999999999999", 999999999999999999.0},
        {"9223372036854775807", 9223372036854775807.0},
        {"9223372036854775808", 9223372036854775808.0},
        {"10000000000000000000", 1e19},
        {"18446744073709551615", 18446744073709551615.0},
        {"18446744073709551616", 18446744073709551616.0},
        {"-9223372036854775808", -9223372036854775808.0},
        {"-9223372036854775809", -9223372036854775809.0},
        {"-18446744073709551616", -18446744073709551616.0},
        {"123456789012345678901234567890", 1.2345678901234568e29},
        {"12345678901234567890.5", 12345678901234567890.5},
        {"10000000000000000000e-19", 1.0},
        {"-10000000000000000000E+2", -1e21},
        {"0000000000000000000000042", 42.0},
        {"1" + std::string(400, '0'), std::numeric_limits<double>::infinity()},
        // Exponents of more digits than an int holds (the framework's parser
        // would overflow it).
        {"68E111111111111", std::numeric_limits<double>::infinity()},
        {"-2.5e99999999999999999999", -std::numeric_limits<double>::infinity()},
        {"3e-111111111111", 0.0},
        {"1e0308", 1e308},
    };
    for (const auto& c : cas)
    {
        const auto texte =
            std::string("{\"type\": \"regler\", \"brut\": ") + c.nombre + ", \"autre\": [1, " + c.nombre + "]}";
        const auto message = decoderTexte(texte);
        ASSERT_TRUE(message.isObject()) << c.nombre;
        EXPECT_DOUBLE_EQ((double) message["brut"], c.attendu) << c.nombre;
        EXPECT_DOUBLE_EQ((double) message["autre"][1], c.attendu) << c.nombre;
        EXPECT_EQ(message["type"].toString(), "regler");
    }
    // Digits inside strings are text, left as they are.
    const auto chaine = decoderTexte("{\"type\": \"99999999999999999999999\", \"n\": 5}");
    EXPECT_EQ(chaine["type"].toString(), "99999999999999999999999");
    EXPECT_EQ((int) chaine["n"], 5);
}

// Each typed message travels as exactly this text, and what is read back from
// those bytes is the same message.
TEST(Messages, AllerRetourDeChaqueType)
{
    juce::Array<juce::var> instantane;
    instantane.add(objet({{"id", "resonances"}, {"valeur", 0.6}, {"pas", 101}}));
    const struct
    {
        Message message;
        const char* texte;
    } cas[] = {
        {Bonjour{"3f2a", "Sorvelin", "plugin", "1.0.0", quendal::fr("Voix éclatée"), "Ardour", juce::var(instantane)},
         R"({"type": "bonjour", "id": "3f2a", "plugin": "Sorvelin", "role": "plugin", "version": "1.0.0", )"
         R"("piste": "Voix \u00e9clat\u00e9e", "logiciel": "Ardour", )"
         R"("parametres": [{"id": "resonances", "valeur": 0.6, "pas": 101}]})"},
        {Bonjour{}, R"({"type": "bonjour", "id": "", "plugin": "", "role": "", "version": "", "piste": "", )"
                    R"("logiciel": "", "parametres": null})"},
        {Parametres{juce::var(juce::Array<juce::var>())}, R"({"type": "parametres", "parametres": []})"},
        {Piste{"Basse"}, R"({"type": "piste", "piste": "Basse"})"},
        {Regler{"profondeur", Regler::Unite::brut, 150},
         R"({"type": "regler", "parametre": "profondeur", "brut": 150})"},
        {Regler{"bas", Regler::Unite::valeur, 0.25}, R"({"type": "regler", "parametre": "bas", "valeur": 0.25})"},
        {Regler{"haut", Regler::Unite::brut, 150.0}, R"({"type": "regler", "parametre": "haut", "brut": 150.0})"},
        {Bienvenue{}, R"({"type": "bienvenue"})"},
    };
    for (const auto& c : cas)
    {
        const auto bloc = encoder(c.message);
        EXPECT_EQ(bloc.toString(), c.texte); // the framework escapes what is not ASCII
        const auto relu = lire(decoder(bloc.getData(), bloc.getSize()));
        ASSERT_TRUE(relu.has_value()) << c.texte;
        EXPECT_EQ(relu->index(), c.message.index()) << c.texte;
        EXPECT_EQ(encoder(*relu).toString(), bloc.toString());
    }
}

// What a peer may send besides well-formed messages: "brut" wins over
// "valeur", a missing number reads as 0, a text where a text belongs only,
// and anything else is no message of the link.
TEST(Messages, LectureDesMessagesIncomplets)
{
    const auto regler = [](const std::string& texte)
    {
        const auto m = lire(decoderTexte(texte));
        return m.has_value() && std::holds_alternative<Regler>(*m) ? std::get<Regler>(*m) : Regler{"?", {}, -1};
    };
    const struct
    {
        const char* texte;
        const char* parametre;
        Regler::Unite unite;
        double lu;
    } reglages[] = {
        {R"({"type": "regler", "parametre": "bas", "valeur": 1, "brut": 300})", "bas", Regler::Unite::brut, 300.0},
        {R"({"type": "regler", "parametre": "bas"})", "bas", Regler::Unite::valeur, 0.0},
        {R"({"type": "regler", "parametre": "bas", "brut": "fort"})", "bas", Regler::Unite::brut, 0.0},
        {R"({"type": "regler", "valeur": 0.5})", "", Regler::Unite::valeur, 0.5},
    };
    for (const auto& c : reglages)
    {
        const auto r = regler(c.texte);
        EXPECT_EQ(r.parametre, c.parametre) << c.texte;
        EXPECT_EQ(r.unite, c.unite) << c.texte;
        EXPECT_DOUBLE_EQ(r.lu(), c.lu) << c.texte;
    }

    const auto bonjour = lire(decoderTexte(R"({"type": "bonjour", "id": 42, "piste": ["Voix"], "version": "1"})"));
    ASSERT_TRUE(bonjour.has_value() && std::holds_alternative<Bonjour>(*bonjour));
    EXPECT_EQ(std::get<Bonjour>(*bonjour).id, "");
    EXPECT_EQ(std::get<Bonjour>(*bonjour).piste, "");
    EXPECT_EQ(std::get<Bonjour>(*bonjour).version, "1");

    for (const char* autre : {R"({"type": "inconnu"})", R"({"piste": "Voix"})", R"({"type": 3})"})
        EXPECT_FALSE(lire(decoderTexte(autre)).has_value()) << autre;
    EXPECT_FALSE(lire(juce::var()).has_value());
    EXPECT_EQ(typeDe(decoderTexte(R"({"type": "inconnu"})")), "inconnu");
}
