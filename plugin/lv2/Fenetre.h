#pragma once

#include "plugin/lv2/Instance.h"

#include <lv2/ui/ui.h>

namespace sorvelin::lv2
{

// The plug-in's own window as an LV2 X11 UI, inside the host's window
// (ui:parent). It reaches its instance directly (instance access), pumps the
// framework's message loop from the host's idle calls, tells the host its size
// (ui:resize) and its limits (the window's size hints, which the host's UI
// library reads), and writes back the values the plug-in sets itself, with
// their gestures as touches (ui:touch).
class Fenetre
{
  public:
    Fenetre(Instance& instance, LV2UI_Widget parent, LV2UI_Write_Function ecrire, LV2UI_Controller controleur,
            const LV2_Feature* const* fonctions);

    LV2UI_Widget widget();
    // The host's idle call: the message loop, then what changed elsewhere.
    void inactif();
    // The host resizes the window.
    int redimensionner(int largeur, int hauteur);
    // The host tells the window a port's value.
    void portSignale(uint32_t port, float valeur);

  private:
    class Vue;

    // First made and last gone: the window's thread is the message thread
    // while the window exists, the framework's own message thread stopped,
    // until the window and all it holds are gone.
    juce::SharedResourcePointer<juce::HostDrivenEventLoop> boucle;
    std::unique_ptr<Vue> vue;
};

// The window itself, inside the host's.
class Fenetre::Vue : private juce::Component, private juce::ComponentListener, private VersHote
{
  public:
    Vue(Instance& instance, LV2UI_Widget parent, LV2UI_Write_Function ecrire, LV2UI_Controller controleur,
        const LV2_Feature* const* fonctions);
    ~Vue() override;

    LV2UI_Widget widget();
    void inactif();
    int redimensionner(int largeur, int hauteur);
    void portSignale(uint32_t port, float valeur);

  private:
    void ecrire(uint32_t port, float valeur) override;
    void toucher(uint32_t port, bool saisi) override;

    void resized() override;
    void paint(juce::Graphics& g) override;
    void componentMovedOrResized(juce::Component&, bool, bool redimensionne) override;

    void demanderTaille();
    void poserLimites();

    Instance& instance;
    LV2UI_Write_Function fonctionEcrire;
    LV2UI_Controller controleur;
    const LV2UI_Resize* taille = nullptr;
    const LV2UI_Touch* toucher_ = nullptr;
    std::unique_ptr<juce::AudioProcessorEditor> editeur;
    bool tailleDeLHote = false;
    ::Display* connexion = nullptr; // ours, for the size hints
};

} // namespace sorvelin::lv2
