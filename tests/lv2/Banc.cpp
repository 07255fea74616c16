/*
 * Drives the built LV2 plug-in as a host would, through lilv, and supplies the signals, measures
 * and reference renders to judge it by. Monde loads the plug-in's folder once and holds the URI
 * map shared by the Greffon instances; a Greffon connects its ports to its own buffers when built,
 * and jouer then feeds it entree block by block and appends the result to sortie. State passes
 * through lilv with sauver and restaurer, or straight from the plug-in with texteEtat, whose text
 * lireEtat decodes. rendreParLOutil runs the same audio through the external rendering tool, so
 * that ecartDb or ecartMax can compare the two.
 */
#include "lv2/Banc.h"

#include "aides/Voix.h"

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace banc
{

namespace
{
// The property holding the plug-in's state text: texteEtat accepts this key alone, and turtleEtat
// writes it into hand-made presets.
constexpr const char* cleEtat = "https://quendal.fr/plugins/sorvelin:StateString";
// Frames in each audio buffer. The ports are connected to these buffers once, so jouer refuses a
// longer block.
constexpr uint32_t tamponMax = 65536;

// Index into controles, or -1 for an unknown symbol; callers must test it before converting to
// size_t.
int indiceParametre(const char* symbole)
{
    const auto* d = sorvelin::trouverParametre(juce::String::fromUTF8(symbole));
    return d != nullptr ? (int) d->quoi : -1;
}

// The control ports' values for lilv's state functions: the parameters' and
// the host's own switches.
float* valeurDePort(Greffon& g, const char* symbole)
{
    if (std::strcmp(symbole, "enabled") == 0)
        return &g.actif;
    if (std::strcmp(symbole, "freeWheeling") == 0)
        return &g.roueLibre;
    const int i = indiceParametre(symbole);
    return i >= 0 ? &g.controles[(size_t) i] : nullptr;
}

// lilv calls this for the control ports while sauver runs. The returned pointer leads into the
// Greffon itself, so nothing is allocated and nothing has to be freed.
const void* lireValeur(const char* symbole, void* greffon, uint32_t* taille, uint32_t* type)
{
    auto* v = valeurDePort(*static_cast<Greffon*>(greffon), symbole);
    if (v == nullptr)
        return nullptr;
    *taille = sizeof(float);
    *type = Monde::commun().carte.numero(LV2_ATOM__Float);
    return v;
}

// lilv calls this for each port value held in a state being restored. Numbers may arrive in
// several atom types, so each is converted to the port's float: an Int 1 gives 1.0, and any
// nonzero Bool gives 1.0. Type and size must both match before the bytes are read.
void ecrireValeur(const char* symbole, void* greffon, const void* valeur, uint32_t taille, uint32_t type)
{
    auto& carte = Monde::commun().carte;
    auto* cible = valeurDePort(*static_cast<Greffon*>(greffon), symbole);
    if (cible == nullptr || valeur == nullptr)
    {
        ADD_FAILURE() << "valeur de port inattendue : " << symbole;
        return;
    }
    // Stays NaN when the type is not handled, so the port's former value cannot pass for a
    // restored one; the failure is recorded as well.
    float v = std::numeric_limits<float>::quiet_NaN();
    if (type == carte.numero(LV2_ATOM__Float) && taille == sizeof(float))
        v = *static_cast<const float*>(valeur);
    else if (type == carte.numero(LV2_ATOM__Double) && taille == sizeof(double))
        v = (float) *static_cast<const double*>(valeur);
    else if (type == carte.numero(LV2_ATOM__Int) && taille == sizeof(int32_t))
        v = (float) *static_cast<const int32_t*>(valeur);
    else if (type == carte.numero(LV2_ATOM__Long) && taille == sizeof(int64_t))
        v = (float) *static_cast<const int64_t*>(valeur);
    else if (type == carte.numero(LV2_ATOM__Bool) && taille == sizeof(int32_t))
        v = *static_cast<const int32_t*>(valeur) != 0 ? 1.0f : 0.0f;
    else
        ADD_FAILURE() << symbole << " : type " << carte.uri(type);
    *cible = v;
}

// Writes a value as the rendering tool's command line takes it: the choice's own text, "oui" or
// "non" for a switch, otherwise a number. Whole numbers lose their decimals, so 3.0 gives "3"
// while 2.5 stays "2.5".
juce::String texteDeValeur(const sorvelin::DescriptionParametre& d, float v)
{
    if (d.genre == sorvelin::Genre::choix)
        return juce::String::fromUTF8(d.choix[sorvelin::actif(v) ? 1 : 0]);
    if (d.genre == sorvelin::Genre::interrupteur)
        return sorvelin::actif(v) ? "oui" : "non";
    return v == std::round(v) ? juce::String((int) v) : juce::String(v);
}

// Writes 32-bit float samples, so the file adds no rounding of its own. There must be at least one
// channel, and the others must be as long as the first, whose size sets the frame count.
bool ecrireWav(const juce::File& f, const Canaux& canaux, double frequence)
{
    SF_INFO info{};
    info.samplerate = (int) frequence;
    info.channels = (int) canaux.size();
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* fichier = sf_open(f.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    if (fichier == nullptr)
        return false;
    const size_t n = canaux[0].size();
    // Frames are stored one after another: in stereo, frame 3 of channel 1 goes to index 3 * 2 + 1
    // = 7.
    std::vector<float> entrelace(n * canaux.size());
    for (size_t i = 0; i < n; ++i)
        for (size_t c = 0; c < canaux.size(); ++c)
            entrelace[i * canaux.size() + c] = canaux[c][i];
    const bool ok = sf_writef_float(fichier, entrelace.data(), (sf_count_t) n) == (sf_count_t) n;
    // sf_close comes first in the condition so that the file is closed even after a short write.
    return sf_close(fichier) == 0 && ok;
}

// Gives back one vector per channel, the reverse of ecrireWav; a file that cannot be opened or
// yields fewer frames than its header announces gives nullopt.
std::optional<Canaux> lireWav(const juce::File& f)
{
    SF_INFO info{};
    SNDFILE* fichier = sf_open(f.getFullPathName().toRawUTF8(), SFM_READ, &info);
    if (fichier == nullptr)
        return std::nullopt;
    std::vector<float> entrelace((size_t) (info.frames * info.channels));
    const auto lus = sf_readf_float(fichier, entrelace.data(), info.frames);
    sf_close(fichier);
    if (lus != info.frames)
        return std::nullopt;
    Canaux canaux((size_t) info.channels, std::vector<float>((size_t) info.frames));
    for (size_t i = 0; i < (size_t) info.frames; ++i)
        for (size_t c = 0; c < canaux.size(); ++c)
            canaux[c][i] = entrelace[i * canaux.size() + c];
    return canaux;
}

// A folder of this process's own, gone at its end.
juce::File dossierTests()
{
    struct Dossier
    {
        // The process number keeps test programs running at the same time out of each other's
        // files.
        juce::File f = juce::File::getSpecialLocation(juce::File::tempDirectory)
                           .getChildFile("sorvelin-lv2-" + juce::String((int) ::getpid()));
        Dossier() { f.createDirectory(); }
        ~Dossier() { f.deleteRecursively(); }
    };
    // Created on the first call; the destructor removes the folder at normal exit, so a crash
    // leaves it behind.
    static const Dossier d;
    return d.f;
}
} // namespace

// The channel count is checked against the plug-in's audio ports, in each direction, when a
// Greffon is built.
const Variante variantes[2] = {{"Stereo", SORVELIN_LV2_URI, 2, "Sorvelin"},
                               {"Mono", SORVELIN_LV2_URI_MONO, 1, "Sorvelin Mono"}};

// GoogleTest finds this by argument lookup, hence its place in the type's namespace, and prints
// the name instead of raw bytes.
void PrintTo(const Variante& v, std::ostream* flux)
{
    *flux << v.nom;
}

std::string nomDeCas(const Variante& v)
{
    return v.nom;
}

// Both handles hold this object's address, so it must stay where it was built for as long as a
// plug-in uses the map. The lambdas capture nothing, which lets them convert to the C function
// pointers LV2 expects.
Carte::Carte()
{
    map.handle = this;
    map.map = [](LV2_URID_Map_Handle h, const char* u) { return static_cast<Carte*>(h)->numero(u); };
    unmap.handle = this;
    unmap.unmap = [](LV2_URID_Unmap_Handle h, LV2_URID n) { return static_cast<Carte*>(h)->uri(n); };
}

// Numbers start at 1, because LV2 reserves 0 for "no URID": the first URI sits at uris[0] and gets
// 1. A known URI gets its earlier number back, and the lock covers calls from several threads.
LV2_URID Carte::numero(const char* u)
{
    const std::lock_guard<std::mutex> garde(verrou);
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == u)
            return (LV2_URID) i + 1;
    uris.emplace_back(u);
    return (LV2_URID) uris.size();
}

// Null for 0 and for numbers that were never given out.
const char* Carte::uri(LV2_URID n)
{
    const std::lock_guard<std::mutex> garde(verrou);
    return n >= 1 && n <= uris.size() ? uris[n - 1].c_str() : nullptr;
}

// The search path is narrowed to the folder holding the built bundle, so a copy installed on the
// machine is not picked up instead. The option has to be set before lilv_world_load_all, which
// reads it.
Monde::Monde() : monde(lilv_world_new())
{
    const auto dossier = juce::File(SORVELIN_LV2).getParentDirectory().getFullPathName();
    LilvNode* chemin = lilv_new_string(monde, dossier.toRawUTF8());
    lilv_world_set_option(monde, LILV_OPTION_LV2_PATH, chemin);
    lilv_node_free(chemin);
    lilv_world_load_all(monde);
}

// One world and one map for the whole process: a URID obtained by a test means the same to each
// instance and to the state callbacks.
Monde& Monde::commun()
{
    static Monde m;
    return m;
}

// Null when the bundle's folder has no plug-in with this URI; the Greffon constructor turns that
// into an exception.
const LilvPlugin* Monde::greffon(const char* texte)
{
    const auto u = uri(texte);
    return lilv_plugins_get_by_uri(lilv_world_get_all_plugins(monde), u);
}

// Builds the feature list, instantiates, connects every port, then activates; that order matters,
// since LV2 wants ports connected before the first run. Any refusal is thrown, so a test can
// expect it.
Greffon::Greffon(const Variante& v, double frequence, Fonctions f) : variante(v), plugin(Monde::commun().greffon(v.uri))
{
    if (plugin == nullptr)
        throw std::runtime_error(std::string("greffon introuvable : ") + v.uri);
    auto& monde = Monde::commun();
    auto& carte = monde.carte;
    // Without f.carte the plug-in meets a host that offers no URID mapping.
    if (f.carte)
    {
        fonctions.push_back({LV2_URID__map, &carte.map});
        fonctions.push_back({LV2_URID__unmap, &carte.unmap});
    }
    // A blocMax of 0 stands for a host that announces no block bound: neither the options nor
    // boundedBlockLength are offered.
    if (f.blocMax > 0)
    {
        bloc[0] = f.blocMax;
        const auto entier = carte.numero(LV2_ATOM__Int);
        // The options point at bloc, which is a member so that the value outlives this
        // constructor. Maximum and nominal lengths share the same integer, and the zeroed entry
        // ends the array.
        options = {
            {LV2_OPTIONS_INSTANCE, 0, carte.numero(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), entier, bloc.data()},
            {LV2_OPTIONS_INSTANCE, 0, carte.numero(LV2_BUF_SIZE__nominalBlockLength), sizeof(int32_t), entier,
             bloc.data()},
            {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
        fonctions.push_back({LV2_OPTIONS__options, options.data()});
        fonctions.push_back({LV2_BUF_SIZE__boundedBlockLength, nullptr});
    }
    // Addresses are taken only once fonctions is complete, since adding an element could move the
    // earlier ones. The closing null ends the list as LV2 requires.
    for (auto& fonction : fonctions)
        listeFonctions.push_back(&fonction);
    listeFonctions.push_back(nullptr);

    instance = lilv_plugin_instantiate(plugin, frequence, listeFonctions.data());
    if (instance == nullptr)
        throw std::runtime_error(std::string("instanciation refusée : ") + v.uri);

    // Set before any run, so that the plug-in starts from the declared defaults. The index is the
    // parameter's own number, not its rank in the table.
    for (const auto& d : sorvelin::tableParametres())
        controles[(size_t) d.quoi] = d.defaut;
    const auto audio = monde.uri(LV2_CORE__AudioPort);
    const auto entreePort = monde.uri(LV2_CORE__InputPort);
    for (uint32_t i = 0; i < lilv_plugin_get_num_ports(plugin); ++i)
    {
        // Audio ports are sorted by direction and connected further down; control ports are
        // recognised by symbol. A symbol that is neither one of the three named here nor a
        // parameter makes port() throw, so an unexpected port stops the construction.
        const auto* port = lilv_plugin_get_port_by_index(plugin, i);
        const std::string symbole = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
        if (lilv_port_is_a(plugin, port, audio))
            (lilv_port_is_a(plugin, port, entreePort) ? portsEntree : portsSortie).push_back(i);
        else if (symbole == "latence")
            lilv_instance_connect_port(instance, i, &latence);
        else if (symbole == "enabled")
            lilv_instance_connect_port(instance, i, &actif);
        else if (symbole == "freeWheeling")
            lilv_instance_connect_port(instance, i, &roueLibre);
        else
            lilv_instance_connect_port(instance, i, &this->port(symbole.c_str()));
    }
    if (portsEntree.size() != (size_t) v.canaux || portsSortie.size() != (size_t) v.canaux)
        throw std::runtime_error("ports audio inattendus");
    // Allocated at full size once and for all: the ports keep these addresses, so the vectors must
    // not be resized afterwards.
    entrees.assign((size_t) v.canaux, std::vector<float>(tamponMax, 0.0f));
    sorties.assign((size_t) v.canaux, std::vector<float>(tamponMax, 0.0f));
    sortieEnPlace = f.enPlace;
    for (size_t c = 0; c < (size_t) v.canaux; ++c)
    {
        lilv_instance_connect_port(instance, portsEntree[c], entrees[c].data());
        // In place, input and output ports share one buffer, which LV2 allows unless the plug-in
        // declares inPlaceBroken.
        lilv_instance_connect_port(instance, portsSortie[c], (f.enPlace ? entrees : sorties)[c].data());
    }
    entree.assign((size_t) v.canaux, {});
    sortie.assign((size_t) v.canaux, {});
    lilv_instance_activate(instance);
}

Greffon::~Greffon()
{
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
}

// The reference is the very float connected to the port, so a value written here is what the
// plug-in reads at its next run.
float& Greffon::port(const char* id)
{
    const int i = indiceParametre(id);
    if (i < 0)
        throw std::runtime_error(std::string("port inconnu : ") + id);
    return controles[(size_t) i];
}

// Past the end of entree the plug-in is fed silence. With 1000 frames and blocks of 512, the
// second call copies 488 frames, adds 24 zeros and leaves position at 1024. Inputs are refilled at
// each call, because in-place processing overwrites them.
void Greffon::jouer(uint32_t n)
{
    if (n > tamponMax)
        throw std::runtime_error("bloc trop long pour les tampons du banc");
    for (size_t c = 0; c < entrees.size(); ++c)
        for (uint32_t i = 0; i < n; ++i)
            entrees[c][i] = position + i < entree[c].size() ? entree[c][position + i] : 0.0f;
    lilv_instance_run(instance, n);
    for (size_t c = 0; c < entrees.size(); ++c)
    {
        const auto& t = (sortieEnPlace ? entrees : sorties)[c];
        sortie[c].insert(sortie[c].end(), t.begin(), t.begin() + n);
    }
    position += n;
}

// Stops exactly at the end of entree, with a shorter last block: 1000 frames by 512 give 512 then
// 488. Call jouer afterwards to get a tail or the delayed end. taille must be above 0, or position
// would never advance.
void Greffon::jouerTout(uint32_t taille)
{
    while (position < entree[0].size())
        jouer((uint32_t) std::min<size_t>(taille, entree[0].size() - position));
}

// lilv gathers the port values through lireValeur and the plug-in's own properties through its
// state interface. The null arguments are folders for files, which this bench does not offer.
Etat Greffon::sauver()
{
    return Etat(lilv_state_new_from_instance(plugin, instance, &Monde::commun().carte.map, nullptr, nullptr, nullptr,
                                             nullptr, lireValeur, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                                             listeFonctions.data()));
}

// Port values land in this object's floats through ecrireValeur, so the plug-in sees them at the
// next run; its own properties are handed to it during the call.
void Greffon::restaurer(const LilvState* etat)
{
    lilv_state_restore(etat, instance, ecrireValeur, this, 0, listeFonctions.data());
}

// Calls the plug-in's save function directly, without lilv, to get the raw text. Empty when there
// is no state interface or when saving reports an error.
juce::String Greffon::texteEtat()
{
    const auto* interface =
        static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(instance, LV2_STATE__interface));
    if (interface == nullptr || interface->save == nullptr)
        return {};
    struct Capture
    {
        LV2_URID cle, chaine;
        juce::String texte;
    } capture{Monde::commun().carte.numero(cleEtat), Monde::commun().carte.numero(LV2_ATOM__String), {}};
    const auto stocker = [](LV2_State_Handle h, uint32_t cle, const void* valeur, size_t taille, uint32_t type,
                            uint32_t) -> LV2_State_Status
    {
        auto& c = *static_cast<Capture*>(h);
        // Any other property is refused with an error, which the plug-in may in turn report from
        // save.
        if (cle != c.cle || type != c.chaine)
            return LV2_STATE_ERR_BAD_TYPE;
        const auto* texte = static_cast<const char*>(valeur);
        // An atom string's size counts its final zero; strnlen drops it and still stays within
        // taille if it is absent.
        c.texte = juce::String::fromUTF8(texte, (int) strnlen(texte, taille));
        return LV2_STATE_SUCCESS;
    };
    if (interface->save(lilv_instance_get_handle(instance), stocker, &capture, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                        listeFonctions.data()) != LV2_STATE_SUCCESS)
        return {};
    return capture.texte;
}

// The second channel carries another signal at 0.8 of its level, so swapped or merged channels
// show up in a comparison.
Canaux voix(int canaux, double frequence, double secondes)
{
    const int n = (int) std::lround(secondes * frequence);
    Canaux c{signaux::voixSynthetique(n, frequence, 200.0, 1)};
    if (canaux == 2)
    {
        c.push_back(signaux::voixSynthetique(n, frequence, 150.0, 2));
        for (auto& x : c[1])
            x *= 0.8f;
    }
    return c;
}

// Energy of the error relative to the reference, all channels together, from frame debut on. An
// error of 1% of the amplitude gives 10 * log10(0.0001) = -40 dB. Identical signals give minus
// infinity; a different channel count or length gives plus infinity, which fails any upper limit.
double ecartDb(const Canaux& a, const Canaux& reference, size_t debut)
{
    if (a.size() != reference.size())
        return std::numeric_limits<double>::infinity();
    double difference = 0.0, energie = 0.0;
    for (size_t c = 0; c < a.size(); ++c)
    {
        if (a[c].size() != reference[c].size())
            return std::numeric_limits<double>::infinity();
        for (size_t i = debut; i < a[c].size(); ++i)
        {
            const double d = (double) a[c][i] - reference[c][i];
            difference += d * d;
            energie += (double) reference[c][i] * reference[c][i];
        }
    }
    if (difference == 0.0)
        return -std::numeric_limits<double>::infinity();
    // The floor avoids a division by zero when the reference is silent; any error then gives a
    // huge but finite figure, such as 2940 dB for an energy of 1e-6.
    return 10.0 * std::log10(difference / std::max(energie, 1e-300));
}

// Largest sample difference over frames debut to fin, fin excluded. The range is cut to the
// shorter channel, so unlike ecartDb this does not report differing lengths; only a different
// channel count gives infinity.
float ecartMax(const Canaux& a, const Canaux& b, size_t debut, size_t fin)
{
    float e = 0.0f;
    for (size_t c = 0; c < std::min(a.size(), b.size()); ++c)
        for (size_t i = debut; i < fin && i < a[c].size() && i < b[c].size(); ++i)
            e = std::max(e, std::abs(a[c][i] - b[c][i]));
    return a.size() == b.size() ? e : std::numeric_limits<float>::infinity();
}

Valeurs defauts()
{
    Valeurs v{};
    for (const auto& d : sorvelin::tableParametres())
        v[(size_t) d.quoi] = d.defaut;
    return v;
}

// Works on its own copy: the preset's parameters are replaced, and those a preset does not cover
// keep the caller's values.
Valeurs avecPrereglage(Valeurs v, const sorvelin::Prereglage& p)
{
    for (size_t i = 0; i < sorvelin::parametresPrereglage.size(); ++i)
        v[(size_t) sorvelin::parametresPrereglage[i]] = p.valeurs[i];
    return v;
}

// Returns nullopt without a test failure when the build has no rendering tool, so a caller can
// tell that from a real error, which is also recorded with ADD_FAILURE.
std::optional<Canaux> rendreParLOutil(const Canaux& entree, double frequence, const Valeurs& valeurs, int bloc)
{
#ifdef SORVELIN_RENDU
    static int numero = 0;
    const auto dossier = dossierTests();
    // The counter goes up here only; the output name reuses it, so the two files of one render
    // share a number.
    const auto fichierEntree = dossier.getChildFile("entree-" + juce::String(++numero) + ".wav");
    const auto fichierSortie = dossier.getChildFile("sortie-" + juce::String(numero) + ".wav");
    if (!ecrireWav(fichierEntree, entree, frequence))
    {
        ADD_FAILURE() << "impossible d'écrire " << fichierEntree.getFullPathName();
        return std::nullopt;
    }
    juce::StringArray commande{SORVELIN_RENDU,
                               fichierEntree.getFullPathName(),
                               fichierSortie.getFullPathName(),
                               "--sans-alignement",
                               "--bloc",
                               juce::String(bloc)};
    // Every parameter is passed explicitly, so the render does not depend on the tool's own
    // defaults.
    for (const auto& d : sorvelin::tableParametres())
        commande.addArray({juce::String("--") + d.id, texteDeValeur(d, valeurs[(size_t) d.quoi])});
    juce::ChildProcess outil;
    if (!outil.start(commande, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        ADD_FAILURE() << "impossible de lancer " << SORVELIN_RENDU;
        return std::nullopt;
    }
    // Output is drained before waiting: a tool that filled the pipe with nobody reading would
    // block and never finish.
    const auto sortieTexte = outil.readAllProcessOutput();
    outil.waitForProcessToFinish(-1);
    if (outil.getExitCode() != 0)
    {
        ADD_FAILURE() << commande.joinIntoString(" ") << "\n" << sortieTexte;
        return std::nullopt;
    }
    auto lu = lireWav(fichierSortie);
    if (!lu)
        ADD_FAILURE() << "sortie illisible : " << fichierSortie.getFullPathName();
    fichierEntree.deleteFile();
    fichierSortie.deleteFile();
    return lu;
#else
    juce::ignoreUnused(entree, frequence, valeurs, bloc);
    return std::nullopt;
#endif
}

// Decodes the text given by texteEtat: JUCE's base64 around a block of four marker bytes, a
// little-endian length, the XML and a final zero. Hence the minimum of 9 bytes. Anything malformed
// gives nullopt.
std::optional<EtatLu> lireEtat(const juce::String& texte)
{
    juce::MemoryBlock bloc;
    if (texte.isEmpty() || !bloc.fromBase64Encoding(texte) || bloc.getSize() < 9)
        return std::nullopt;
    const auto* octets = static_cast<const char*>(bloc.getData());
    // The bytes 56 43 32 21 read lowest first give this number.
    if (juce::ByteOrder::littleEndianInt(octets) != 0x21324356) // "VC2!"
        return std::nullopt;
    const auto taille = (size_t) juce::ByteOrder::littleEndianInt(octets + 4);
    // The announced length is checked before the XML is read: a length of 100 needs at least 108
    // bytes.
    if (taille + 8 > bloc.getSize())
        return std::nullopt;
    const auto xml = juce::parseXML(juce::String::fromUTF8(octets + 8, (int) taille));
    if (xml == nullptr || xml->getTagName() != "SORVELIN")
        return std::nullopt;
    EtatLu lu;
    // NaN marks a parameter missing from the XML, which a 0 could not do since it may be a saved
    // value.
    lu.valeurs.fill(std::numeric_limits<float>::quiet_NaN());
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        lu.attributs.set(xml->getAttributeName(i), xml->getAttributeValue(i));
    for (const auto* enfant : xml->getChildWithTagNameIterator("PARAM"))
        if (const auto* d = sorvelin::trouverParametre(enfant->getStringAttribute("id")))
            lu.valeurs[(size_t) d->quoi] = (float) enfant->getDoubleAttribute("value");
    return lu;
}

// Polls every 2 ms until the condition holds or the time is up. The condition is tested once more
// at the deadline, so a change during the last sleep still counts.
bool attendre(const std::function<bool()>& condition, int ms)
{
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= fin)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// objet is inserted as raw Turtle, so the caller supplies the quotes and any datatype, and can
// also write a value of the wrong type.
std::string turtleEtat(const char* uriGreffon, const std::string& objet)
{
    return std::string("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                       "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                       "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n"
                       "<urn:sorvelin:essai>\n\ta pset:Preset ;\n\tlv2:appliesTo <") +
           uriGreffon + "> ;\n\tstate:state [\n\t\t<" + cleEtat + "> " + objet + "\n\t] .\n";
}

} // namespace banc
