#include "quendal/Texte.h"
#include "quendal/reseau/Membre.h"
#include "quendal/reseau/Message.h"

#include <gtest/gtest.h>

#include <functional>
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
