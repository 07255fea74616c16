/*
 * Runs a cycle of listening, analysing, applying and undoing as a small state machine. After
 * preparer has sized the capture, a click arms it and capturer fills it on the audio thread. Timer
 * ticks then drive avancer, which hands a copy of the samples to a worker and, on a later tick,
 * saves the current values for undo and applies the new ones. The audio thread and the controller
 * meet through the atomics position and arme, the worker reports through resultatPret, and verrou
 * guards the message and keeps a resize out of the copy.
 */
#include "quendal/autoreglage/Auto.h"

#include "quendal/Texte.h"

#include <climits>
#include <cmath>

namespace quendal::autoreglage
{

namespace
{
// Blocks quieter than -60 dBFS do not count towards the six seconds.
constexpr float seuilSilence = 0.001f;
constexpr int periodeMs = 100;
// Past this, the run goes on with what it has, if that is enough.
constexpr double limiteEcouteMs = 25000.0;
constexpr double secondesMinimum = 2.0;

// The failure reasons carry no final full stop because echouer adds one, with a prefix; arrete and
// remis are shown as they stand.
const char* const pasPret = "le plugin n'est pas encore prêt : relance la lecture";
const char* const rienEntendu =
    "je n'ai rien entendu : lance la lecture d'un passage où ta piste joue, puis clique sur Auto";
const char* const calculEchoue = "le calcul a échoué";
const char* const arrete = "Auto arrêté.";
const char* const remis = "Réglages d'avant l'Auto remis.";

// Rounds up to whole samples: 44100 Hz gives 264600. A product that is zero, negative, not a
// number or too large for an int gives 0, which cliquer treats as not ready.
int longueurPour(double frequence)
{
    const double n = std::ceil(secondesCapture * frequence);
    return n > 0.0 && n < (double) INT_MAX ? (int) n : 0;
}
} // namespace

Auto::Auto(parametres::Ecrivain& e, Calcul c, Horloge h)
    : ecrivain(e), calcul(std::move(c)),
      horloge(h != nullptr ? std::move(h) : Horloge([] { return juce::Time::getMillisecondCounterHiRes(); }))
{
}

Auto::~Auto()
{
    // The timer stops first so that no tick can start another worker. The join is needed because
    // destroying a joinable std::thread ends the program, and the worker uses this object's
    // members.
    stopTimer();
    arreterFil();
}

void Auto::arreterFil()
{
    if (fil.joinable())
        fil.join();
}

void Auto::preparer(double nouvelleFrequence, int canauxEntree)
{
    const std::lock_guard<std::mutex> garde(verrou);
    const int nbCanaux = canauxEntree >= 2 ? 2 : 1;
    const int longueur = longueurPour(nouvelleFrequence);
    const bool autreTaille = nbCanaux != capture.getNumChannels() || longueur != capture.getNumSamples();

    // Preparing again with the same rate and channels leaves a running capture alone. A change,
    // such as 44100 to 48000 Hz (264600 to 288000 samples), discards what was heard.
    if (std::abs(nouvelleFrequence - frequence) > 0.5 || autreTaille)
    {
        arme = false;
        if (autreTaille)
            capture.setSize(nbCanaux, longueur);
        frequence = nouvelleFrequence;
        position = 0;
    }
}

void Auto::capturer(const juce::AudioBuffer<float>& bloc)
{
    // Pairs with the release store in cliquer: a block that sees the capture armed also sees the
    // position reset to 0.
    if (!arme.load(std::memory_order_acquire))
        return;

    const int n = bloc.getNumSamples();
    int debut = position.load(std::memory_order_relaxed);
    const int longueur = capture.getNumSamples();
    const int reste = longueur - debut;
    const int c = bloc.getNumChannels();
    if (n <= 0 || reste <= 0 || c <= 0 || bloc.hasBeenCleared())
        return;

    // A sample that is not a number is heard as silence: it neither counts
    // towards the peak nor reaches the analysis.
    float crete = 0.0f;
    for (int ch = 0; ch < c; ++ch)
    {
        const float* x = bloc.getReadPointer(ch);
        for (int j = 0; j < n; ++j)
            crete = std::max(crete, std::isfinite(x[j]) ? std::abs(x[j]) : 0.0f);
    }
    if (crete < seuilSilence)
        return;

    // The last block is cut to the room left: at 287800 of 288000 samples, a block of 512 adds 200
    // and the capture then disarms itself.
    const int k = std::min(reste, n);
    for (int i = 0; i < capture.getNumChannels(); ++i)
    {
        // A mono block feeds both channels of a stereo capture. Block channels beyond the
        // capture's count towards the peak but are not copied.
        const float* x = bloc.getReadPointer(std::min(i, c - 1));
        float* y = capture.getWritePointer(i, debut);
        for (int j = 0; j < k; ++j)
            y[j] = std::isfinite(x[j]) ? x[j] : 0.0f;
    }

    // A click may have restarted the run while this block was being copied:
    // then the count it reset wins and this block is forgotten.
    if (position.compare_exchange_strong(debut, debut + k, std::memory_order_release, std::memory_order_relaxed) &&
        debut + k >= longueur)
        arme.store(false, std::memory_order_release);
}

void Auto::cliquer()
{
    switch (etat.load())
    {
    case Repos:
    case Echec:
    {
        int longueur = 0;
        {
            const std::lock_guard<std::mutex> garde(verrou);
            longueur = capture.getNumSamples();
        }
        if (longueur == 0 || calcul == nullptr)
        {
            echouer(fr(pasPret));
            return;
        }
        // The count is reset before arming; the other way round, the audio thread could append
        // after the previous run's samples or find the capture already full.
        position = 0;
        {
            const std::lock_guard<std::mutex> garde(verrou);
            message.clear();
        }
        debutEcoute = horloge();
        etat = EnEcoute;
        arme.store(true, std::memory_order_release);
        startTimer(periodeMs);
        return;
    }
    case EnEcoute:
        arme = false;
        etat = Repos;
        stopTimer();
        {
            const std::lock_guard<std::mutex> garde(verrou);
            message = fr(arrete);
        }
        return;
    case EnCalcul:
        // A computation cannot be interrupted.
        return;
    case Applique:
        poser(avant);
        avant.clear();
        etat = Repos;
        {
            const std::lock_guard<std::mutex> garde(verrou);
            message = fr(remis);
        }
        return;
    default:
        return;
    }
}

void Auto::timerCallback()
{
    avancer();
}

Auto::Vue Auto::vue() const
{
    Vue v;
    v.etat = (Etat) etat.load();
    int longueur = 0;
    {
        const std::lock_guard<std::mutex> garde(verrou);
        v.message = message;
        longueur = capture.getNumSamples();
    }
    v.progression = longueur >= 1 ? (float) position.load() / (float) longueur : 0.0f;
    return v;
}

void Auto::avancer()
{
    const int e = etat.load();

    if (e == EnEcoute)
    {
        int longueur = 0;
        double taux = 0.0;
        {
            const std::lock_guard<std::mutex> garde(verrou);
            longueur = capture.getNumSamples();
            taux = frequence;
        }
        // Silent blocks do not advance the position, so the clock limit is what ends a run in
        // which too little is heard.
        if (position.load(std::memory_order_acquire) < longueur && horloge() - debutEcoute < limiteEcouteMs)
            return;

        arme.store(false, std::memory_order_release);
        // Read after disarming: only blocks already counted are handed on.
        const int pris = position.load(std::memory_order_acquire);
        if (pris <= 0 || pris < (int) (secondesMinimum * taux))
        {
            echouer(fr(rienEntendu));
            return;
        }
        // Set before the launch: if the thread cannot start, lancerCalcul leaves the state at
        // Echec, which a later write of EnCalcul would hide.
        etat = EnCalcul;
        lancerCalcul(pris);
        return;
    }

    if (e == EnCalcul)
    {
        if (!resultatPret.load(std::memory_order_acquire))
            return;
        // Raising the flag is the last thing the worker does, so this join is short, and
        // afterwards resultat is used by this thread alone.
        arreterFil();
        resultatPret = false;

        if (resultat.erreur.isNotEmpty())
        {
            echouer(resultat.erreur);
            return;
        }

        // Every current value is read before the first new one is written, so an identifier listed
        // twice is saved with its old value both times. An identifier for which brut gives nothing
        // is left out of the undo.
        avant.clear();
        for (const auto& [id, valeur] : resultat.valeurs)
            if (const auto actuel = ecrivain.brut(id))
                avant.emplace_back(id, *actuel);

        poser(resultat.valeurs);
        {
            const std::lock_guard<std::mutex> garde(verrou);
            message = resultat.texte;
        }
        etat = Applique;
        stopTimer();
        return;
    }

    stopTimer();
}

void Auto::lancerCalcul(int longueur)
{
    // At most one worker: the previous one has ended before this one starts.
    arreterFil();
    resultatPret = false;

    double taux = 0.0;
    {
        // A re-preparation from the host's thread cannot resize the capture
        // under the copy.
        const std::lock_guard<std::mutex> garde(verrou);
        // The capture may have been resized since the count was read, so the length is limited to
        // what it holds now.
        const int n = juce::jlimit(0, capture.getNumSamples(), longueur);
        copie.setSize(capture.getNumChannels(), n);
        for (int ch = 0; ch < capture.getNumChannels(); ++ch)
            juce::FloatVectorOperations::copy(copie.getWritePointer(ch), capture.getReadPointer(ch), n);
        taux = frequence;
    }

    try
    {
        fil = std::thread(
            [this, taux]
            {
                Resultat r;
                try
                {
                    if (calcul == nullptr)
                        throw std::bad_function_call();
                    r = calcul(copie, taux);
                }
                catch (...)
                {
                    // An exception leaving the thread function would end the program, so it
                    // becomes an error text that avancer reports on its next tick.
                    r = Resultat();
                    r.erreur = fr(calculEchoue);
                }
                resultat = std::move(r);
                resultatPret.store(true, std::memory_order_release);
            });
    }
    catch (...)
    {
        echouer(fr(calculEchoue));
    }
}

void Auto::echouer(const juce::String& raison)
{
    arme = false;
    {
        const std::lock_guard<std::mutex> garde(verrou);
        message = "Auto : " + raison + ".";
    }
    etat = Echec;
    stopTimer();
}

void Auto::poser(const Valeurs& valeurs)
{
    for (const auto& [id, valeur] : valeurs)
        ecrivain.poserBrut(id, valeur);
}

} // namespace quendal::autoreglage
