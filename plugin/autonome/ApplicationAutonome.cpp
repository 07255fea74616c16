// The standalone application: JUCE's standalone window around the plug-in,
// with its texts in French.

#include "plugin/Traductions.h"

// JUCE's standalone window expects the plug-in client's headers first.
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_plugin_client/utility/juce_CheckSettingMacros.h>
#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>
#include <juce_audio_plugin_client/utility/juce_IncludeSystemHeaders.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_core/system/juce_TargetPlatform.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
class ApplicationAutonome : public juce::JUCEApplication
{
  public:
    ApplicationAutonome()
    {
        sorvelin::installerTraductions();
        // Audio settings and the last state: ~/.config/Sorvelin.settings.
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
#endif
        proprietes.setStorageParameters(options);
    }

    const juce::String getApplicationName() override
    {
        return juce::CharPointer_UTF8(JucePlugin_Name);
    }
    const juce::String getApplicationVersion() override
    {
        return JucePlugin_VersionString;
    }
    bool moreThanOneInstanceAllowed() override
    {
        return true;
    }
    void anotherInstanceStarted(const juce::String&) override {}

    void initialise(const juce::String&) override
    {
        fenetre = std::make_unique<juce::StandaloneFilterWindow>(
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
            proprietes.getUserSettings(), false);
        sorvelin::franciser(*fenetre);
        fenetre->setVisible(true);
    }

    void shutdown() override
    {
        fenetre = nullptr;
        proprietes.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (fenetre != nullptr)
            fenetre->pluginHolder->savePluginState();
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay(100,
                                        []
                                        {
                                            if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                app->systemRequestedQuit();
                                        });
        else
            quit();
    }

  private:
    juce::ApplicationProperties proprietes;
    std::unique_ptr<juce::StandaloneFilterWindow> fenetre;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new ApplicationAutonome();
}
