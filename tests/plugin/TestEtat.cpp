/*
 * Checks the saved state of the plug-in in both directions: what a processor writes, and what it
 * makes of blobs a host hands back. The helpers build a blob by hand or take the text out of one,
 * so that a test can save a personalised processor, alter the text, wrap it again and restore it.
 * Refusal is tested by comparing a fresh save with the one made before, byte for byte, which also
 * covers the A/B slot and its memories. The later tests repeat this with seeded random damage,
 * where a blob may be accepted but must leave valid values and a state that survives another save
 * and restore.
 */
#include "aides/Attente.h"
#include "aides/Etat.h"
#include "aides/Processeur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

namespace
{
using aides::brut;
using aides::regler;
using aides::sauver;
using aides::valeurs;

void restaurer(SorvelinProcessor& p, const juce::MemoryBlock& b)
{
    p.setStateInformation(b.getData(), (int) b.getSize());
}

// The framework's wrapping: magic, declared length, text, final zero.
juce::MemoryBlock envelopper(const std::string& texte, int longueurDeclaree)
{
    // writeInt is little-endian, so the constant comes out as the bytes 56 43 32 21, "VC2!". The
    // declared length is written as given, even when it disagrees with the text, which is how the
    // tests forge headers.
    juce::MemoryOutputStream flux;
    flux.writeInt(0x21324356);
    flux.writeInt(longueurDeclaree);
    flux.write(texte.data(), texte.size());
    flux.writeByte(0);
    return flux.getMemoryBlock();
}

// The length is counted in bytes, not characters: an accented letter counts for two.
juce::MemoryBlock envelopper(const std::string& texte)
{
    return envelopper(texte, (int) texte.size());
}

// Drops the 8 header bytes (magic and length) and the final zero, 9 bytes in all. The blob must
// hold at least 9 bytes, or the subtraction wraps around.
std::string texteDe(const juce::MemoryBlock& b)
{
    return std::string(static_cast<const char*>(b.getData()) + 8, b.getSize() - 9);
}

// A processor with nothing at its defaults, both memories filled, on B.
void personnaliser(SorvelinProcessor& p)
{
    regler(p, "resonances", 33);
    regler(p, "profondeur", 180);
    // The first settings are made on A and the next ones on B. Going back to A and then to B again
    // leaves a setting stored for both slots, and "retrait" is changed after the last switch, so
    // that the live values have moved on since then.
    p.choisirAB(1);
    regler(p, "equilibre", 12);
    regler(p, "brillance", 45);
    regler(p, "mode", 1);
    regler(p, "bas", 250);
    regler(p, "haut", 7500);
    regler(p, "stereo", 2);
    p.choisirAB(0);
    p.choisirAB(1);
    regler(p, "retrait", 1);
}
} // namespace

TEST(Etat, octetsDuBlob)
{
    SorvelinProcessor p;
    personnaliser(p);
    const auto b = sauver(p);
    ASSERT_GT(b.getSize(), 9u);
    const auto* o = static_cast<const unsigned char*>(b.getData());

    EXPECT_EQ(std::string(reinterpret_cast<const char*>(o), 4), "VC2!");
    // Little-endian, lowest byte first. The top byte is cast before its shift because a promoted
    // int would overflow into the sign bit from 0x80 up.
    const std::uint32_t longueur = o[4] | (o[5] << 8) | (o[6] << 16) | ((std::uint32_t) o[7] << 24);
    EXPECT_EQ(longueur, b.getSize() - 9);
    EXPECT_EQ(o[b.getSize() - 1], 0);

    const auto texte = texteDe(b);
    EXPECT_EQ(texte.find('\0'), std::string::npos);
    EXPECT_EQ(texte.find('\n'), std::string::npos);
    EXPECT_EQ(texte.find('\r'), std::string::npos);
    // The space after the header stands where a line break would be: the state is written on a
    // single line, as the searches above require.
    const std::string entete = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <SORVELIN ";
    EXPECT_EQ(texte.rfind(entete, 0), 0u) << texte;

    const auto xml = juce::parseXML(juce::String::fromUTF8(texte.data(), (int) texte.size()));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "SORVELIN");
    EXPECT_EQ(xml->getStringAttribute("ab"), "1");
    EXPECT_EQ(xml->getStringAttribute("abB"), p.parametres.state.getProperty("abB").toString());
    // A memory holds normalised values, so A's 33 reads 0.330000, whereas the PARAM children below
    // carry values in the parameter's own unit.
    EXPECT_TRUE(xml->getStringAttribute("abA").startsWith("resonances=0.330000;"));
    ASSERT_EQ(xml->getNumChildElements(), sorvelin::nombreParametres);
    for (int i = 0; i < sorvelin::nombreParametres; ++i)
    {
        const auto* e = xml->getChildElement(i);
        EXPECT_EQ(e->getTagName(), "PARAM");
        const auto id = e->getStringAttribute("id");
        EXPECT_NE(p.parametres.getParameter(id), nullptr) << id;
        // Exact equality on purpose: the decimal text must give back the very same float, or
        // saving and restoring would make values drift.
        EXPECT_EQ((float) e->getDoubleAttribute("value"), brut(p, id.toRawUTF8())) << id;
    }
}

TEST(Etat, sauverPuisRestaurerDansUneNouvelleInstance)
{
    SorvelinProcessor source;
    personnaliser(source);
    const auto b = sauver(source);

    // The target is prepared and the source is not: preparation must not change what a state
    // restores or saves.
    auto cible = aides::processeurPret(44100, 2);
    restaurer(*cible, b);
    EXPECT_EQ(valeurs(*cible), valeurs(source));
    EXPECT_EQ(cible->emplacementAB(), 1);
    for (const char* memoire : {"abA", "abB"})
        EXPECT_EQ(cible->parametres.state.getProperty(memoire).toString(),
                  source.parametres.state.getProperty(memoire).toString());
    EXPECT_EQ(cible->instantane(), source.instantane());
    EXPECT_EQ(sauver(*cible), b);

    // The restored memories work: back to A gives A's setting.
    cible->choisirAB(0);
    source.choisirAB(0);
    EXPECT_EQ(valeurs(*cible), valeurs(source));
}

TEST(Etat, racineEnMinusculesEtEnfantsIncomplets)
{
    SorvelinProcessor source;
    personnaliser(source);
    auto texte = texteDe(sauver(source));

    // Root tag in lower case.
    {
        // The patterns keep their bracket and, for the opening tag, the following space, so the
        // root's tags alone are renamed and the attributes stay as saved.
        auto minuscules = juce::String(texte).replace("<SORVELIN ", "<sorvelin ").replace("</SORVELIN>", "</sorvelin>");
        SorvelinProcessor p;
        restaurer(p, envelopper(minuscules.toStdString()));
        EXPECT_EQ(valeurs(p), valeurs(source));
        EXPECT_EQ(p.emplacementAB(), 1);
    }

    // Returns the saved text with "haut" made incomplete: its child kept without a value, or
    // removed altogether. The text is parsed again at each call, so the two variants do not affect
    // each other.
    const auto sansHaut = [&](bool garderEnfant)
    {
        auto xml = juce::parseXML(juce::String(texte));
        auto* haut = xml->getChildByAttribute("id", "haut");
        if (garderEnfant)
            haut->removeAttribute("value");
        else
            xml->removeChildElement(haut, true);
        return xml->toString(juce::XmlElement::TextFormat().singleLine()).toStdString();
    };

    // "haut" without a value goes back to its default; without a child it stays.
    for (bool garderEnfant : {true, false})
    {
        SCOPED_TRACE(garderEnfant);
        SorvelinProcessor p;
        // 3000 is neither the default (20000) nor the saved value (7500), so the result tells
        // apart a reset, a value kept and a value restored.
        regler(p, "haut", 3000);
        restaurer(p, envelopper(sansHaut(garderEnfant)));
        EXPECT_EQ(brut(p, "haut"), garderEnfant ? 20000.0f : 3000.0f);
        EXPECT_EQ(brut(p, "bas"), 250.0f);
        // Even when the state had no child for "haut", the live tree must still have one, or the
        // parameter would be absent from the next save.
        EXPECT_EQ(p.parametres.state.getChildWithProperty("id", "haut").isValid(), true);
    }
}

// "stereo" came after the first release. A state without it (every state
// that release saved) makes it "Liée", whatever the instance held, while the
// other parameters a state leaves out keep their values; an index out of
// range is held to the choices, as the framework holds a choice.
TEST(Etat, stereoAbsenteOuHorsDesChoix)
{
    const std::string premiereVersion = "<SORVELIN ab=\"0\"><PARAM id=\"resonances\" value=\"20.0\"/>"
                                        "<PARAM id=\"mode\" value=\"1.0\"/></SORVELIN>";
    {
        SorvelinProcessor p;
        // Starts away from 0, so that the 0 expected below can come from the restore alone. "haut"
        // is absent from the text too, and shows the ordinary rule: it keeps its 3000.
        regler(p, "stereo", 1);
        regler(p, "haut", 3000);
        restaurer(p, envelopper(premiereVersion));
        EXPECT_EQ(brut(p, "stereo"), 0.0f);
        EXPECT_EQ(brut(p, "resonances"), 20.0f);
        EXPECT_EQ(brut(p, "haut"), 3000.0f);
    }
    // An index is rounded to the nearest choice and held between 0 and 2: 1.4 gives 1, 1.6 gives
    // 2, 7 gives 2 and -3 gives 0.
    const std::pair<const char*, float> cas[] = {{"2", 2.0f}, {"7", 2.0f}, {"-3", 0.0f}, {"1.4", 1.0f}, {"1.6", 2.0f}};
    for (const auto& [texte, attendu] : cas)
    {
        SCOPED_TRACE(texte);
        SorvelinProcessor p;
        restaurer(p, envelopper(std::string("<SORVELIN><PARAM id=\"stereo\" value=\"") + texte + "\"/></SORVELIN>"));
        EXPECT_EQ(brut(p, "stereo"), attendu);
        // The corrected index is what gets saved, so a second instance reads the same choice.
        auto copie = aides::processeurPret(48000.0, 2);
        restaurer(*copie, sauver(p));
        EXPECT_EQ(brut(*copie, "stereo"), attendu);
    }
}

TEST(Etat, valeursQuiNeSontPasDesNombres)
{
    struct Cas
    {
        const char* valeur;
        float haut;
    };
    // "haut" runs from 1000 to 20000. Text that is no number reads as zero and is held to the
    // bottom, 1000; infinities and 1e30 go to the nearest end. NaN compares with nothing, so no
    // clamp can be relied on for it: 20000 is the value it must end on.
    const Cas cas[] = {{"nan", 20000.0f}, {"-nan", 20000.0f}, {"inf", 20000.0f}, {"-inf", 1000.0f},
                       {"abc", 1000.0f},  {"1e30", 20000.0f}, {"", 1000.0f}};
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.valeur);
        SorvelinProcessor p;
        // A value inside the range, different from both expected results, shows that the restore
        // did write something.
        regler(p, "haut", 3000);
        restaurer(p, envelopper(std::string("<SORVELIN><PARAM id=\"haut\" value=\"") + c.valeur + "\"/></SORVELIN>"));
        EXPECT_EQ(brut(p, "haut"), c.haut);
    }
}

// Nothing a host hands back may crash the plug-in; what is not a state of
// ours leaves the current state exactly as it was.
TEST(Etat, blobsInvalidesIgnores)
{
    SorvelinProcessor p;
    personnaliser(p);
    const auto avant = sauver(p);
    const auto texte = texteDe(avant);

    std::vector<std::pair<std::string, juce::MemoryBlock>> cas;
    cas.push_back({"vide", {}});
    // Cuts of 1 to 8 bytes end inside the header or just after it, before any text.
    for (size_t n = 1; n <= 8; ++n)
        cas.push_back({"tronque a " + std::to_string(n), juce::MemoryBlock(avant.getData(), n)});
    {
        auto b = avant;
        static_cast<char*>(b.getData())[0] = 'W';
        cas.push_back({"mauvaise signature", b});
    }
    cas.push_back({"longueur negative", envelopper(texte, -5)});
    cas.push_back({"longueur nulle", envelopper(texte, 0)});
    cas.push_back({"longueur minimale", envelopper(texte, INT32_MIN)});
    // Here the header agrees with the shortened text, so the XML itself is incomplete. In the next
    // case the header still declares the full length, more than the blob holds.
    cas.push_back({"texte coupe", envelopper(texte.substr(0, texte.size() / 2))});
    cas.push_back({"texte coupe, longueur declaree entiere", juce::MemoryBlock(avant.getData(), 8 + texte.size() / 2)});
    cas.push_back({"pas du XML", envelopper("ceci n'est pas un etat")});
    // The explicit size keeps the bytes after the embedded zero, where a plain C string would
    // stop.
    cas.push_back({"binaire", envelopper(std::string("\xff\xfe\x00\x01\xc3", 5))});
    // 14 bytes: 4 of magic, 4 of length, then the 6 declared, the last of which opens a four-byte
    // UTF-8 sequence. A decoder that trusts it would read past the end of the blob, as there is no
    // final zero either.
    cas.push_back({"octet UTF-8 entame a la fin", juce::MemoryBlock("VC2!\x06\0\0\0<a b=\xf0", 14)});
    cas.push_back({"autre racine", envelopper(juce::String(texte).replace("SORVELIN", "AUTRE").toStdString())});
    cas.push_back({"racine proche", envelopper(juce::String(texte).replace("SORVELIN", "SORVELINX").toStdString())});
    cas.push_back({"entete seul", envelopper("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")});
    {
        // 200000 elements opened inside one another: a parser that calls itself for each level
        // could exhaust the stack.
        std::string profond = "<SORVELIN>";
        for (int i = 0; i < 200000; ++i)
            profond += "<a>";
        cas.push_back({"imbrication profonde", envelopper(profond)});
        cas.push_back({"imbrication profonde non fermee", envelopper(std::string(300000, '<'))});
    }
    {
        // Well-formed, but 20000 children of 31 bytes make some 620 kB, far beyond a real state.
        // Were it read, "haut" would become 1000 instead of 7500.
        std::string enfants = "<SORVELIN ab=\"0\">";
        for (int i = 0; i < 20000; ++i)
            enfants += "<PARAM id=\"haut\" value=\"1000\"/>";
        enfants += "</SORVELIN>";
        cas.push_back({"etat demesure", envelopper(enfants)});
        cas.push_back({"tres grand attribut", envelopper("<AUTRE x=\"" + std::string(8 << 20, 'x') + "\"/>")});
    }
    // The framework decodes malformed UTF-8 leniently: an overlong form or a
    // stray continuation byte reads as '<' or '!' to its parser.
    for (const char* chevron : {"\xC0\xBC", "\xE0\x80\xBC", "\xF0\x80\x80\xBC", "\xBC"})
    {
        std::string profond = "<SORVELIN>";
        for (int i = 0; i < 200000; ++i)
            profond += std::string(chevron) + "a>";
        cas.push_back({"imbrication profonde en UTF-8 mal forme", envelopper(profond)});
    }
    // C0 A1 is an overlong '!'. The literals are split after it because D and E are hexadecimal
    // digits, which the escape would otherwise swallow.
    cas.push_back({"entite recursive en UTF-8 mal forme", envelopper("<\xC0\xA1"
                                                                     "DOCTYPE SORVELIN [\xC0\xBC\xC0\xA1"
                                                                     "ENTITY a \"&a;\">]>"
                                                                     "<SORVELIN ab=\"&a;\"/>")});
    // Read leniently, this would be a complete state that selects A, while the processor is on B.
    cas.push_back({"racine en UTF-8 mal forme", envelopper("\xC0\xBCSORVELIN ab=\"0\"/>")});
    cas.push_back({"sequence UTF-8 coupee", envelopper("<SORVELIN ab=\"0\"/>\xE2\x82")});
    // Entity declarations: recursive, exponential, or naming a file.
    cas.push_back({"entite recursive", envelopper("<!DOCTYPE SORVELIN [<!ENTITY a \"&a;\">]><SORVELIN ab=\"&a;\"/>")});
    // Each level multiplies the one before by six: 10 characters, then 60, then 360. A few more
    // levels would make the text enormous.
    cas.push_back({"entites en cascade",
                   envelopper("<!DOCTYPE SORVELIN [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">"
                              "<!ENTITY c \"&b;&b;&b;&b;&b;&b;\">]><SORVELIN ab=\"&c;\"/>")});
    cas.push_back({"entite fichier", envelopper("<!DOCTYPE SORVELIN SYSTEM \"/etc/passwd\"><SORVELIN ab=\"&x;\"/>")});
    // The framework's parser never returns from text after a processing
    // instruction inside an element.
    cas.push_back({"instruction puis texte", envelopper("<SORVELIN><?a?>b</SORVELIN>")});
    // Nor does it stop at the end of a text cut within a hexadecimal
    // character reference.
    cas.push_back({"reference hexadecimale coupee", envelopper("<SORVELIN>&#x")});
    cas.push_back({"reference hexadecimale", envelopper("<SORVELIN ab=\"&#X31;\"/>")});
    cas.push_back(
        {"instruction puis texte, apres l'entete",
         envelopper("<?xml version=\"1.0\"?><SORVELIN ab=\"0\"><PARAM id=\"haut\" value=\"1000\"/><?a?>b</SORVELIN>")});

    // One processor serves for all the cases. Its "stereo" is 2, which a state without that
    // parameter puts back to 0, so even a blob without a single PARAM shows if it is accepted.
    for (const auto& [nom, blob] : cas)
    {
        SCOPED_TRACE(nom);
        restaurer(p, blob);
        EXPECT_EQ(sauver(p), avant);
    }
    // These two bypass restaurer, which takes pointer and size from a real block and so cannot
    // make them disagree.
    p.setStateInformation(nullptr, 100);
    p.setStateInformation(avant.getData(), -1);
    EXPECT_EQ(sauver(p), avant);
}

namespace
{
// The digits give the whole blob, wrapping included, so the result is not passed through
// envelopper.
juce::MemoryBlock depuisHex(const char* hex)
{
    juce::MemoryBlock b;
    b.loadFromHexString(hex);
    return b;
}

// What the processor holds once this blob is restored, saved again.
juce::MemoryBlock apresRestauration(const juce::MemoryBlock& blob)
{
    // A new processor each time, so that what comes back can have come from the blob alone.
    SorvelinProcessor p;
    restaurer(p, blob);
    return sauver(p);
}
} // namespace

// Our states never repeat an attribute nor ask the state tree to decode
// binary data: such a blob is refused whole, and nothing escapes.
TEST(Etat, attributsRepetesOuBinairesRefuses)
{
    SorvelinProcessor p;
    personnaliser(p);
    const auto avant = sauver(p);

    // In a "base64:" attribute, the number before the dot is the size to decode: "2147483647."
    // asks for 2 GB in a few characters. The empty and the well-formed ones are refused as well,
    // since the name decides and not the value.
    const std::pair<const char*, juce::MemoryBlock> cas[] = {
        {"base64 de taille negative",
         depuisHex("564332211a0000003c534f5256454c494e206261736536343a613d222d312e222f3e00")},
        {"base64 de 50 Mo",
         depuisHex("56433221200000003c534f5256454c494e206261736536343a613d2235303030303030302e222f3e00")},
        {"ab repete", depuisHex("56433221190000003c534f5256454c494e2061623d2231222061623d2230222f3e00")},
        {"base64 de 2 Go", envelopper(R"(<SORVELIN base64:a="2147483647."/>)")},
        {"base64 vide", envelopper(R"(<SORVELIN base64:abA="0."/>)")},
        {"base64 valide", envelopper(R"(<SORVELIN base64:abA="3.AAAA"/>)")},
        {"base64 sur un PARAM", envelopper(R"(<SORVELIN><PARAM id="haut" base64:value="-5."/></SORVELIN>)")},
        {"value repete", envelopper(R"(<SORVELIN><PARAM id="resonances" value="9" value="0"/></SORVELIN>)")},
        {"id repete", envelopper(R"(<SORVELIN><PARAM id="bas" id="haut" value="3000"/></SORVELIN>)")},
        {"memoire repetee", envelopper(R"(<SORVELIN abA="resonances=1" abA="resonances=0"/>)")},
        {"ab repete avec des memoires", envelopper(R"(<SORVELIN ab="0" abB="" ab="1"/>)")},
    };
    for (const auto& [nom, blob] : cas)
    {
        SCOPED_TRACE(nom);
        // An exception is reported against its own case, and the cases after it still run.
        EXPECT_NO_THROW(restaurer(p, blob));
        EXPECT_EQ(sauver(p), avant);
    }

    // Names that merely look alike are ours to read.
    const auto proche = envelopper(R"(<SORVELIN ab="1" abA="base64:a=-1."><PARAM id="haut" value="3000"/>)"
                                   R"(<PARAM id="bas" value="200"/></SORVELIN>)");
    restaurer(p, proche);
    EXPECT_EQ(p.emplacementAB(), 1);
    EXPECT_EQ(brut(p, "haut"), 3000.0f);
    EXPECT_EQ(brut(p, "bas"), 200.0f);
    // A second passage through a new processor must change nothing, including the memory whose
    // text starts with "base64:".
    EXPECT_EQ(apresRestauration(sauver(p)), sauver(p));
}

// What a state of ours holds is escaped in the saved text: memories that
// contain markup or accents come back intact, and a state written with plain
// well-formed UTF-8 is read too.
TEST(Etat, textesQuelconquesDansLesMemoires)
{
    // Unescaped, this text would resemble the entity declarations and deep nesting refused above.
    // It is only an attribute's value here, and must not be mistaken for markup.
    juce::String memoire = "<!DOCTYPE x [<!ENTITY a \"&a;\">]>&amp;";
    for (int i = 0; i < 300; ++i)
        memoire += "<a>";
    // One character each of two, three and four UTF-8 bytes.
    memoire += juce::String::fromUTF8("\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E");

    SorvelinProcessor source;
    source.parametres.state.setProperty("abA", memoire, nullptr);
    regler(source, "haut", 3000);
    SorvelinProcessor cible;
    restaurer(cible, sauver(source));
    EXPECT_EQ(cible.parametres.state.getProperty("abA").toString(), memoire);
    EXPECT_EQ(brut(cible, "haut"), 3000.0f);

    SorvelinProcessor p;
    restaurer(p, envelopper("<SORVELIN ab=\"1\" abA=\"\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\">"
                            "<PARAM id=\"haut\" value=\"3000\"/></SORVELIN>"));
    EXPECT_EQ(p.emplacementAB(), 1);
    EXPECT_EQ(p.parametres.state.getProperty("abA").toString(),
              juce::String::fromUTF8("\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E"));
    EXPECT_EQ(brut(p, "haut"), 3000.0f);
}

TEST(Etat, blobsAuHasard)
{
    SorvelinProcessor p;
    personnaliser(p);
    const auto avant = sauver(p);
    const auto texte = texteDe(avant);
    // A fixed seed makes the same blobs at every run, so the index printed on failure is enough to
    // find one again.
    juce::Random hasard(20261216);
    // Made of the characters of real states, to get closer to valid XML than random bytes would.
    // The last two form one accented letter but are drawn singly, which gives malformed UTF-8.
    const std::string alphabet = "<>/=\"' ?!-[]&;#xSORVELINPARAMidvalueab0123456789.\xc3\xa9";

    // Random bytes, behind a valid header or not.
    for (int i = 0; i < 3000; ++i)
    {
        std::string octets;
        const int n = hasard.nextInt(200);
        for (int k = 0; k < n; ++k)
            octets += hasard.nextBool() ? (char) hasard.nextInt(256)
                                        : alphabet[(size_t) hasard.nextInt((int) alphabet.size())];
        juce::MemoryBlock blob;
        switch (hasard.nextInt(3))
        {
        case 0:
            blob = juce::MemoryBlock(octets.data(), octets.size());
            break;
        case 1:
            blob = envelopper(octets);
            break;
        default:
            // The declared length can be anything here, negative included.
            blob = envelopper(octets, hasard.nextInt());
            break;
        }
        restaurer(p, blob);
        ASSERT_EQ(sauver(p), avant) << i;
    }

    // Damaged copies of a real state: they may hold other valid values, but
    // every parameter stays a number inside its range.
    for (int i = 0; i < 2000; ++i)
    {
        auto blob = avant;
        auto* o = static_cast<char*>(blob.getData());
        // Replaces one to four bytes anywhere in the blob, header and final zero included.
        for (int k = 1 + hasard.nextInt(4); --k >= 0;)
            o[hasard.nextInt((int) blob.getSize())] = alphabet[(size_t) hasard.nextInt((int) alphabet.size())];
        // One blob in four is also cut, possibly down to nothing.
        if (hasard.nextInt(4) == 0)
            blob.setSize((size_t) hasard.nextInt((int) blob.getSize()));
        // The processor is not reset between rounds, so accepted damage builds up; hence a check
        // on ranges and not on equality.
        restaurer(p, blob);
        for (const char* id : aides::tous)
        {
            const auto& plage = p.parametres.getParameter(id)->getNormalisableRange();
            const float v = brut(p, id);
            ASSERT_TRUE(std::isfinite(v) && v >= plage.start && v <= plage.end) << i << " " << id << " " << v;
        }
    }

    // Real states with attributes added: repeated ones, "base64:" ones of any
    // declared size. Whatever is kept is bounded by what was given, and the
    // live state is exactly what a save then a restore gives back.
    const char* noms[] = {"ab", "abA", "abB", "id", "value", "base64:ab", "base64:value", "base64:x"};
    SorvelinProcessor relu;
    for (int i = 0; i < 2000; ++i)
    {
        auto texteModifie = juce::String::fromUTF8(texte.data(), (int) texte.size());
        for (int k = 1 + hasard.nextInt(3); --k >= 0;)
        {
            // After the tag name of a random element.
            juce::Array<int> balises;
            // Collects where the root and each PARAM start, in the text as already modified by the
            // previous insertions.
            for (int pos = texteModifie.indexOf("<SORVELIN"); pos >= 0; pos = texteModifie.indexOf(pos + 1, "<PARAM"))
                balises.add(pos);
            const int ou = balises[hasard.nextInt(balises.size())];
            // The new attribute goes before the element's first space, so ahead of the existing
            // ones: <PARAM id=... becomes <PARAM ab="12" id=... The fallback of 6 is the length of
            // "<PARAM".
            const int apres = texteModifie.indexOfChar(ou, ' ') >= 0 ? texteModifie.indexOfChar(ou, ' ') : ou + 6;
            // Half the values are a 64-bit number and a dot, the form of a base64 size, which may
            // be negative or huge; the others are small integers.
            const juce::String valeur =
                hasard.nextBool() ? juce::String(hasard.nextInt64()) + "." : juce::String(hasard.nextInt(200));
            texteModifie = texteModifie.substring(0, apres) + " " + noms[hasard.nextInt(8)] + "=\"" + valeur + "\"" +
                           texteModifie.substring(apres);
        }
        const auto blob = envelopper(texteModifie.toStdString());
        ASSERT_NO_THROW(restaurer(p, blob)) << texteModifie;
        const auto etat = sauver(p);
        // Keeps a declared size from turning into memory: the saved state may not exceed twice the
        // blob plus 1024 bytes.
        ASSERT_LE(etat.getSize(), 2 * blob.getSize() + 1024) << texteModifie;
        // relu is reused from round to round, so the equality also shows that nothing it held
        // before gets into the new state.
        restaurer(relu, etat);
        ASSERT_EQ(sauver(relu), etat) << texteModifie;
    }
}
