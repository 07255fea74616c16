#pragma once

// JUCE's standalone support expects the plug-in client's headers first.
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_plugin_client/utility/juce_CheckSettingMacros.h>
#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>
#include <juce_audio_plugin_client/utility/juce_IncludeSystemHeaders.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_core/system/juce_TargetPlatform.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

// The plug-in client's headers define `Component` as a macro for their own
// code; ours names juce::Component in full.
#undef Component

#include <memory>

namespace sorvelin
{

// The standalone application's window: the plug-in's own window under a
// title bar whose "Options" menu opens the audio settings (in French, with
// no MIDI), saves, opens (a saved state or a VST3 preset file) or resets the
// plug-in's state, and whose "Préréglages" menu applies a factory starting
// point. A yellow band says
// when the input is muted against feedback. It opens where and at the size
// it was closed, both kept in the application's settings file, and is never
// smaller than the plug-in window's limits with its title bar and the band,
// whatever the window manager is asked.
class FenetreAutonome : public juce::DocumentWindow
{
  public:
    // `reglages`: the application's settings file (audio setup, the plug-in's
    // last state, the window's place and size).
    FenetreAutonome(const juce::String& titre, juce::PropertySet* reglages);
    ~FenetreAutonome() override;

    void closeButtonPressed() override;
    void resized() override;
    void moved() override;
    void paint(juce::Graphics& g) override;
    void visibilityChanged() override;

    // Keeps the plug-in's state in the settings file.
    void enregistrerEtat();
    // The French audio settings, in a dialog of their own.
    void montrerReglagesAudio();

  private:
    class Contenu;

    void ouvrirMenu();
    void ouvrirPrereglages();
    void ouvrirFichier();
    void revenirAuDefaut();
    void placer();
    // Window limits from the plug-in window's own, with the title bar and the
    // band around it.
    void suivreLimites();
    // Those limits told to the window manager.
    void reannoncerLimites();

    std::unique_ptr<juce::StandalonePluginHolder> support;
    juce::TextButton options, prereglages;
    std::unique_ptr<juce::FileChooser> choixFichier;
    Contenu* contenu = nullptr; // owned by the window
    bool peinte = false;        // painted once

    JUCE_DECLARE_NON_COPYABLE(FenetreAutonome)
};

} // namespace sorvelin
