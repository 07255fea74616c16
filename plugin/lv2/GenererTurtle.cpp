// Writes the LV2 bundle's Turtle from the parameter and preset tables, at
// build time, so that the ports the hosts read can never disagree with the
// code.
// Usage: sorvelin-turtle-lv2 BUNDLE BINAIRE   (the plug-in's file name in it)

#include "plugin/lv2/Ports.h"
#include "plugin/table/Prereglages.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <locale>
#include <sstream>
#include <string>

namespace
{
using namespace sorvelin;
using namespace sorvelin::lv2;

// Heads each of the four files written, because Turtle prefixes hold only within the file that
// declares them.
const char* const prefixes = "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                             "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                             "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                             "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                             "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
                             "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
                             "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                             "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                             "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                             "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                             "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                             "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                             "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                             "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

// A decimal literal, whatever the machine's locale.
std::string nombre(double v)
{
    std::ostringstream flux;
    flux.imbue(std::locale::classic());
    flux << v;
    auto s = flux.str();
    // Without a point or exponent Turtle would read an integer: 20 prints as "20" and becomes
    // "20.0", while 0.5 and 1e+06 stay as they are.
    if (s.find_first_of(".e") == std::string::npos)
        s += ".0";
    return s;
}

// Makes a quoted Turtle string, with a backslash put before each quote or backslash. Other bytes
// pass through unchanged, so accents stay in the source's encoding, and a text must be non-null
// and hold no line break, which this short form of string does not allow.
std::string chaine(const char* texte)
{
    std::string s = "\"";
    for (const char* c = texte; *c != '\0'; ++c)
    {
        if (*c == '"' || *c == '\\')
            s += '\\';
        s += *c;
    }
    return s + "\"";
}

// Who makes the plug-ins, said once for both (no e-mail address: none is
// published).
const char* const projet = "https://quendal.fr/sorvelin";

// Written as a node of its own, which each plug-in's lv2:project names by the same address.
void leProjet(std::ostream& o)
{
    o << "<" << projet << ">\n"
      << "\ta doap:Project ;\n"
      << "\tdoap:name \"Sorvelin\" ;\n"
      << "\tdoap:maintainer [ a foaf:Organization ; foaf:name \"Quendal\" ; foaf:homepage <https://quendal.fr> ] .\n\n";
}

// The manifest and the preset file must name a preset identically for a host to join the two, so
// both build its address from here plus the preset's id.
std::string uriPrereglages(const Variante& v)
{
    return std::string(v.uri) + "/prereglages#";
}

// Writes the inside of one port's brackets; greffon writes the brackets themselves. The
// portProperty list is left open at the end of this first statement, so that the switch below can
// add to it with commas.
void portParametre(std::ostream& o, const DescriptionParametre& d, uint32_t indice)
{
    o << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
      << "\t\tlv2:index " << indice << " ;\n"
      << "\t\tlv2:symbol " << chaine(d.id) << " ;\n"
      << "\t\tlv2:name " << chaine(d.nom) << " ;\n"
      << "\t\tlv2:default " << nombre(d.defaut) << " ;\n"
      << "\t\tlv2:minimum " << nombre(d.debut) << " ;\n"
      << "\t\tlv2:maximum " << nombre(d.fin) << " ;\n"
      << "\t\tlv2:portProperty lv2:connectionOptional";
    // The first two kinds end the property list themselves and go on to a unit. The other two
    // leave it open, and the first scale point ends it.
    switch (d.genre)
    {
    case Genre::lineaire:
        o << " , lv2:integer ;\n\t\tunits:unit units:pc";
        break;
    case Genre::frequence:
        o << " , pprop:logarithmic ;\n\t\tunits:unit units:hz";
        break;
    case Genre::interrupteur:
        // Its two texts as scale points: a host that labels values by them
        // shows "Non" and "Oui" rather than its own words, and still draws a
        // toggle, the port being no enumeration.
        o << " , lv2:toggled";
        break;
    case Genre::choix:
        o << " , lv2:integer , lv2:enumeration";
        break;
    }
    // One scale point per choice, its value being the choice's index: three choices give 0.0, 1.0
    // and 2.0. The first opens the predicate, the next ones follow it after commas.
    if (d.genre == Genre::interrupteur || d.genre == Genre::choix)
        for (size_t k = 0; k < (size_t) nombreChoix(d); ++k)
            o << (k == 0 ? " ;\n\t\tlv2:scalePoint " : " , ") << "[ rdfs:label " << chaine(d.choix[k])
              << " ; rdf:value " << nombre((double) k) << " ]";
    o << " ;\n";
}

// Names and symbols depend on the channel count: mono gives "entree", stereo "entree_g" and
// "entree_d". canal picks a side only when there are two channels, and cotes has just two entries,
// so a wider variant would need more of them.
void portAudio(std::ostream& o, const Variante& v, uint32_t indice, bool entree, int canal)
{
    static const char* const cotes[] = {"g", "d"};
    const int canaux = v.canaux;
    // Also the end of the group's address below, so it must match the two groups that greffon
    // declares.
    const std::string sens = entree ? "entree" : "sortie";
    const std::string symbole = canaux == 1 ? sens : sens + "_" + cotes[canal];
    const char* nom = entree ? (canaux == 1  ? "Entrée"
                                : canal == 0 ? "Entrée gauche"
                                             : "Entrée droite")
                             : (canaux == 1  ? "Sortie"
                                : canal == 0 ? "Sortie gauche"
                                             : "Sortie droite");
    const char* designation = canaux == 1 ? "pg:center" : canal == 0 ? "pg:left" : "pg:right";
    o << "\t\ta lv2:" << (entree ? "InputPort" : "OutputPort") << " , lv2:AudioPort ;\n"
      << "\t\tlv2:index " << indice << " ;\n"
      << "\t\tlv2:symbol \"" << symbole << "\" ;\n"
      << "\t\tlv2:name " << chaine(nom) << " ;\n"
      << "\t\tpg:group <" << v.uri << "#" << sens << "> ;\n"
      << "\t\tlv2:designation " << designation << " ;\n";
}

void greffon(std::ostream& o, const Variante& v)
{
    // Both groups are declared ahead of the plug-in, whose audio ports and main input and output
    // refer to them by address.
    const char* groupe = v.canaux == 1 ? "pg:MonoGroup" : "pg:StereoGroup";
    o << "<" << v.uri << "#entree>\n\ta pg:InputGroup , " << groupe
      << " ;\n\tlv2:symbol \"entree\" ;\n\tlv2:name \"Entrée\" .\n\n";
    o << "<" << v.uri << "#sortie>\n\ta pg:OutputGroup , " << groupe
      << " ;\n\tlv2:symbol \"sortie\" ;\n\tlv2:name \"Sortie\" .\n\n";

    // The state interface announced here is the one donneesExtension answers for in the entry
    // points; the two must change together.
    o << "<" << v.uri << ">\n"
      << "\ta lv2:Plugin , lv2:EQPlugin ;\n"
      << "\tdoap:name " << chaine(v.nom) << " ;\n"
      << "\trdfs:comment \"Correcteur de timbre pour voix et instrument seul\" ;\n"

      << "\tlv2:project <" << projet << "> ;\n"
      << "\tdoap:license <http://usefulinc.com/doap/licenses/gpl> ;\n"

      << "\tlv2:minorVersion " << versionMineure << " ;\n"
      << "\tlv2:microVersion " << versionMicro << " ;\n"
      << "\tlv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options , bufsz:boundedBlockLength ;\n"
      << "\topts:supportedOption bufsz:maxBlockLength , bufsz:nominalBlockLength ;\n"
      << "\tlv2:extensionData state:interface ;\n"
      << "\tpg:mainInput <" << v.uri << "#entree> ;\n"
      << "\tpg:mainOutput <" << v.uri << "#sortie> ;\n"
      << "\tui:ui <" << uriFenetre << "> ;\n"
      << "\tlv2:port [\n";
    // Hosts connect ports by this number, so the order is part of the contract: audio inputs,
    // audio outputs, then the controls. In stereo the audio ports take 0 to 3 and the first
    // control is 4; in mono they take 0 and 1, and it is 2.
    uint32_t indice = 0;
    const char* separateur = "";
    // Called before each port. The first call writes nothing, since the list's bracket is already
    // open; later ones close the previous port and open the next. The last port is closed after
    // the loop.
    const auto suivant = [&]
    {
        o << separateur;
        separateur = "\t] , [\n";
    };
    for (const bool entree : {true, false})
        for (int canal = 0; canal < v.canaux; ++canal)
        {
            suivant();
            portAudio(o, v, indice++, entree, canal);
        }
    // Takes the first entries of fentes, as many as the channel count asks for, so a control that
    // one variant lacks can only sit at the table's end.
    for (uint32_t i = 0; i < nombreFentes(v.canaux); ++i)
    {
        const auto& f = fentes[i];
        suivant();
        switch (f.quoi)
        {
        case Controle::parametre:
            portParametre(o, description(f.parametre), indice);
            break;
        case Controle::latence:
            // An output the plug-in fills in: the designation and the reportsLatency property let
            // the host find it and compensate, in sample frames.
            o << "\t\ta lv2:OutputPort , lv2:ControlPort ;\n"
              << "\t\tlv2:index " << indice << " ;\n"
              << "\t\tlv2:symbol \"latence\" ;\n"
              << "\t\tlv2:name \"Latence\" ;\n"
              << "\t\tlv2:minimum 0.0 ;\n\t\tlv2:maximum 8192.0 ;\n"
              << "\t\tlv2:designation lv2:latency ;\n"
              << "\t\tlv2:portProperty lv2:reportsLatency , lv2:integer , lv2:connectionOptional , pprop:notOnGUI ;\n"
              << "\t\tunits:unit units:frame ;\n";
            break;
        case Controle::roueLibre:
        case Controle::actif:
        {
            // The host's own switches, with the symbols earlier builds gave
            // them (saved presets name ports by symbol).
            const bool roue = f.quoi == Controle::roueLibre;
            // The defaults describe ordinary running: not freewheeling, and enabled.
            o << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
              << "\t\tlv2:index " << indice << " ;\n"
              << "\t\tlv2:symbol \"" << (roue ? "freeWheeling" : "enabled") << "\" ;\n"
              << "\t\tlv2:name " << chaine(roue ? "Roue libre" : "Actif") << " ;\n"
              << "\t\tlv2:designation " << (roue ? "lv2:freeWheeling" : "lv2:enabled") << " ;\n"
              << "\t\tlv2:default " << (roue ? "0.0" : "1.0") << " ;\n"
              << "\t\tlv2:minimum 0.0 ;\n\t\tlv2:maximum 1.0 ;\n"
              << "\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI ;\n";
            break;
        }
        }
        // Each case above writes exactly one port, so one step here keeps the numbers without
        // gaps.
        ++indice;
    }
    o << "\t] .\n\n";
}

// Writes each preset once per variant, because a preset applies to one plug-in address. Ports are
// named by symbol, which must be the one portParametre writes, and valeurs follows the order of
// parametresPrereglage.
void prereglages(std::ostream& o, const Variante& v)
{
    for (const auto& p : tablePrereglages())
    {
        o << "<" << uriPrereglages(v) << p.id << ">\n"
          << "\ta pset:Preset ;\n"
          << "\tlv2:appliesTo <" << v.uri << "> ;\n"
          << "\trdfs:label " << chaine(p.nom) << " ;\n"
          << "\tlv2:port";
        // Only the values the preset gives: a host leaves the other ports as
        // they are.
        for (size_t i = 0; i < parametresPrereglage.size(); ++i)
            o << (i == 0 ? " [\n" : " , [\n") << "\t\tlv2:symbol " << chaine(id(parametresPrereglage[i])) << " ;\n"
              << "\t\tpset:value " << nombre(p.valeurs[i]) << "\n\t]";
        o << " .\n\n";
    }
}

// These lists mirror the entry points: instancierFenetre refuses to open without the parent and
// the instance, and donneesFenetre answers for the idle and resize interfaces.
void fenetre(std::ostream& o)
{
    // The window's own needs, apart from the plug-ins': it reaches its
    // instance directly, sits in the host's window and runs on its idle calls.
    o << "<" << uriFenetre << ">\n"
      << "\ta ui:X11UI ;\n"
      << "\tlv2:requiredFeature ui:parent , ui:idleInterface , <http://lv2plug.in/ns/ext/instance-access> ;\n"
      << "\tlv2:optionalFeature ui:resize , ui:touch ;\n"
      << "\tlv2:extensionData ui:idleInterface , ui:resize .\n";
}

bool ecrire(const std::string& chemin, const std::string& texte)
{
    // Binary mode keeps the line ends the same on each platform. The stream creates no folder, so
    // the bundle's must exist already.
    std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
    f << texte;
    // Flushed before the test, so that an error on text still in the buffer shows in the stream's
    // state; a failed opening shows there too.
    f.flush();
    if (!f)
    {
        std::cerr << "sorvelin-turtle-lv2 : impossible d'écrire " << chemin << "\n";
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "Usage : sorvelin-turtle-lv2 BUNDLE BINAIRE\n";
        return 2;
    }
    const std::string bundle = std::string(argv[1]) + "/";
    const std::string binaire = argv[2];

    // All four texts are built in memory before the first file is opened, so a failure while
    // building them leaves the bundle as it was.
    std::ostringstream manifeste, greffons, presets, ui;
    manifeste << prefixes;
    // The manifest is what hosts read when they scan, so it holds only types, the binary and
    // pointers to the detailed files. The binary's name is relative to the bundle.
    for (const auto& v : variantes)
    {
        manifeste << "<" << v.uri << ">\n\ta lv2:Plugin ;\n\tlv2:binary <" << binaire
                  << "> ;\n\trdfs:seeAlso <sorvelin.ttl> .\n\n";
        // appliesTo is repeated here so that a host can tell which plug-in a preset belongs to
        // without loading the preset file.
        for (const auto& p : tablePrereglages())
            manifeste << "<" << uriPrereglages(v) << p.id << ">\n\ta pset:Preset ;\n\tlv2:appliesTo <" << v.uri
                      << "> ;\n\trdfs:seeAlso <prereglages.ttl> .\n\n";
    }
    manifeste << "<" << uriFenetre << ">\n\ta ui:X11UI ;\n\tlv2:binary <" << binaire
              << "> ;\n\trdfs:seeAlso <fenetre.ttl> .\n";

    greffons << prefixes;
    // Outside the loop, so the project is described once for both variants.
    leProjet(greffons);
    presets << prefixes;
    for (const auto& v : variantes)
    {
        greffon(greffons, v);
        prereglages(presets, v);
    }
    ui << prefixes;
    fenetre(ui);

    // The chain stops at the first failure: files already written stay, the later ones are not
    // tried, and the exit code 1 tells the build. Wrong arguments give 2.
    const bool ok = ecrire(bundle + "manifest.ttl", manifeste.str()) &&
                    ecrire(bundle + "sorvelin.ttl", greffons.str()) &&
                    ecrire(bundle + "prereglages.ttl", presets.str()) && ecrire(bundle + "fenetre.ttl", ui.str());
    return ok ? 0 : 1;
}
