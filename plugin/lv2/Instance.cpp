#include "plugin/lv2/Instance.h"
#include "plugin/lv2/Fonctions.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <cmath>
#include <cstring>
#include <utility>

namespace sorvelin::lv2
{

namespace
{
// Without a host's word on its blocks, this many samples at a time; any
// longer block is split.
constexpr int blocParDefaut = 4096;
constexpr int blocLePlusLong = 65536;
// How often the ports' moves become the parameters' values.
constexpr int intervalleMs = 10;

// The longest block the host announces, or nothing.
int blocAnnonce(const LV2_Feature* const* fonctions, LV2_URID_Map* carte)
{
    const auto* options = static_cast<const LV2_Options_Option*>(fonction(fonctions, LV2_OPTIONS__options));
    if (options == nullptr || carte == nullptr)
        return 0;
    const auto entier = carte->map(carte->handle, LV2_ATOM__Int);
    const LV2_URID cles[] = {carte->map(carte->handle, LV2_BUF_SIZE__maxBlockLength),
                             carte->map(carte->handle, LV2_BUF_SIZE__nominalBlockLength)};
    for (const auto cle : cles)
        for (auto o = options; o->key != 0; ++o)
            if (o->key == cle && o->type == entier && o->size == sizeof(int32_t) && o->value != nullptr)
            {
                int32_t n = 0;
                std::memcpy(&n, o->value, sizeof n);
                if (n > 0)
                    return std::min<int>(n, blocLePlusLong);
            }
    return 0;
}

juce::AudioChannelSet disposition(int canaux)
{
    return canaux == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
}
} // namespace

void Instance::Echos::ajouter(float valeur)
{
    const uint32_t n = ecrits.load(std::memory_order_relaxed);
    valeurs[n % taille].store(valeur, std::memory_order_relaxed);
    ecrits.store(n + 1, std::memory_order_release);
}

bool Instance::Echos::reconnaitre(float valeur)
{
    const uint32_t n = ecrits.load(std::memory_order_acquire);
    if (n - lus > taille)
        lus = n - taille; // the oldest were written over: never echoed
    for (uint32_t k = lus; k != n; ++k)
        if (valeurs[k % taille].load(std::memory_order_relaxed) == valeur)
        {
            lus = k + 1;
            return true;
        }
    return false;
}

Instance::Instance(double f, int nombreCanaux, const LV2_Feature* const* fonctions)
    : frequence(f), canaux(nombreCanaux == 1 ? 1 : 2),
      carte(static_cast<LV2_URID_Map*>(const_cast<void*>(fonction(fonctions, LV2_URID__map))))
{
    const int annonce = blocAnnonce(fonctions, carte);
    blocMax = annonce > 0 ? annonce : blocParDefaut;

    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_LV2);
    proc = std::make_unique<SorvelinProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(disposition(canaux));
    layout.outputBuses.add(disposition(canaux));
    proc->setBusesLayout(layout);

    for (size_t i = 0; i < controles.size(); ++i)
    {
        auto& c = controles[i];
        c.vu = std::numeric_limits<float>::quiet_NaN(); // the first value a port gives is a move
        c.brut = c.bloc = proc->brut((Parametre) i);
    }
    tampon.assign((size_t) canaux, std::vector<float>((size_t) blocMax, 0.0f));
    preparer();

    proc->addListener(this);
    startTimer(intervalleMs);
}

Instance::~Instance()
{
    // The host may end an instance on a thread of its own: the message
    // thread must then be between two callbacks of ours.
    {
        const juce::MessageManagerLock verrou;
        stopTimer();
        proc->removeListener(this);
    }
    proc.reset();
}

void Instance::preparer()
{
    proc->setRateAndBufferSizeDetails(frequence, blocMax);
    proc->prepareToPlay(frequence, blocMax);
    aPreparer = false;
}

void Instance::connecter(uint32_t port, void* donnees)
{
    const uint32_t audio = nombrePortsAudio(canaux);
    if (port < (uint32_t) canaux)
        entrees[port] = static_cast<const float*>(donnees);
    else if (port < audio)
        sorties[port - (uint32_t) canaux] = static_cast<float*>(donnees);
    else if (port < nombrePorts(canaux))
    {
        const auto& f = fentes[port - audio];
        switch (f.quoi)
        {
        case Controle::parametre:
            controles[(size_t) f.parametre].port = static_cast<const float*>(donnees);
            break;
        case Controle::latence:
            latence = static_cast<float*>(donnees);
            break;
        case Controle::actif:
            actif = static_cast<const float*>(donnees);
            break;
        case Controle::roueLibre:
            break;
        }
    }
}

void Instance::activer()
{
    // Prepared when made; after a deactivation, a fresh start.
    if (aPreparer)
        preparer();
}

void Instance::desactiver()
{
    aPreparer = true;
}

void Instance::lirePorts()
{
    const auto& table = tableParametres();
    for (size_t i = 0; i < controles.size(); ++i)
    {
        auto& c = controles[i];
        // The parameter moved: the plug-in's own change, or a port's move
        // that has become the parameter's.
        const float brut = proc->brut((Parametre) i);
        if (brut != c.brut)
            c.brut = c.bloc = brut;

        if (c.port == nullptr)
            continue;
        const float p = *c.port;
        if (c.aReprendre.load(std::memory_order_relaxed) && c.aReprendre.exchange(false) && !std::isnan(p))
        {
            c.vu = p;
            c.dernierVu.store(p, std::memory_order_relaxed);
            continue;
        }
        if (std::isnan(p) || p == c.vu)
            continue; // a NaN leaves the parameter as it is
        c.vu = p;
        c.dernierVu.store(p, std::memory_order_relaxed);
        if (c.echos.reconnaitre(p))
            continue; // the host giving back what the window wrote
        c.bloc = valeurLegale(table[i], p);
        c.demande.store(c.bloc, std::memory_order_relaxed);
        demandes.store(true, std::memory_order_release);
    }
}

void Instance::silence(uint32_t echantillons)
{
    for (int ch = 0; ch < canaux; ++ch)
        if (sorties[(size_t) ch] != nullptr)
            std::fill(sorties[(size_t) ch], sorties[(size_t) ch] + echantillons, 0.0f);
}

void Instance::executer(uint32_t echantillons)
{
    lirePorts();
    if (latence != nullptr)
        *latence = (float) proc->getLatencySamples();

    for (int ch = 0; ch < canaux; ++ch)
        if (entrees[(size_t) ch] == nullptr || sorties[(size_t) ch] == nullptr)
        {
            silence(echantillons);
            return;
        }

    Valeurs valeurs;
    for (size_t i = 0; i < controles.size(); ++i)
        valeurs[i] = controles[i].bloc;
    // Bypassed by the host only when it says so (a NaN keeps the correction).
    const bool corriger = actif == nullptr || !(*actif < 0.5f);

    std::array<float*, 2> pointeurs{};
    for (int ch = 0; ch < canaux; ++ch)
        pointeurs[(size_t) ch] = tampon[(size_t) ch].data();

    // Through our own buffer: the host may give the same memory for input
    // and output.
    for (uint32_t debut = 0; debut < echantillons;)
    {
        const auto n = (int) std::min<uint32_t>((uint32_t) blocMax, echantillons - debut);
        for (int ch = 0; ch < canaux; ++ch)
            std::memcpy(pointeurs[(size_t) ch], entrees[(size_t) ch] + debut, sizeof(float) * (size_t) n);
        juce::AudioBuffer<float> vue(pointeurs.data(), canaux, n);
        proc->traiter(vue, valeurs, corriger);
        for (int ch = 0; ch < canaux; ++ch)
            std::memcpy(sorties[(size_t) ch] + debut, pointeurs[(size_t) ch], sizeof(float) * (size_t) n);
        debut += (uint32_t) n;
    }
}

LV2_State_Status Instance::sauver(LV2_State_Store_Function stocker, LV2_State_Handle poignee)
{
    if (carte == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;
    juce::MemoryBlock bloc;
    proc->getStateInformation(bloc);
    if (bloc.isEmpty())
        return LV2_STATE_ERR_UNKNOWN;
    const auto texte = bloc.toBase64Encoding();
    return stocker(poignee, carte->map(carte->handle, uriEtat), texte.toRawUTF8(), texte.getNumBytesAsUTF8() + 1,
                   carte->map(carte->handle, LV2_ATOM__String), LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Instance::restaurer(LV2_State_Retrieve_Function lire, LV2_State_Handle poignee)
{
    if (carte == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;
    size_t taille = 0;
    uint32_t type = 0, drapeaux = 0;
    const auto* donnees = lire(poignee, carte->map(carte->handle, uriEtat), &taille, &type, &drapeaux);
    if (donnees == nullptr)
        return LV2_STATE_ERR_NO_PROPERTY;
    if (type != carte->map(carte->handle, LV2_ATOM__String))
        return LV2_STATE_ERR_BAD_TYPE;

    const auto* texte = static_cast<const char*>(donnees);
    while (taille > 0 && texte[taille - 1] == '\0')
        --taille;
    // The framework's text: its byte count, a dot, then six bits a
    // character. The count is checked first: the framework's decoder trusts
    // it, and a huge or negative one would have it allocate without bound.
    const auto chaine = juce::String::fromUTF8(texte, (int) taille);
    const int point = chaine.indexOfChar('.');
    const auto compte = chaine.substring(0, point);
    if (point <= 0 || point > 9 || !compte.containsOnly("0123456789") ||
        compte.getLargeIntValue() > (juce::int64)(chaine.length() - point - 1) * 6 / 8 + 1)
        return LV2_STATE_ERR_UNKNOWN; // not the framework's text: nothing changes
    juce::MemoryBlock bloc;
    if (!bloc.fromBase64Encoding(chaine))
        return LV2_STATE_ERR_UNKNOWN;

    // A state the processor refuses changes nothing either. Whatever the
    // ports held before it counts as seen: the state's values hold until a
    // port moves (a host sets its ports before it restores the state, and a
    // session saved by an earlier build has no such ports).
    for (auto& c : controles)
        c.demande.store(std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);
    proc->setStateInformation(bloc.getData(), (int) bloc.getSize());
    // The host calls this between blocks, never during one. A port it has
    // not connected yet is taken as seen at the first block that has it.
    for (auto& c : controles)
    {
        if (c.port != nullptr && !std::isnan(*c.port))
        {
            c.vu = *c.port;
            c.dernierVu.store(c.vu, std::memory_order_relaxed);
        }
        c.aReprendre.store(c.port == nullptr, std::memory_order_release);
    }
    return LV2_STATE_SUCCESS;
}

void Instance::timerCallback()
{
    if (!demandes.exchange(false, std::memory_order_acquire))
        return;
    auto& parametres = proc->getParameters();
    for (size_t i = 0; i < controles.size(); ++i)
    {
        const float v = controles[i].demande.exchange(std::numeric_limits<float>::quiet_NaN());
        if (std::isnan(v))
            continue;
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*>(parametres[(int) i]))
        {
            // The host's own move: it knows it already, the window writes
            // nothing back.
            indiceDepuisPort = (int) i;
            p->setValueNotifyingHost(p->convertTo0to1(v));
            indiceDepuisPort = -1;
        }
    }
}

void Instance::brancherHote(VersHote* h)
{
    hote = h;
    ouverture = hote != nullptr;
    for (auto& c : controles)
    {
        c.aEcrire.store(false);
        c.signale = std::numeric_limits<float>::quiet_NaN();
    }
}

void Instance::noterPort(uint32_t port, float valeur)
{
    const uint32_t audio = nombrePortsAudio(canaux);
    if (port >= audio && port < nombrePorts(canaux) && fentes[port - audio].quoi == Controle::parametre)
        controles[(size_t) fentes[port - audio].parametre].signale = valeur;
}

void Instance::synchroniser()
{
    if (hote == nullptr)
        return;
    auto& parametres = proc->getParameters();
    const bool premiere = std::exchange(ouverture, false);
    for (size_t i = 0; i < controles.size(); ++i)
    {
        auto& c = controles[i];
        const bool change = c.aEcrire.exchange(false);
        if (!premiere)
        {
            if (change)
                ecrireVersHote((int) i, parametres[(int) i]->getValue());
            continue;
        }
        // Just opened (the host told the window its ports meanwhile). A port
        // the host moved since the last block is newer than anything here,
        // and wins at the next block: it is left alone. Otherwise a value
        // the plug-in holds that is not the port's is the host's to learn.
        const float vu = c.dernierVu.load();
        if (!std::isnan(c.signale) && !(c.signale == vu))
            continue;
        const auto* p = dynamic_cast<juce::RangedAudioParameter*>(parametres[(int) i]);
        if (p != nullptr && !(p->convertFrom0to1(p->getValue()) == vu))
            ecrireVersHote((int) i, p->getValue());
    }
}

void Instance::ecrireVersHote(int indice, float normalise)
{
    const auto* p = dynamic_cast<juce::RangedAudioParameter*>(proc->getParameters()[indice]);
    if (p == nullptr || hote == nullptr)
        return;
    const float valeur = p->convertFrom0to1(normalise);
    controles[(size_t) indice].echos.ajouter(valeur);
    hote->ecrire(portParametre((Parametre) indice, canaux), valeur);
}

void Instance::audioProcessorParameterChanged(juce::AudioProcessor*, int indice, float normalise)
{
    if (indice < 0 || indice >= nombreParametres)
        return;
    const bool filMessagesCourant = juce::MessageManager::existsAndIsCurrentThread();
    if (filMessagesCourant && indice == indiceDepuisPort)
        return;
    // The plug-in's own change is newer than a port move not yet made the
    // parameter's.
    controles[(size_t) indice].demande.store(std::numeric_limits<float>::quiet_NaN());
    if (filMessagesCourant && hote != nullptr)
        ecrireVersHote(indice, normalise);
    else
        controles[(size_t) indice].aEcrire.store(true);
}

void Instance::audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int indice)
{
    if (juce::MessageManager::existsAndIsCurrentThread() && hote != nullptr && indice >= 0 && indice < nombreParametres)
        hote->toucher(portParametre((Parametre) indice, canaux), true);
}

void Instance::audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int indice)
{
    if (juce::MessageManager::existsAndIsCurrentThread() && hote != nullptr && indice >= 0 && indice < nombreParametres)
        hote->toucher(portParametre((Parametre) indice, canaux), false);
}

} // namespace sorvelin::lv2
