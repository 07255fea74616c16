/*
 * Puts one plug-in instance, kept by JUCE's standalone holder, inside the application's main
 * window. Sizes flow both ways: resizing the window lays out the content and then the plug-in
 * window, while a resize made by the plug-in window changes the content and the window around it.
 * Limits flow outwards, from the plug-in window's constrainer, through border and band, to the
 * window manager. The content must be destroyed before the processor it shows, an order that
 * closing and resetting both keep.
 */
#include "plugin/autonome/FenetreAutonome.h"

#include "plugin/PluginProcessor.h"
#include "plugin/autonome/LimitesFenetre.h"
#include "plugin/autonome/MenuPrereglages.h"
#include "plugin/autonome/ReglagesAudio.h"
#include "quendal/Texte.h"

namespace sorvelin
{

using quendal::fr;

namespace
{
// Keys of the application's settings file. The window's place keeps the
// framework's names, which earlier versions wrote.
const char* const cleX = "windowX";
const char* const cleY = "windowY";
const char* const cleLargeur = "largeurEditeur";
const char* const cleHauteur = "hauteurEditeur";
// The name under which the framework's holder writes the plug-in's state. revenirAuDefaut()
// removes that entry, so another name here would leave the old state in the file.
const char* const cleEtat = "filterState";

constexpr int hauteurBandeau = 30;

juce::Colour fond()
{
    return juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId);
}

// The band that says the input is muted, with the way to the settings.
class Bandeau : public juce::Component
{
  public:
    explicit Bandeau(std::function<void()> versReglages)
    {
        setOpaque(true);
        message.setText(fr("L'entrée audio est coupée pour éviter un larsen"), juce::dontSendNotification);
        message.setColour(juce::Label::textColourId, juce::Colours::black);
        reglages.setButtonText(fr("Réglages…"));
        reglages.onClick = std::move(versReglages);
        addAndMakeVisible(message);
        addAndMakeVisible(reglages);
    }

    void paint(juce::Graphics& g) override
    {
        auto r = getLocalBounds();
        g.setColour(juce::Colours::darkgoldenrod);
        g.fillRect(r.removeFromBottom(1));
        g.setColour(juce::Colours::lightgoldenrodyellow);
        g.fillRect(r);
    }

    void resized() override
    {
        auto r = getLocalBounds().reduced(5);
        reglages.setBounds(r.removeFromRight(70));
        message.setBounds(r);
    }

  private:
    juce::Label message;
    juce::TextButton reglages;
};
} // namespace

// The plug-in's window, and the band above it while the input is muted. The
// window follows the plug-in window's size, whoever changes it.
class FenetreAutonome::Contenu : public juce::Component, private juce::Value::Listener, private juce::ComponentListener
{
  public:
    // While this runs, the window's `contenu` is still null, so the suivreLimites() call made
    // through majBandeau() returns at once. Whoever creates the content calls it again once
    // `contenu` is set.
    Contenu(FenetreAutonome& f, juce::StandalonePluginHolder& support)
        : fenetre(f), processeur(*support.processor), bandeau([&f] { f.montrerReglagesAudio(); })
    {
        editeur.reset(processeur.hasEditor() ? processeur.createEditorIfNeeded()
                                             : new juce::GenericAudioProcessorEditor(processeur));
        addChildComponent(bandeau);
        if (editeur != nullptr)
        {
            addAndMakeVisible(*editeur);
            editeur->addComponentListener(this);
        }
        // Shares the holder's value instead of copying it, so the switch in the audio settings
        // reaches valueChanged(). Listeners hear of changes, not of the present value, hence the
        // direct majBandeau() below.
        entreeCoupee.referTo(support.getMuteInputValue());
        entreeCoupee.addListener(this);
        majBandeau();
    }

    ~Contenu() override
    {
        entreeCoupee.removeListener(this);
        if (editeur != nullptr)
        {
            editeur->removeComponentListener(this);
            // The processor must forget its editor before the editor is deleted, and must still be
            // alive for that.
            processeur.editorBeingDeleted(editeur.get());
            editeur = nullptr;
        }
    }

    juce::AudioProcessorEditor* editeurDuPlugin() const { return editeur.get(); }
    int hauteurEnPlus() const { return bandeau.isVisible() ? hauteurBandeau : 0; }

    void resized() override
    {
        // Placing the editor triggers componentMovedOrResized(), which would size the content from
        // the editor again in mid-layout. With the band shown, a content 430 high gives 30 to the
        // band and 400 to the editor.
        const juce::ScopedValueSetter<bool> garde(enPlacement, true);
        auto r = getLocalBounds();
        bandeau.setBounds(r.removeFromTop(hauteurEnPlus()));
        if (editeur != nullptr)
            editeur->setBounds(r);
    }

  private:
    void valueChanged(juce::Value&) override { majBandeau(); }

    void majBandeau()
    {
        // The order counts: hauteurEnPlus() reads the visibility set here, the content then takes
        // its height from the editor's unchanged one, and the window's limits follow last.
        bandeau.setVisible((bool) entreeCoupee.getValue());
        suivreEditeur();
        fenetre.suivreLimites();
    }

    void componentMovedOrResized(juce::Component&, bool, bool) override
    {
        if (!enPlacement)
            suivreEditeur();
    }

    void suivreEditeur()
    {
        if (editeur != nullptr)
            setSize(editeur->getWidth(), editeur->getHeight() + hauteurEnPlus());
    }

    FenetreAutonome& fenetre;
    juce::AudioProcessor& processeur;
    Bandeau bandeau;
    juce::Value entreeCoupee;
    std::unique_ptr<juce::AudioProcessorEditor> editeur;
    bool enPlacement = false;
};

FenetreAutonome::FenetreAutonome(const juce::String& titre, juce::PropertySet* reglages)
    : juce::DocumentWindow(titre, fond(), juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton),
      options(fr("Options")), prereglages(fr("Préréglages"))
{
    setTitleBarButtonsRequired(juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);
    // Called on Component by name because ResizableWindow has its own versions, which warn against
    // children added beside the content. These buttons sit in the title bar.
    Component::addAndMakeVisible(options);
    options.setTriggeredOnMouseDown(true);
    options.onClick = [this] { ouvrirMenu(); };
    Component::addAndMakeVisible(prereglages);
    prereglages.setTriggeredOnMouseDown(true);
    prereglages.onClick = [this] { ouvrirPrereglages(); };

    // The effect takes no MIDI: no MIDI device is opened.
    support = std::make_unique<juce::StandalonePluginHolder>(
        reglages, false, juce::String(), nullptr, juce::Array<juce::StandalonePluginHolder::PluginInOuts>(), false);
    // The content needs the holder's processor, and suivreLimites() and placer() need `contenu`,
    // so the steps keep this order. The window owns the content; the raw pointer only gives access
    // to it.
    auto c = std::make_unique<Contenu>(*this, *support);
    contenu = c.get();
    setContentOwned(c.release(), true);
    setResizable(true, false);
    suivreLimites();
    placer();
}

FenetreAutonome::~FenetreAutonome()
{
    if (auto* r = support->settings.get())
    {
        r->setValue(cleX, getX());
        r->setValue(cleY, getY());
        if (auto* e = contenu->editeurDuPlugin())
        {
            // The plug-in window's size, without band or title bar, so a band shown at closing
            // does not make the next window taller.
            r->setValue(cleLargeur, e->getWidth());
            r->setValue(cleHauteur, e->getHeight());
        }
    }
    // Audio stops before anything is taken down. The content goes next, since its destructor still
    // calls the processor, and the holder goes last.
    support->stopPlaying();
    clearContentComponent();
    support = nullptr;
}

void FenetreAutonome::placer()
{
    auto* r = support->settings.get();
    // The plug-in window's last size; it holds any size to its own limits.
    if (auto* e = contenu->editeurDuPlugin(); e != nullptr && r != nullptr && r->containsKey(cleLargeur))
        e->setSize(r->getIntValue(cleLargeur, e->getWidth()), r->getIntValue(cleHauteur, e->getHeight()));

    // Read after the editor's setSize(), which has already resized the content and the window with
    // it.
    const int w = getWidth(), h = getHeight();
    const auto& ecrans = juce::Desktop::getInstance().getDisplays();
    // Stands for a missing coordinate. One that is missing, or stored as exactly -100, is enough
    // for the window to be centred.
    constexpr int absent = -100;
    const int x = r != nullptr ? r->getIntValue(cleX, absent) : absent;
    const int y = r != nullptr ? r->getIntValue(cleY, absent) : absent;
    if (x != absent && y != absent)
    {
        // Where it was, brought back onto a screen.
        const auto ecran = ecrans.getDisplayForRect({x, y, w, h})->userArea;
        // On a screen from 0 to 1920, a window 800 wide stored at 1500 moves to 1120. One 2000
        // wide would get an upper limit of -80, below the lower one; the inner jmax raises it to
        // 0, which keeps the left edge on the screen.
        setBoundsConstrained({juce::jlimit(ecran.getX(), juce::jmax(ecran.getX(), ecran.getRight() - w), x),
                              juce::jlimit(ecran.getY(), juce::jmax(ecran.getY(), ecran.getBottom() - h), y), w, h});
        return;
    }
    const auto ecran = ecrans.getPrimaryDisplay()->userArea;
    setBoundsConstrained({ecran.getCentreX() - w / 2, ecran.getCentreY() - h / 2, w, h});
}

// Without content, editor or constrainer, the window keeps the limits it had. With 30 pixels of
// border in height and the band shown, a plug-in minimum of 300 becomes 360 for the window.
void FenetreAutonome::suivreLimites()
{
    auto* e = contenu == nullptr ? nullptr : contenu->editeurDuPlugin();
    auto* limites = e == nullptr ? nullptr : e->getConstrainer();
    if (limites == nullptr)
        return;
    const auto bord = getContentComponentBorder();
    const int l = bord.getLeftAndRight(), h = bord.getTopAndBottom() + contenu->hauteurEnPlus();
    setResizeLimits(limites->getMinimumWidth() + l, limites->getMinimumHeight() + h, limites->getMaximumWidth() + l,
                    limites->getMaximumHeight() + h);
    // New limits need not change the window's bounds, so no move or resize can be counted on to
    // send them.
    reannoncerLimites();
}

void FenetreAutonome::closeButtonPressed()
{
    // Saved while the plug-in still exists; quit() only asks the message loop to end, and the
    // destructor stores the place and size later.
    enregistrerEtat();
    juce::JUCEApplicationBase::quit();
}

void FenetreAutonome::resized()
{
    // The window manager sizes the window as it likes (one may pass over
    // the limits it was told, or be faster than them): back within them at
    // once, before anything is laid out, so that the plug-in window is never
    // cut or squeezed below its own minimum.
    if (auto* limites = getConstrainer())
    {
        // With a minimum height of 360, a window made 300 high is set back to 360; the nested call
        // then finds nothing to correct, so the recursion ends.
        const int w = juce::jlimit(limites->getMinimumWidth(), limites->getMaximumWidth(), getWidth());
        const int h = juce::jlimit(limites->getMinimumHeight(), limites->getMaximumHeight(), getHeight());
        if (w != getWidth() || h != getHeight())
        {
            setSize(w, h); // lays out again, within the limits
            return;
        }
    }
    juce::DocumentWindow::resized();
    // Placed by hand in the title bar, after the base class has laid out its own parts: Options
    // runs from 8 to 68, Préréglages from 72 to 156.
    options.setBounds(8, 6, 60, getTitleBarHeight() - 8);
    prereglages.setBounds(options.getRight() + 4, 6, 84, getTitleBarHeight() - 8);
    reannoncerLimites();
}

void FenetreAutonome::moved()
{
    juce::DocumentWindow::moved();
    reannoncerLimites();
}

void FenetreAutonome::reannoncerLimites()
{
    // The framework rewrites the size hints the window manager reads with
    // each move or resize it makes, and when it shows the window: the limits
    // go with them again.
    if (auto* limites = getConstrainer(); limites != nullptr && isOnDesktop())
        annoncerLimites(*this, *limites);
}

void FenetreAutonome::paint(juce::Graphics& g)
{
    juce::DocumentWindow::paint(g);
    // Before its first paint the framework sends the window's place and size
    // once more, hints included.
    if (!peinte)
    {
        peinte = true;
        reannoncerLimites();
    }
}

void FenetreAutonome::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();
    reannoncerLimites();
}

void FenetreAutonome::enregistrerEtat()
{
    support->savePluginState();
}

// The menu is asynchronous: the choice comes after this returns, perhaps after the window has
// gone, which the SafePointer shows as null. The ids must match the cases below; 0, a dismissed
// menu, falls to the default.
void FenetreAutonome::ouvrirMenu()
{
    juce::PopupMenu menu;
    menu.addItem(1, fr("Réglages audio…"));
    menu.addSeparator();
    menu.addItem(2, fr("Enregistrer le réglage actuel…"));
    menu.addItem(3, fr("Ouvrir un réglage enregistré…"));
    menu.addSeparator();
    menu.addItem(4, fr("Revenir au réglage par défaut"));
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&options),
                       [fenetre = juce::Component::SafePointer<FenetreAutonome>(this)](int choix)
                       {
                           if (fenetre == nullptr)
                               return;
                           switch (choix)
                           {
                           case 1:
                               fenetre->montrerReglagesAudio();
                               break;
                           case 2:
                               fenetre->support->askUserToSaveState();
                               break;
                           case 3:
                               fenetre->ouvrirFichier();
                               break;
                           case 4:
                               fenetre->revenirAuDefaut();
                               break;
                           default:
                               break;
                           }
                       });
}

void FenetreAutonome::ouvrirPrereglages()
{
    menuPrereglages().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&prereglages),
                                    [fenetre = juce::Component::SafePointer<FenetreAutonome>(this)](int choix)
                                    {
                                        if (fenetre == nullptr)
                                            return;
                                        // Looked up when the choice is made, because
                                        // revenirAuDefaut() replaces the processor. An id that
                                        // names no starting point is refused by
                                        // choisirPrereglage().
                                        if (auto* p =
                                                dynamic_cast<SorvelinProcessor*>(fenetre->support->processor.get()))
                                            choisirPrereglage(*p, choix);
                                    });
}

void FenetreAutonome::ouvrirFichier()
{
    // As the framework's own "load a saved state", which says nothing of a
    // file the plug-in refuses; a VST3 preset file is taken too.
    choixFichier = std::make_unique<juce::FileChooser>(fr("Ouvrir un réglage enregistré"), support->getLastFile(), "*");
    // The chooser is a member because it must outlive this call while its dialog is open.
    choixFichier->launchAsync(
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
        [fenetre = juce::Component::SafePointer<FenetreAutonome>(this)](const juce::FileChooser& choix)
        {
            if (fenetre == nullptr || choix.getResult() == juce::File{})
                return;
            // Remembered before the file is read, so a refused file still sets where the next
            // dialog starts.
            fenetre->support->setLastFile(choix);
            auto* p = dynamic_cast<SorvelinProcessor*>(fenetre->support->processor.get());
            juce::MemoryBlock octets;
            juce::String refus;
            if (!choix.getResult().loadFileAsData(octets))
                refus = fr("Impossible de lire ce fichier.");
            else if (p != nullptr)
                refus = ouvrirReglage(*p, octets);
            if (refus.isNotEmpty())
                juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon,
                                                       fr("Erreur à l'ouverture"), refus);
        });
}

void FenetreAutonome::montrerReglagesAudio()
{
    // The panel works on the holder's own device manager and shares its muted-input value, so its
    // switch also shows or hides the band. The dialog owns the panel.
    auto panneau = std::make_unique<ReglagesAudio>(support->deviceManager, support->getMuteInputValue());
    juce::DialogWindow::LaunchOptions o;
    o.content.setOwned(panneau.release());
    o.dialogTitle = fr("Réglages audio");
    o.dialogBackgroundColour = fond();
    o.escapeKeyTriggersCloseButton = true;
    o.useNativeTitleBar = false;
    o.resizable = false;
    o.launchAsync();
}

void FenetreAutonome::revenirAuDefaut()
{
    // A new plug-in, as the application makes it the first time.
    support->stopPlaying();
    // The editor goes while its processor is alive. `contenu` is then set to null because the new
    // content's constructor calls suivreLimites(), which would otherwise follow a dangling
    // pointer.
    clearContentComponent();
    contenu = nullptr;
    support->deletePlugin();
    if (auto* r = support->settings.get())
        r->removeValue(cleEtat);
    support->createPlugin();
    auto c = std::make_unique<Contenu>(*this, *support);
    contenu = c.get();
    // The window fits itself to the new plug-in window's opening size; the stored size is not
    // applied again.
    setContentOwned(c.release(), true);
    suivreLimites();
    support->startPlaying();
}

} // namespace sorvelin
