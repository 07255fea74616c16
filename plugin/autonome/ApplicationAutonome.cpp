// The standalone application: the plug-in in a window of its own, in
// French.

#include "plugin/Traductions.h"
#include "plugin/autonome/FenetreAutonome.h"

namespace
{
class ApplicationAutonome : public juce::JUCEApplication
{
  public:
    ApplicationAutonome()
    {
        // Comes before the window exists, so that texts JUCE translates while building it are
        // already French.
        sorvelin::installerTraductions();
        // Audio settings, the last state and the window's place and size:
        // ~/.config/Sorvelin.settings.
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
        // The window keeps using this settings object, which belongs to proprietes, so it must be
        // gone before proprietes is.
        fenetre = std::make_unique<sorvelin::FenetreAutonome>(getApplicationName(), proprietes.getUserSettings());
        fenetre->setVisible(true);
    }

    void shutdown() override
    {
        // The window's destructor writes its place and size into the settings, so it has to go
        // before the save below, or they would miss the file.
        fenetre = nullptr;
        proprietes.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        // The window is null before initialise and after shutdown, and a quit request can come at
        // either time.
        if (fenetre != nullptr)
            fenetre->enregistrerEtat();
        // Open dialogs are only told to close here and need the message loop to finish. The
        // request is therefore made again after 100 ms, until no modal component is left and quit
        // is reached.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay(100,
                                        []
                                        {
                                            // Looked up again rather than captured, since the
                                            // application may be gone when the delay ends.
                                            if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                app->systemRequestedQuit();
                                        });
        else
            quit();
    }

  private:
    juce::ApplicationProperties proprietes;
    std::unique_ptr<sorvelin::FenetreAutonome> fenetre;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new ApplicationAutonome();
}
