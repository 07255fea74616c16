#include "plugin/lv2/Instance.h"
#include "plugin/lv2/Fonctions.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include "quendal/Texte.h"

#include <cmath>
#include <cstring>
#include <iomanip>
#include <locale>
#include <sstream>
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

// A port's value as the parameter would hold it: a toggle is on above 0, as
// LV2 has it; anything else is bounded and snapped to its steps.
float valeurDuPort(const DescriptionParametre& d, float p)
{
    if (d.genre == Genre::interrupteur && !std::isnan(p))
        return p > 0.0f ? 1.0f : 0.0f;
    return valeurLegale(d, p);
}

// "resonances=20;bas=120": the ports' values an instance had seen.
void lirePortsVus(const juce::String& texte, Valeurs& vus)
{
    for (const auto& jeton : juce::StringArray::fromTokens(texte, ";", ""))
    {
        double v = 0.0;
        const auto* d = trouverParametre(jeton.upToFirstOccurrenceOf("=", false, false));
        if (d != nullptr && quendal::lireNombre(jeton.fromFirstOccurrenceOf("=", false, false), v))
            vus[(size_t) d->quoi] = (float) v;
    }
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

void Instance::Echos::oublier()
{
    lus = ecrits.load(std::memory_order_acquire);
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
        c.bloc = proc->brut((Parametre) i);
    }
    tampon.assign((size_t) canaux, std::vector<float>((size_t) blocMax, 0.0f));
    preparer();

    proc->addListener(this);
    startTimer(intervalleMs);
}

Instance::~Instance()
{
    // The host may end an instance on a thread of its own: the message
    // thread must then be between two callbacks, ours and the processor's
    // own timers', while they go. (While a window is open, the message thread
    // is the host's UI thread: a host that ends an instance elsewhere while
    // that thread waits for it would wait for ever. LV2 has the window closed
    // first.)
    surFilMessages(
        [this]
        {
            stopTimer();
            proc->removeListener(this);
            proc.reset();
        });
}

template <typename Fonction> void Instance::surFilMessages(Fonction&& f)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        f();
    else
    {
        const juce::MessageManagerLock verrou;
        f();
    }
}

void Instance::preparer()
{
    proc->setRateAndBufferSizeDetails(frequence, blocMax);
    proc->prepareToPlay(frequence, blocMax);
    aPreparer = false;
}

void Instance::connecter(uint32_t port, void* donnees)
{
    if (port < (uint32_t) canaux)
        entrees[port] = static_cast<const float*>(donnees);
    else if (port < nombrePortsAudio(canaux))
        sorties[port - (uint32_t) canaux] = static_cast<float*>(donnees);
    else if (const auto* f = fenteDuPort(port, canaux))
        switch (f->quoi)
        {
        case Controle::parametre:
            controles[(size_t) f->parametre].port = static_cast<const float*>(donnees);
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
        // The plug-in set the parameter itself (a port's move made the
        // parameter's is no such change): the audio path takes it.
        const uint32_t changes = c.changes.load(std::memory_order_acquire);
        if (changes != c.changesVus)
        {
            c.changesVus = changes;
            c.bloc = proc->brut((Parametre) i);
        }

        if (c.port == nullptr)
            continue;
        const float p = *c.port;
        if (c.aReprendre.load(std::memory_order_relaxed) && c.aReprendre.exchange(false) && !std::isnan(p))
        {
            c.vu = p;
            c.dernierVu.store(p, std::memory_order_relaxed);
            continue;
        }
        // Right after a restore, the value the state was saved with is no
        // move either, whether the host gives it before or after.
        const float vuAussi = std::exchange(c.vuAussi, std::numeric_limits<float>::quiet_NaN());
        if (std::isnan(p) || p == c.vu)
            continue; // a NaN leaves the parameter as it is
        const bool dejaVu = p == vuAussi;
        c.vu = p;
        c.dernierVu.store(p, std::memory_order_relaxed);
        if (dejaVu)
            continue;
        if (c.echos.reconnaitre(p))
            continue; // the host giving back what the window wrote
        // The host's own move: whatever the window wrote before it and the
        // host has not given back yet is older.
        c.echos.oublier();
        c.bloc = valeurDuPort(table[i], p);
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
    const bool corriger = actif == nullptr || !(*actif <= 0.0f);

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
    // What is heard is saved: a port's move the parameter has not taken yet
    // is made its value first.
    juce::MemoryBlock bloc;
    surFilMessages(
        [&]
        {
            appliquerDemandes();
            proc->getStateInformation(bloc);
        });
    if (bloc.isEmpty())
        return LV2_STATE_ERR_UNKNOWN;
    const auto chaine = carte->map(carte->handle, LV2_ATOM__String);
    const auto texte = bloc.toBase64Encoding();
    const auto statut = stocker(poignee, carte->map(carte->handle, uriEtat), texte.toRawUTF8(),
                                texte.getNumBytesAsUTF8() + 1, chaine, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
    if (statut != LV2_STATE_SUCCESS)
        return statut;
    // And the ports' values as last seen, so that a restore knows which of
    // the host's values it has already had, whatever the host's order. A
    // host that keeps only the first property loses nothing else.
    const auto vus = portsVus();
    stocker(poignee, carte->map(carte->handle, uriPortsVus), vus.toRawUTF8(), vus.getNumBytesAsUTF8() + 1, chaine,
            LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
    return LV2_STATE_SUCCESS;
}

juce::String Instance::portsVus() const
{
    std::ostringstream flux;
    flux.imbue(std::locale::classic());
    flux << std::setprecision(9);
    const char* separateur = "";
    for (const auto& d : tableParametres())
    {
        const float vu = controles[(size_t) d.quoi].dernierVu.load(std::memory_order_relaxed);
        if (std::isnan(vu))
            continue;
        flux << separateur << d.id << '=' << vu;
        separateur = ";";
    }
    return flux.str();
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

    // The ports' values the saving instance had seen; a state of an earlier
    // build has none.
    Valeurs vus;
    vus.fill(std::numeric_limits<float>::quiet_NaN());
    const auto* texteVus = lire(poignee, carte->map(carte->handle, uriPortsVus), &taille, &type, &drapeaux);
    if (texteVus != nullptr && type == carte->map(carte->handle, LV2_ATOM__String))
        lirePortsVus(juce::String::fromUTF8(static_cast<const char*>(texteVus), (int) taille), vus);

    // A state the processor refuses changes nothing.
    bool applique = false;
    surFilMessages(
        [&]
        {
            applique = proc->restaurerEtat(bloc.getData(), (int) bloc.getSize());
            if (!applique)
                return;
            // The host calls this between blocks, never during one: the
            // audio path takes the state's values now, and nothing of before
            // is left to apply.
            for (size_t i = 0; i < controles.size(); ++i)
            {
                auto& c = controles[i];
                c.demande.store(std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);
                c.changesVus = c.changes.load(std::memory_order_acquire);
                c.bloc = proc->brut((Parametre) i);
                c.echos.oublier();
                // The state's values hold until a port moves: whatever the
                // ports hold now is seen (a host may set its ports before it
                // restores the state, and a session saved by an earlier build
                // has no such ports), and so are the values the state was
                // saved with, which a host may give after this. A port not
                // connected yet is taken as seen at the first block that has
                // it.
                const float vu = c.port != nullptr ? *c.port : std::numeric_limits<float>::quiet_NaN();
                if (!std::isnan(vu))
                    c.vu = vu;
                c.vuAussi = vus[i];
                const float dernier = !std::isnan(vus[i]) ? vus[i] : vu;
                if (!std::isnan(dernier))
                    c.dernierVu.store(dernier, std::memory_order_relaxed);
                c.aReprendre.store(c.port == nullptr, std::memory_order_release);
            }
        });
    return applique ? LV2_STATE_SUCCESS : LV2_STATE_ERR_UNKNOWN;
}

void Instance::timerCallback()
{
    appliquerDemandes();
}

void Instance::appliquerDemandes()
{
    if (!demandes.exchange(false, std::memory_order_acquire))
        return;
    for (size_t i = 0; i < controles.size(); ++i)
    {
        const float v = controles[i].demande.exchange(std::numeric_limits<float>::quiet_NaN());
        if (std::isnan(v))
            continue;
        if (auto* p = parametre(i))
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
    const auto* f = fenteDuPort(port, canaux);
    if (f != nullptr && f->quoi == Controle::parametre)
        controles[(size_t) f->parametre].signale = valeur;
}

void Instance::synchroniser()
{
    if (hote == nullptr)
        return;
    const bool premiere = std::exchange(ouverture, false);
    for (size_t i = 0; i < controles.size(); ++i)
    {
        auto& c = controles[i];
        const bool change = c.aEcrire.exchange(false);
        if (!premiere)
        {
            if (change)
                ecrireVersHote((int) i, proc->brut((Parametre) i));
            continue;
        }
        // Just opened (the host told the window its ports meanwhile). A port
        // the host moved since the last block is newer than anything here,
        // and wins at the next block: it is left alone. Otherwise a value
        // the plug-in holds that is not the port's is the host's to learn.
        const float vu = c.dernierVu.load();
        if (!std::isnan(c.signale) && !(c.signale == vu))
            continue;
        const float tenu = proc->brut((Parametre) i);
        if (!(tenu == valeurDuPort(description((Parametre) i), vu)))
            ecrireVersHote((int) i, tenu);
    }
}

juce::RangedAudioParameter* Instance::parametre(size_t i) const
{
    // The processor's parameters stand in the table's order.
    return dynamic_cast<juce::RangedAudioParameter*>(proc->getParameters()[(int) i]);
}

void Instance::ecrireVersHote(int indice, float valeur)
{
    if (hote == nullptr)
        return;
    if (!aUnPort((Parametre) indice, canaux))
        return; // the mono has no port for it: nothing to tell the host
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
    // The plug-in's own change: the audio path takes it at the next block,
    // and it is newer than a port's move not yet made the parameter's.
    controles[(size_t) indice].demande.store(std::numeric_limits<float>::quiet_NaN());
    controles[(size_t) indice].changes.fetch_add(1, std::memory_order_release);
    auto* p = parametre((size_t) indice);
    if (filMessagesCourant && hote != nullptr && p != nullptr)
        ecrireVersHote(indice, p->convertFrom0to1(normalise));
    else
        controles[(size_t) indice].aEcrire.store(true);
}

void Instance::audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int indice)
{
    if (juce::MessageManager::existsAndIsCurrentThread() && hote != nullptr && indice >= 0 &&
        indice < nombreParametres && aUnPort((Parametre) indice, canaux))
        hote->toucher(portParametre((Parametre) indice, canaux), true);
}

void Instance::audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int indice)
{
    if (juce::MessageManager::existsAndIsCurrentThread() && hote != nullptr && indice >= 0 &&
        indice < nombreParametres && aUnPort((Parametre) indice, canaux))
        hote->toucher(portParametre((Parametre) indice, canaux), false);
}

} // namespace sorvelin::lv2
