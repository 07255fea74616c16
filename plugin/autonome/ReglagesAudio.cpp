/*
 * Builds the audio settings panel from the device manager's present state and rebuilds it whole
 * after a change. A pick of device, rate, buffer or channel copies the current setup, alters that
 * part and gives it back through appliquer(), which keeps the manager's answer and asks for a
 * rebuild. The rebuild is left to the message loop, since it destroys the very control whose
 * callback is running. Rows appear in the order they were added, and their heights set the
 * panel's.
 */
#include "plugin/autonome/ReglagesAudio.h"

#include "quendal/Texte.h"

#include <cmath>

namespace sorvelin
{

using quendal::fr;

namespace
{
constexpr int largeurTitres = 210, marge = 10, ecart = 4;
// The effect takes one stereo pair at most each way.
constexpr int canauxMax = 2;

// A drop-down list of texts, the one at `choisi` shown, that calls `surChoix`
// with the index picked.
std::unique_ptr<juce::ComboBox> liste(const juce::StringArray& textes, int choisi, std::function<void(int)> surChoix)
{
    // Item ids start at 1, as ComboBox keeps 0 for no selection. An index of -1 leaves the list
    // blank, and no notification is sent, so building a list does not apply a setting.
    auto l = std::make_unique<juce::ComboBox>();
    for (int i = 0; i < textes.size(); ++i)
        l->addItem(textes[i], i + 1);
    l->setSelectedItemIndex(choisi, juce::dontSendNotification);
    // A plain pointer is enough: the callback belongs to the box it points to.
    auto* brut = l.get();
    l->onChange = [brut, surChoix = std::move(surChoix)]
    {
        if (brut->getSelectedItemIndex() >= 0)
            surChoix(brut->getSelectedItemIndex());
    };
    return l;
}

std::unique_ptr<juce::Label> texte(const juce::String& t)
{
    auto l = std::make_unique<juce::Label>();
    l->setText(t, juce::dontSendNotification);
    return l;
}
} // namespace

juce::String texteTampon(int taille, double frequence)
{
    juce::String t = juce::String(taille) + fr(" échantillons");
    // 512 samples at 48000 Hz give 512 * 1000 / 48000, about 10.7 ms. A rate of 0 leaves the
    // duration out and avoids the division.
    if (frequence > 0.0)
        t << " (" << quendal::texteDecimal(taille * 1000.0 / frequence, 1) << " ms)";
    return t;
}

ReglagesAudio::ReglagesAudio(juce::AudioDeviceManager& p, juce::Value coupee) : peripheriques(p), entreeCoupee(coupee)
{
    peripheriques.addChangeListener(this);
    reconstruire();
}

ReglagesAudio::~ReglagesAudio()
{
    peripheriques.removeChangeListener(this);
    // Done after the listener is removed, so that no change can ask for another update in between;
    // a pending one must not reach a destroyed panel.
    cancelPendingUpdate();
}

void ReglagesAudio::changeListenerCallback(juce::ChangeBroadcaster*)
{
    triggerAsyncUpdate();
}

void ReglagesAudio::handleAsyncUpdate()
{
    reconstruire();
}

void ReglagesAudio::ligne(const juce::String& titre, std::unique_ptr<juce::Component> controle, int hauteur)
{
    Ligne l;
    if (titre.isNotEmpty())
    {
        l.titre = texte(titre);
        l.titre->setJustificationType(juce::Justification::centredRight);
        addAndMakeVisible(*l.titre);
    }
    l.controle = std::move(controle);
    addAndMakeVisible(*l.controle);
    l.hauteur = hauteur;
    lignes.push_back(std::move(l));
}

void ReglagesAudio::reconstruire()
{
    // Deletes the previous controls, which the rows own. For that reason this must not run inside
    // a control's own callback.
    lignes.clear();
    removeAllChildren();

    // The kind of device.
    const auto& types = peripheriques.getAvailableDeviceTypes();
    juce::StringArray nomsTypes;
    for (auto* t : types)
        nomsTypes.add(t->getTypeName());
    // The manager works with its first kind until one is chosen.
    auto* typeActuel = peripheriques.getCurrentDeviceTypeObject();
    ligne(fr("Type de périphérique audio :"),
          liste(nomsTypes, typeActuel == nullptr ? -1 : nomsTypes.indexOf(typeActuel->getTypeName()),
                [this, nomsTypes](int i) { choisirType(nomsTypes[i]); }));

    // The devices of that kind: one list, or one each way.
    const auto reglage = peripheriques.getAudioDeviceSetup();
    if (auto* type = typeActuel)
    {
        // The device names can be read only after a scan.
        type->scanForDevices();
        const bool separes = type->hasSeparateInputsAndOutputs();
        // Output comes first. A kind with one device for both ways leaves the loop after that
        // pass, and choisirPeripherique() then sets both names from the single list.
        for (const bool entree : {false, true})
        {
            if (entree && !separes)
                break;
            const auto noms = type->getDeviceNames(entree);
            if (noms.isEmpty())
            {
                ligne(separes ? fr(entree ? "Périphérique d'entrée :" : "Périphérique de sortie :")
                              : fr("Périphérique :"),
                      texte(fr("aucun périphérique trouvé")));
                continue;
            }
            const auto& actuel = entree ? reglage.inputDeviceName : reglage.outputDeviceName;
            ligne(separes ? fr(entree ? "Périphérique d'entrée :" : "Périphérique de sortie :") : fr("Périphérique :"),
                  liste(noms, noms.indexOf(actuel),
                        [this, noms, entree](int i) { choisirPeripherique(noms[i], entree); }));
        }
    }

    // What the open device offers.
    if (auto* appareil = peripheriques.getCurrentAudioDevice())
    {
        const double frequence = appareil->getCurrentSampleRate();
        const auto frequences = appareil->getAvailableSampleRates();
        juce::StringArray textes;
        int choisie = -1;
        for (int i = 0; i < frequences.size(); ++i)
        {
            textes.add(juce::String(juce::roundToInt(frequences[i])) + " Hz");
            // Rates are doubles, so the match allows for just under half a hertz; without a match
            // the list shows no choice.
            if (std::abs(frequences[i] - frequence) < 0.5)
                choisie = i;
        }
        ligne(fr("Fréquence d'échantillonnage :"),
              liste(textes, choisie, [this, frequences](int i) { choisirFrequence(frequences[i]); }));

        const int tampon = appareil->getCurrentBufferSizeSamples();
        const auto tailles = appareil->getAvailableBufferSizes();
        juce::StringArray textesTailles;
        for (const int t : tailles)
            textesTailles.add(texteTampon(t, frequence));
        ligne(fr("Taille du tampon audio :"),
              liste(textesTailles, tailles.indexOf(tampon), [this, tailles](int i) { choisirTampon(tailles[i]); }));

        ajouterCanaux(fr("Canaux de sortie actifs :"), appareil->getOutputChannelNames(), false);
        ajouterCanaux(fr("Canaux d'entrée actifs :"), appareil->getInputChannelNames(), true);
    }
    else
        ligne({}, texte(fr("Aucun périphérique audio ouvert.")));

    // The input muted against feedback (the microphone into the speakers).
    auto coupe = std::make_unique<juce::ToggleButton>(fr("Couper l'entrée audio"));
    coupe->setClickingTogglesState(true);
    // Bound to the shared value: a click changes it for the holder and the band, with no callback
    // here.
    coupe->getToggleStateValue().referTo(entreeCoupee);
    ligne(fr("Larsen :"), std::move(coupe));

    if (erreur.isNotEmpty())
        ligne({}, texte(fr("Le périphérique refuse ce réglage : ") + erreur));

    setSize(juce::jmax(getWidth(), 500), hauteurIdeale());
    // setSize() lays out nothing when the size is unchanged, and the new rows have no bounds yet.
    resized();
}

void ReglagesAudio::ajouterCanaux(const juce::String& titre, const juce::StringArray& noms, bool entrees)
{
    auto* appareil = peripheriques.getCurrentAudioDevice();
    if (noms.isEmpty() || appareil == nullptr)
        return;
    const auto actifs = entrees ? appareil->getActiveInputChannels() : appareil->getActiveOutputChannels();

    // One switch per channel, owned by their box.
    struct Boite : juce::Component
    {
        std::vector<std::unique_ptr<juce::ToggleButton>> boutons;
    };
    auto boite = std::make_unique<Boite>();
    int y = 0;
    for (int c = 0; c < noms.size(); ++c)
    {
        auto bouton = std::make_unique<juce::ToggleButton>(juce::String(c + 1) + " : " + noms[c]);
        bouton->setToggleState(actifs[c], juce::dontSendNotification);
        auto* b = bouton.get();
        bouton->onClick = [this, b, c, entrees] { basculerCanal(c, entrees, b->getToggleState()); };
        bouton->setBounds(0, y, 280, hauteurLigne - ecart);
        boite->addAndMakeVisible(*bouton);
        boite->boutons.push_back(std::move(bouton));
        y += hauteurLigne - ecart;
    }
    // The buttons are stacked in steps of hauteurLigne - ecart; one ecart is added because
    // resized() takes it off the control's height.
    ligne(titre, std::move(boite), juce::jmax(hauteurLigne, y + ecart));
}

int ReglagesAudio::hauteurIdeale() const
{
    // Has to add up exactly as resized() steps down: two rows of 28 give 10 + 32 + 32 + 10 = 84.
    int h = marge;
    for (const auto& l : lignes)
        h += l.hauteur + ecart;
    return h + marge;
}

void ReglagesAudio::resized()
{
    int y = marge;
    const int largeur = getWidth() - 2 * marge;
    for (auto& l : lignes)
    {
        auto rangee = juce::Rectangle<int>(marge, y, largeur, l.hauteur);
        // The title is one line high even in a tall row, so it stands beside the first channel. An
        // untitled row leaves the column empty, which keeps the controls aligned.
        if (l.titre != nullptr)
            l.titre->setBounds(rangee.removeFromLeft(largeurTitres).withHeight(hauteurLigne - ecart));
        else
            rangee.removeFromLeft(largeurTitres);
        l.controle->setBounds(rangee.withHeight(l.hauteur - ecart));
        y += l.hauteur + ecart;
    }
}

void ReglagesAudio::choisirType(const juce::String& type)
{
    // The call below returns no error text, so an older message must not stay on show.
    erreur.clear();
    peripheriques.setCurrentAudioDeviceType(type, true);
    triggerAsyncUpdate();
}

void ReglagesAudio::choisirPeripherique(const juce::String& nom, bool entree)
{
    auto reglage = peripheriques.getAudioDeviceSetup();
    (entree ? reglage.inputDeviceName : reglage.outputDeviceName) = nom;
    if (auto* type = peripheriques.getCurrentDeviceTypeObject();
        type != nullptr && !type->hasSeparateInputsAndOutputs())
        reglage.inputDeviceName = reglage.outputDeviceName = nom;
    appliquer(reglage);
}

void ReglagesAudio::choisirFrequence(double frequence)
{
    auto reglage = peripheriques.getAudioDeviceSetup();
    reglage.sampleRate = frequence;
    appliquer(reglage);
}

void ReglagesAudio::choisirTampon(int taille)
{
    auto reglage = peripheriques.getAudioDeviceSetup();
    reglage.bufferSize = taille;
    appliquer(reglage);
}

void ReglagesAudio::basculerCanal(int canal, bool entree, bool actif)
{
    auto reglage = peripheriques.getAudioDeviceSetup();
    auto* appareil = peripheriques.getCurrentAudioDevice();
    auto canaux = appareil == nullptr ? juce::BigInteger()
                  : entree            ? appareil->getActiveInputChannels()
                                      : appareil->getActiveOutputChannels();
    // With channels 0 and 1 active, switching on 2 clears 0 and leaves 1 and 2; switching on 0
    // while 1 and 2 are active clears 1. The lowest other channel goes first. The default-channels
    // flag is turned off below because the manager would otherwise choose the channels itself.
    canaux.setBit(canal, actif);
    // Never more channels than the effect has: the newest one wins.
    for (int c = 0; canaux.countNumberOfSetBits() > canauxMax; ++c)
        if (c != canal)
            canaux.clearBit(c);
    (entree ? reglage.inputChannels : reglage.outputChannels) = canaux;
    (entree ? reglage.useDefaultInputChannels : reglage.useDefaultOutputChannels) = false;
    appliquer(reglage);
}

void ReglagesAudio::appliquer(const juce::AudioDeviceManager::AudioDeviceSetup& reglage)
{
    // Empty on success. The rebuild is asked for on failure too, so that the lists go back to what
    // the manager really uses and the message appears.
    erreur = peripheriques.setAudioDeviceSetup(reglage, true);
    triggerAsyncUpdate();
}

} // namespace sorvelin
