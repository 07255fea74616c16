#pragma once

// The LV2 bundle as a host loads it, through lilv: a world that sees the built
// bundle alone, instances with the features hosts give, blocks played
// through their ports, the state as hosts save and restore it, and the
// renderer run as a user runs it, to compare with.

#include "plugin/table/Prereglages.h"

#include <juce_core/juce_core.h>
#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace banc
{

using Canaux = std::vector<std::vector<float>>;
using sorvelin::Valeurs;

// The bundle's two plug-ins.
struct Variante
{
    const char* nom; // the test cases'
    const char* uri;
    int canaux;
    const char* nomGreffon; // what hosts list
};

extern const Variante variantes[2];
void PrintTo(const Variante& v, std::ostream* flux);
std::string nomDeCas(const Variante& v);

// URIs and their numbers, as a host maps them.
class Carte
{
  public:
    Carte();
    LV2_URID numero(const char* uri);
    const char* uri(LV2_URID numero);

    LV2_URID_Map map;
    LV2_URID_Unmap unmap;

  private:
    std::mutex verrou;
    std::deque<std::string> uris;
};

// A node that frees itself.
class Noeud
{
  public:
    explicit Noeud(LilvNode* n = nullptr) : noeud(n) {}
    Noeud(Noeud&& autre) noexcept : noeud(autre.noeud) { autre.noeud = nullptr; }
    Noeud(const Noeud&) = delete;
    Noeud& operator=(const Noeud&) = delete;
    ~Noeud() { lilv_node_free(noeud); }
    operator const LilvNode*() const { return noeud; }
    const LilvNode* get() const { return noeud; }

  private:
    LilvNode* noeud;
};

// One world for the whole run: the built bundle alone (an installed copy
// carries the same URIs).
class Monde
{
  public:
    static Monde& commun();

    const LilvPlugin* greffon(const char* uri);
    Noeud uri(const char* texte) const { return Noeud(lilv_new_uri(monde, texte)); }
    Noeud chaine(const char* texte) const { return Noeud(lilv_new_string(monde, texte)); }

    LilvWorld* monde = nullptr;
    Carte carte;

  private:
    Monde();
    ~Monde() { lilv_world_free(monde); }
};

// A state that frees itself.
struct LibererEtat
{
    void operator()(LilvState* e) const { lilv_state_free(e); }
};
using Etat = std::unique_ptr<LilvState, LibererEtat>;

// What the host gives at instantiation.
struct Fonctions
{
    bool carte = true;
    int blocMax = 512;    // the options' maxBlockLength and nominalBlockLength; 0: no options
    bool enPlace = false; // each output shares its input's buffer
};

// One instance with its ports, found as a host finds them: the audio by
// class and direction, the controls by symbol (the parameters' are their
// identifiers). The parameters start at the table's defaults, the host's
// bypass switch on, every port connected. `jouer` runs the next samples of
// `entree`, appending the output to `sortie`.
class Greffon
{
  public:
    Greffon(const Variante& v, double frequence, Fonctions f = {});
    ~Greffon();
    Greffon(const Greffon&) = delete;
    Greffon& operator=(const Greffon&) = delete;

    float& port(const char* id);
    void jouer(uint32_t n);
    // The rest of `entree`, in blocks of `bloc`.
    void jouerTout(uint32_t bloc);

    // The host's save and restore through lilv, port values included.
    Etat sauver();
    void restaurer(const LilvState* etat);
    // The plug-in's one state property, asked through its state interface;
    // empty when it saves nothing.
    juce::String texteEtat();

    const Variante variante;
    const LilvPlugin* plugin;
    LilvInstance* instance = nullptr;
    Valeurs controles{};
    float latence = -1.0f;
    float actif = 1.0f;     // lv2:enabled
    float roueLibre = 0.0f; // lv2:freeWheeling
    std::vector<uint32_t> portsEntree, portsSortie;
    std::vector<std::vector<float>> entrees, sorties; // the audio ports' buffers
    Canaux entree, sortie;
    size_t position = 0;

  private:
    std::vector<LV2_Feature> fonctions;
    std::vector<const LV2_Feature*> listeFonctions;
    std::array<int32_t, 1> bloc{};
    std::vector<LV2_Options_Option> options;
    bool sortieEnPlace = false;
};

// A few seconds of a made-up voice (a second, lower one on the right).
Canaux voix(int canaux, double frequence, double secondes = 3.0);

// Relative level of the difference, dB (−infinity when equal), over the
// samples from `debut`.
double ecartDb(const Canaux& a, const Canaux& reference, size_t debut = 0);
float ecartMax(const Canaux& a, const Canaux& b, size_t debut, size_t fin);

// The table's defaults, in host index order.
Valeurs defauts();

// `v` with the values the preset gives.
Valeurs avecPrereglage(Valeurs v, const sorvelin::Prereglage& p);

// The renderer on a file of `entree`, the latency kept, with these values
// and blocks; nothing when it is not built or fails (the failure is added).
std::optional<Canaux> rendreParLOutil(const Canaux& entree, double frequence, const Valeurs& valeurs, int bloc);

// The parameters a state text holds (by table order), NaN where missing, and
// its root's attributes; nothing when the text is not a state of this
// plug-in.
struct EtatLu
{
    Valeurs valeurs;
    juce::StringPairArray attributs;
};
std::optional<EtatLu> lireEtat(const juce::String& texte);

// Waits until `condition` holds, at most `ms`; true if it did.
bool attendre(const std::function<bool()>& condition, int ms = 10000);

// The Turtle of a state whose one property holds `objet` (a Turtle object:
// a literal with its quotes, a number).
std::string turtleEtat(const char* uriGreffon, const std::string& objet);

} // namespace banc
