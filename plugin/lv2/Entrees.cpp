// The LV2 entry points: the bundle's two plug-ins (stereo, mono) and their
// window, around the same processor as the other formats.

#include "plugin/lv2/Fenetre.h"
#include "plugin/lv2/Fonctions.h"
#include "plugin/lv2/Instance.h"

#include <lv2/instance-access/instance-access.h>

#include <cstring>

namespace
{
using sorvelin::lv2::Fenetre;
using sorvelin::lv2::fonction;
using sorvelin::lv2::Instance;

Instance* instance(LV2_Handle h)
{
    return static_cast<Instance*>(h);
}

// The host's table holds plain C function pointers, which carry no data, so the channel count is a
// template argument and each variant gets its own function.
template <int canaux>
LV2_Handle instancier(const LV2_Descriptor*, double frequence, const char*, const LV2_Feature* const* fonctions)
{
    // Written as a negation so that NaN is refused along with zero and negative rates.
    if (!(frequence > 0.0))
        return nullptr;
    // Nothing may leave through the host's C calls: a failure is no instance.
    try
    {
        return new Instance(frequence, canaux, fonctions);
    }
    catch (...)
    {
        return nullptr;
    }
}

// Save first, then restore, as the LV2 structure orders them; the host's flags and features are
// ignored.
const LV2_State_Interface etat{[](LV2_Handle h, LV2_State_Store_Function stocker, LV2_State_Handle poignee, uint32_t,
                                  const LV2_Feature* const*) { return instance(h)->sauver(stocker, poignee); },
                               [](LV2_Handle h, LV2_State_Retrieve_Function lire, LV2_State_Handle poignee, uint32_t,
                                  const LV2_Feature* const*) { return instance(h)->restaurer(lire, poignee); }};

// Null tells the host that the extension is not supported. The returned table is static, so the
// pointer stays valid while the library is loaded.
const void* donneesExtension(const char* uri)
{
    return std::strcmp(uri, LV2_STATE__interface) == 0 ? &etat : nullptr;
}

// The fields are positional, in LV2's order: instantiate, connect_port, activate, run, deactivate,
// cleanup, extension_data. The lambdas must capture nothing, or they would not convert to C
// pointers. Cleanup deletes what instancier allocated.
template <int canaux> LV2_Descriptor descripteur(const char* uri)
{
    return {uri,
            instancier<canaux>,
            [](LV2_Handle h, uint32_t port, void* donnees) { instance(h)->connecter(port, donnees); },
            [](LV2_Handle h) { instance(h)->activer(); },
            [](LV2_Handle h, uint32_t n) { instance(h)->executer(n); },
            [](LV2_Handle h) { instance(h)->desactiver(); },
            [](LV2_Handle h) { delete instance(h); },
            donneesExtension};
}

const LV2_Descriptor stereo = descripteur<2>(sorvelin::lv2::uriStereo);
const LV2_Descriptor mono = descripteur<1>(sorvelin::lv2::uriMono);

Fenetre* fenetre(LV2UI_Handle h)
{
    return static_cast<Fenetre*>(h);
}

LV2UI_Handle instancierFenetre(const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function ecrire,
                               LV2UI_Controller controleur, LV2UI_Widget* widget, const LV2_Feature* const* fonctions)
{
    // The data of instance access is the plug-in's own LV2_Handle, the Instance that instancier
    // returned, so the cast holds only for this library's plug-ins.
    auto* greffon = static_cast<Instance*>(const_cast<void*>(fonction(fonctions, LV2_INSTANCE_ACCESS_URI)));
    auto* parent = const_cast<void*>(fonction(fonctions, LV2_UI__parent));
    // One window per instance: the processor has one editor.
    if (greffon == nullptr || parent == nullptr || ecrire == nullptr || greffon->fenetreOuverte())
        return nullptr;
    try
    {
        auto* f = new Fenetre(*greffon, parent, ecrire, controleur, fonctions);
        *widget = f->widget();
        return f;
    }
    catch (...)
    {
        return nullptr;
    }
}

const LV2UI_Idle_Interface inactivite{[](LV2UI_Handle h)
                                      {
                                          // Zero tells the host that the window is still open;
                                          // another value would mean it was closed.
                                          fenetre(h)->inactif();
                                          return 0;
                                      }};

// The handle field stays null: when the interface comes from the UI, the host passes the
// LV2UI_Handle as first argument.
const LV2UI_Resize redimension{nullptr, [](LV2UI_Feature_Handle h, int largeur, int hauteur)
                               { return fenetre(h)->redimensionner(largeur, hauteur); }};

const void* donneesFenetre(const char* uri)
{
    if (std::strcmp(uri, LV2_UI__idleInterface) == 0)
        return &inactivite;
    if (std::strcmp(uri, LV2_UI__resize) == 0)
        return &redimension;
    return nullptr;
}

const LV2UI_Descriptor descripteurFenetre{
    sorvelin::lv2::uriFenetre, instancierFenetre, [](LV2UI_Handle h) { delete fenetre(h); },
    [](LV2UI_Handle h, uint32_t port, uint32_t taille, uint32_t format, const void* valeur)
    {
        // Format 0 means a plain float for a control port; the size and null checks come before
        // the value is read, and other formats are dropped.
        if (format == 0 && taille == sizeof(float) && valeur != nullptr)
            fenetre(h)->portSignale(port, *static_cast<const float*>(valeur));
    },
    donneesFenetre};
} // namespace

// Hosts count up from 0 until they get null, so the indices must stay without gaps.
extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t indice)
{
    switch (indice)
    {
    case 0:
        return &stereo;
    case 1:
        return &mono;
    default:
        return nullptr;
    }
}

// Both plug-ins share this one window description.
extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t indice)
{
    return indice == 0 ? &descripteurFenetre : nullptr;
}
