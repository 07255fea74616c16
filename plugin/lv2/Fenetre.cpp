#include "plugin/lv2/Fenetre.h"
#include "plugin/lv2/Fonctions.h"

namespace sorvelin::lv2
{

Fenetre::Fenetre(Instance& i, LV2UI_Widget parent, LV2UI_Write_Function e, LV2UI_Controller c,
                 const LV2_Feature* const* fonctions)
    : vue(std::make_unique<Vue>(i, parent, e, c, fonctions))
{
}

LV2UI_Widget Fenetre::widget()
{
    return vue->widget();
}

void Fenetre::inactif()
{
    // What the host must learn first (right after opening: what it does not
    // know yet), then what the message loop brings.
    vue->inactif();
    boucle->processPendingEvents();
}

int Fenetre::redimensionner(int largeur, int hauteur)
{
    return vue->redimensionner(largeur, hauteur);
}

void Fenetre::portSignale(uint32_t port, float valeur)
{
    vue->portSignale(port, valeur);
}

Fenetre::Vue::Vue(Instance& i, LV2UI_Widget parent, LV2UI_Write_Function e, LV2UI_Controller c,
                  const LV2_Feature* const* fonctions)
    : instance(i), fonctionEcrire(e), controleur(c),
      taille(static_cast<const LV2UI_Resize*>(fonction(fonctions, LV2_UI__resize))),
      toucher_(static_cast<const LV2UI_Touch*>(fonction(fonctions, LV2_UI__touch))),
      editeur(instance.processeur().createEditorIfNeeded())
{
    connexion = ::XOpenDisplay(nullptr);
    setOpaque(true);
    setSize(editeur->getWidth(), editeur->getHeight());
    addAndMakeVisible(*editeur);
    // Resizable, so that the framework does not pin its window's size hints
    // to the current size (ours are kept at each idle call).
    addToDesktop(juce::ComponentPeer::windowIsResizable, parent);
    editeur->addComponentListener(this);
    poserLimites();
    setVisible(true);
    demanderTaille();
    instance.brancherHote(this);
}

Fenetre::Vue::~Vue()
{
    instance.brancherHote(nullptr);
    editeur->removeComponentListener(this);
    instance.processeur().editorBeingDeleted(editeur.get());
    editeur.reset();
    if (connexion != nullptr)
        ::XCloseDisplay(connexion);
}

LV2UI_Widget Fenetre::Vue::widget()
{
    return getWindowHandle();
}

void Fenetre::Vue::inactif()
{
    instance.synchroniser();
    poserLimites();
}

int Fenetre::Vue::redimensionner(int largeur, int hauteur)
{
    const juce::ScopedValueSetter<bool> depuisHote(tailleDeLHote, true);
    setSize(largeur, hauteur);
    return 0;
}

void Fenetre::Vue::portSignale(uint32_t port, float valeur)
{
    instance.noterPort(port, valeur);
}

void Fenetre::Vue::ecrire(uint32_t port, float valeur)
{
    fonctionEcrire(controleur, port, sizeof(float), 0, &valeur);
}

void Fenetre::Vue::toucher(uint32_t port, bool saisi)
{
    if (toucher_ != nullptr && toucher_->touch != nullptr)
        toucher_->touch(toucher_->handle, port, saisi);
}

void Fenetre::Vue::resized()
{
    // The editor keeps to its limits whatever the host asks.
    const juce::ScopedValueSetter<bool> depuisHote(tailleDeLHote, true);
    editeur->setBoundsConstrained(getLocalBounds());
    if (editeur->getBounds() != getLocalBounds())
        demanderTaille();
}

void Fenetre::Vue::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

void Fenetre::Vue::componentMovedOrResized(juce::Component&, bool, bool redimensionne)
{
    if (redimensionne && !tailleDeLHote)
        demanderTaille();
}

void Fenetre::Vue::demanderTaille()
{
    const int l = editeur->getWidth(), h = editeur->getHeight();
    if (taille != nullptr && taille->ui_resize != nullptr)
        taille->ui_resize(taille->handle, l, h);
    const juce::ScopedValueSetter<bool> depuisHote(tailleDeLHote, true);
    setSize(l, h);
}

// The window's size hints: the host's UI library reads them and keeps its
// own window within the editor's limits. The framework writes its own hints
// (the size alone) whenever it moves the window: ours are checked at each
// idle call and set again when they are gone, and the host is then asked to
// lay its window out again. Through a connection of our own: a round trip on
// the framework's would take its pending events (the host resizing us) off
// the socket it waits on.
void Fenetre::Vue::poserLimites()
{
    const auto* limites = editeur->getConstrainer();
    auto* peer = getPeer();
    if (limites == nullptr || peer == nullptr || connexion == nullptr)
        return;
    const auto fenetre = (::Window) peer->getNativeHandle();
    auto* indices = ::XAllocSizeHints();
    if (indices == nullptr)
        return;
    long fournis = 0;
    const bool poses =
        ::XGetWMNormalHints(connexion, fenetre, indices, &fournis) != 0 &&
        (indices->flags & (PMinSize | PMaxSize)) == (PMinSize | PMaxSize) &&
        indices->min_width == limites->getMinimumWidth() && indices->min_height == limites->getMinimumHeight() &&
        indices->max_width == limites->getMaximumWidth() && indices->max_height == limites->getMaximumHeight();
    if (!poses)
    {
        indices->flags = PMinSize | PMaxSize;
        indices->min_width = limites->getMinimumWidth();
        indices->min_height = limites->getMinimumHeight();
        indices->max_width = limites->getMaximumWidth();
        indices->max_height = limites->getMaximumHeight();
        ::XSetWMNormalHints(connexion, fenetre, indices);
        ::XFlush(connexion);
    }
    ::XFree(indices);
    if (!poses && taille != nullptr && taille->ui_resize != nullptr)
        taille->ui_resize(taille->handle, getWidth(), getHeight());
}

} // namespace sorvelin::lv2
