/*
 * Measures the loudness, true peak and spectrum of a mono or stereo signal fed in successive
 * pieces. `preparer` chooses the analysis rate and sizes every buffer from it, so it has to run
 * before the first `ajouter`, which resamples when needed and hands the samples to one of two
 * loops. The loop for `tout` works sample by sample; the lighter one works in runs that stop at
 * block and frame ends. Both fill the same rings, block energies and spectrum sums, and events
 * fire when the sample counter equals the next scheduled count. `bilan` and `spectreLongTerme`
 * then read these totals without changing them, so they can be called between two feeds.
 */
#include "quendal/analyseur/Analyseur.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace quendal
{
namespace
{

constexpr double pi = 3.14159265358979323846;
constexpr double frequenceReference = 48000.0;
// Cancels the gain of the K-weighting near 1 kHz, as BS.1770 defines it: a mean square of 1 reads
// -0.691 LUFS.
constexpr double decalageSonie = -0.691;
constexpr double seuilAbsolu = -70.0;
constexpr double seuilRelatifIntegre = -10.0;
constexpr double dureeBlocMs = 400.0;
constexpr double dureeCourtMs = 3000.0;
// Used as the hop, not the overlap: at 48 kHz a window of 144000 samples advances by 48960, so two
// successive windows share 66 % of their samples.
constexpr double recouvrementCourt = 0.33999999999999997;
// Upper limit for both terms of the resampling ratio. 44100 Hz gives 160/147 and passes; 44101 Hz
// shares no factor with 48000, gives 48000/44101 and is analysed at its own rate.
constexpr int rapportMaximal = 1024;
// Room for 40000 blocks at one per 100 ms, a little over an hour; a longer measurement still
// works, the vector then reallocates.
constexpr size_t blocsReserves = 40000;
constexpr size_t courtsReserves = 4000;
constexpr double constanteMoyenne = 3.0;      // seconds
constexpr int trancheReechantillonnee = 8192; // input samples resampled at a time

// Bands of the summary, Hz.
constexpr double bandes[6][2] = {{20, 60}, {60, 150}, {150, 400}, {400, 2000}, {2000, 6000}, {6000, 14000}};

double sonieDe(double energie)
{
    // The floor keeps digital silence finite, at -200.691, far below the absolute gate; a zero
    // energy would otherwise give -infinity.
    return 10.0 * std::log10(std::max(energie, 1e-20)) + decalageSonie;
}

int octavesDepuis48k(double frequence, int plusBas, int plusHaut)
{
    // Rounds on a logarithmic scale: 44100 Hz gives 0, 96000 Hz gives 1, and 8000 Hz gives -3,
    // which a lower bound of -2 brings back to -2. The rate must be positive and finite.
    const long octaves = std::lround(std::log2(frequence / frequenceReference));
    return (int) std::clamp(octaves, (long) plusBas, (long) plusHaut);
}

long arrondiEchantillons(double valeur)
{
    // At least one sample, so that the block and hop tests never divide by 0.
    return std::max(1L, (long) std::floor(valeur + 0.5));
}

} // namespace

// The order matters: the analysis rate is settled first, then the filters and every length are
// derived from it. Calling this again starts a new measurement with empty sums.
void Analyseur::preparer(double f, int nbCanaux, Portee p)
{
    portee = p;
    // A zero, negative, infinite or NaN rate is replaced by 48 kHz, so the logarithm and the
    // divisions below always get a usable value.
    frequence = (f > 0.0 && std::isfinite(f)) ? f : frequenceReference;
    canaux = nbCanaux >= 2 ? 2 : 1;

    // Analysis rate: the nearest of 12 … 192 kHz when a small integer ratio
    // reaches it.
    const double cible = frequenceReference * std::ldexp(1.0, octavesDepuis48k(frequence, -2, 2));
    // Own rate by default; the branch below replaces it only once a resampling ratio has been
    // accepted.
    frequenceAnalyse = frequence;
    reechantillonne = false;
    // The ratio is reduced with an integer gcd, so a fractional rate can't be resampled; the upper
    // bound also keeps the conversion to an integer in range.
    const bool entiere = frequence < 1e9 && std::abs(frequence - std::round(frequence)) <= 1e-6;
    if (std::abs(frequence - cible) > 0.5 && entiere)
    {
        const long long haut = std::llround(cible);
        const long long bas = std::llround(frequence);
        const long long g = std::gcd(haut, bas);
        const long long l = haut / g;
        const long long m = bas / g;
        if (l <= rapportMaximal && m <= rapportMaximal)
        {
            // Both channels get the same ratio, and each has its own resampler because the filter
            // state carries over from one slice to the next.
            for (auto& r : reechantillonneurs)
                r.preparer((int) l, (int) m);
            reechantillonne = true;
            frequenceAnalyse = cible;
        }
    }

    // Reads `frequenceAnalyse`, so it must come after the choice of rate above.
    concevoirPonderation();

    const double fs = frequenceAnalyse;
    // At 48 kHz: blocks of 19200 samples every 4800, short-term windows of 144000.
    bloc = arrondiEchantillons(fs * dureeBlocMs / 1000.0);
    pasBloc = arrondiEchantillons(bloc * 0.25);
    court = arrondiEchantillons(fs * dureeCourtMs / 1000.0);
    pasCourt = arrondiEchantillons(court * recouvrementCourt);
    // One ring per channel holds the longest window; the 400 ms blocks are read from its most
    // recent part.
    for (auto& a : anneaux)
        a.assign((size_t) court, 0.0f);
    ecritureAnneau = 0;

    const int decalage = octavesDepuis48k(fs, -2, 3);
    // The length follows the rate by powers of two, 1024 at 12 kHz, 4096 at 48 kHz, 8192 at 96
    // kHz, which keeps the bins 11.72 Hz apart at those rates and satisfies the radix-2 FFT.
    tailleFft = decalage >= 0 ? (4096 << decalage) : (4096 >> -decalage);
    pasFft = tailleFft / 2;
    const size_t n = (size_t) tailleFft;
    fenetre.resize(n);
    // Symmetric Hann window: with n - 1 as the divisor, the first and last weights are both 0.
    for (size_t k = 0; k < n; ++k)
        fenetre[k] = (float) (0.5 - 0.5 * std::cos(2.0 * pi * (double) k / (double) (n - 1)));
    anneauMilieu.assign(n, 0.0f);
    anneauCote.assign(n, 0.0f);
    re.assign(n, 0.0);
    im.assign(n, 0.0);
    cosinus.assign(n, 0.0);
    sinus.assign(n, 0.0);
    // The stages take 1, 2, 4 … n/2 entries, n - 1 in all; the stage with m = 4 fills indices 3 to
    // 6. The negative angle makes the transform a forward one.
    for (size_t m = 1; m < n; m <<= 1)
        for (size_t j = 0; j < m; ++j)
        {
            const double angle = -pi * (double) j / (double) m;
            cosinus[m - 1 + j] = std::cos(angle);
            sinus[m - 1 + j] = std::sin(angle);
        }
    indexFft = 0;
    sommeMilieu.assign(n / 2, 0.0);
    sommeCote.assign(n / 2, 0.0);
    moyenneMilieu.assign(n / 2, 0.0);
    moyenneCote.assign(n / 2, 0.0);
    tramesSommees = 0;
    fige = false;
    tramesTotales = 0;
    echantillons = 0;
    // The first block, window and frame end only once their full length has been heard, so the
    // zeros that fill the rings here never enter a measured energy or a spectrum.
    prochainBloc = bloc;
    prochainCourt = court;
    prochaineTrame = tailleFft;
    trameEnAttente = false;
    // Quarter sums are usable only if four hops make exactly one block. Rounding can break that:
    // at 44102 Hz, analysed as is, a block is 17641 samples and the hop 4410, so the energies are
    // read from the ring instead.
    parQuarts = portee != Portee::tout && bloc == 4 * pasBloc && pasBloc > 0;
    for (int c = 0; c < 2; ++c)
    {
        partielQuart[c] = 0.0;
        quarts[c].assign(4, 0.0);
    }
    indexQuart = quartsVus = 0;
    prochainQuart = pasBloc;

    // Decay per FFT hop for a 3 s time constant: at 48 kHz, exp(-2048 / 48000 / 3), about 0.986.
    coefMoyenne = std::exp(-(double) pasFft / fs / constanteMoyenne);
    // Number of hops needed to cover 3 s, rounded up: 144000 / 2048 = 70.3 gives 71 slots.
    const double pasParCourt = std::ceil(3.0 * fs / pasFft);
    cretesParPas.assign((size_t) std::max(1.0, pasParCourt), 0.0);
    indexCretes = 0;
    cretePas = 0.0;
    crete = 0.0;
    for (auto& h : historiqueCrete)
        std::fill(std::begin(h), std::end(h), 0.0f);

    sommesStereo = {};
    sommesPas = {};
    moyennesStereo = {};

    energiesBlocs.clear();
    energiesBlocs.reserve(blocsReserves);
    energiesCourtes.clear();
    energiesCourtes.reserve(courtsReserves);

    for (auto& t : tampons)
        t.clear();
}

// Sets the two K-weighting sections for `frequenceAnalyse`. Both designs leave the first section
// at unity gain at 0 Hz and raise only the top.
void Analyseur::concevoirPonderation()
{
    const double fs = frequenceAnalyse;
    Biquad etage1, etage2;
    if (std::abs(fs - frequenceReference) < 0.5)
    {
        // The published 48 kHz coefficients.
        etage1.b0 = 1.53512485958697;
        etage1.b1 = -2.69169618940638;
        etage1.b2 = 1.19839281085285;
        etage1.a1 = -1.69065929318241;
        etage1.a2 = 0.73248077421585;
        etage2.b0 = 1.0;
        etage2.b1 = -2.0;
        etage2.b2 = 1.0;
        etage2.a1 = -1.99004745483398;
        etage2.a2 = 0.99007225036621;
    }
    else
    {
        // The same two sections designed for this rate: a high shelf of about
        // +4 dB above 1.7 kHz (head), then a high-pass near 38 Hz.
        {
            // Bilinear transform with the corner prewarped by the tangent, so that it falls on the
            // intended frequency at any rate.
            const double K = std::tan(pi * 1681.974450955533 / fs);
            const double Q = 0.7071752369554196;
            // Linear gain of the shelf at the top of the band: 20 log10(1.58486) is about 4 dB. Vb
            // shapes the transition between the two plateaus.
            const double Vh = 1.5848647011308556;
            const double Vb = 1.2587209302325617;
            const double a0 = 1.0 + K / Q + K * K;
            etage1.b0 = (Vh + Vb * K / Q + K * K) / a0;
            etage1.b1 = 2.0 * (K * K - Vh) / a0;
            etage1.b2 = (Vh - Vb * K / Q + K * K) / a0;
            etage1.a1 = 2.0 * (K * K - 1.0) / a0;
            etage1.a2 = (1.0 - K / Q + K * K) / a0;
        }
        {
            const double K = std::tan(pi * 38.13547087602444 / fs);
            const double Q = 0.5003270373238773;
            const double a0 = 1.0 + K / Q + K * K;
            // The numerator is not divided by a0, as in the 48 kHz set above; the gain at the top
            // is therefore a0, about 1.005 at 48 kHz, rather than exactly 1.
            etage2.b0 = 1.0;
            etage2.b1 = -2.0;
            etage2.b2 = 1.0;
            etage2.a1 = 2.0 * (K * K - 1.0) / a0;
            etage2.a2 = (1.0 - K / Q + K * K) / a0;
        }
    }
    // Whole sections are copied, and their delay values are still zero, so this also wipes the
    // filter memory of the previous measurement.
    filtres[0] = filtres[1] = etage1;
    filtres[2] = filtres[3] = etage2;
}

// Pieces of any length can follow one another, since filters, rings and counters carry over. A
// null left channel or an empty piece changes nothing.
void Analyseur::ajouter(const float* gauche, const float* droite, int n)
{
    if (gauche == nullptr || n <= 0)
        return;
    if (!reechantillonne)
    {
        ajouterInterne(gauche, droite, n);
        return;
    }

    // The capture is resampled a slice at a time: the analysis is the same
    // as for one long resampled buffer (both stages keep their state), and
    // the buffers stay small.
    const bool deux = canaux == 2 && droite != nullptr;
    const long parTranche = reechantillonneurs[0].sortiesAuPlus(trancheReechantillonnee);
    for (auto& t : tampons)
        t.reserve((size_t) parTranche);
    for (long debut = 0; debut < n; debut += trancheReechantillonnee)
    {
        const int taille = (int) std::min((long) trancheReechantillonnee, n - debut);
        // Clearing keeps the capacity reserved above, so the slices reuse the same memory.
        tampons[0].clear();
        tampons[1].clear();
        reechantillonneurs[0].traiter(gauche + debut, taille, tampons[0]);
        size_t produits = tampons[0].size();
        if (deux)
        {
            reechantillonneurs[1].traiter(droite + debut, taille, tampons[1]);
            // Only the samples that both channels have are analysed, so left and right stay
            // aligned and neither buffer is read past its end.
            produits = std::min(produits, tampons[1].size());
        }
        if (produits > 0)
            ajouterInterne(tampons[0].data(), deux ? tampons[1].data() : nullptr, (int) produits);
    }
}

// `longueur` must lie between 1 and `court`, and at least that many samples must have been
// written, which the scheduled block and window ends ensure.
double Analyseur::energieAnneaux(long longueur) const
{
    // Mean square of the last `longueur` samples of each ring, summed over
    // the channels: the ring is read in two straight runs.
    const long debut = (ecritureAnneau - longueur + court) % court;
    // Samples up to the physical end of the ring; the rest restarts at index 0. With court =
    // 144000, a write index of 4800 and a block of 19200, reading starts at 129600 and takes 14400
    // samples, then 4800 more.
    const long premier = std::min(longueur, court - debut);
    double total = 0.0;
    for (int c = 0; c < canaux; ++c)
    {
        const float* a = anneaux[c].data();
        double somme = 0.0;
        for (long k = 0; k < premier; ++k)
            somme += (double) a[debut + k] * a[debut + k];
        for (long k = 0; k < longueur - premier; ++k)
            somme += (double) a[k] * a[k];
        total += somme / (double) longueur;
    }
    return total;
}

// Cuts the input into runs that never cross an event, so each channel can be processed in one
// tight loop and the event handled between two runs.
void Analyseur::ajouterLeger(const float* gauche, const float* droite, int n)
{
    const bool droiteLue = canaux == 2 && droite != nullptr;
    const bool spectre = portee == Portee::sonieEtMilieu;
    for (int debut = 0; debut < n;)
    {
        // Up to the next event, at least one sample.
        long prochain = parQuarts ? prochainQuart : prochainBloc;
        if (spectre)
            prochain = std::min(prochain, prochaineTrame);
        // The run stops exactly on the next event, which the equality tests further down rely on.
        // The minimum of 1 guarantees that the loop moves forward.
        const int k = (int) std::max(1L, std::min((long) (n - debut), prochain - echantillons));
        if ((int) cretesEchantillons.size() < k)
            cretesEchantillons.resize((size_t) k);

        for (int c = 0; c < canaux; ++c)
        {
            // Without a right input, the second channel measures the left one again, with its own
            // filters and ring.
            const float* x = (c == 1 && droiteLue ? droite : gauche) + debut;

            // K-weighting; the first stage is rounded to float between the two.
            // Local copies, so that the state stays in registers.
            Biquad etage1 = filtres[c];
            Biquad etage2 = filtres[2 + c];
            float* anneau = anneaux[c].data();
            // Each channel starts from the same write index; the shared one moves only after both
            // have written their run.
            long ecriture = ecritureAnneau;
            double carres = 0.0;
            for (int i = 0; i < k; ++i)
            {
                const auto y = (float) etage2.traiter((float) etage1.traiter(x[i]));
                anneau[ecriture] = y;
                carres += (double) y * y;
                if (++ecriture == court)
                    ecriture = 0;
            }
            filtres[c] = etage1;
            filtres[2 + c] = etage2;
            partielQuart[c] += carres;

            // True peak: Catmull-Rom between the two middle samples of the
            // last four, at quarter steps; each sample's peak first, then
            // their maximum.
            float* h = historiqueCrete[c];
            double* pics = cretesEchantillons.data();
            for (int i = 0; i < k; ++i)
            {
                // Before the run has enough samples, the missing ones come from the history, where
                // h[3] is the last sample of the previous run. At i = 0 the four points are h[1],
                // h[2], h[3] and x[0].
                const double p0 = i >= 3 ? x[i - 3] : h[i + 1];
                const double p1 = i >= 2 ? x[i - 2] : h[i + 2];
                const double p2 = i >= 1 ? x[i - 1] : h[3];
                const double p3 = x[i];
                double maximum = std::abs(p1);
                for (double t : {0.25, 0.5, 0.75})
                {
                    const double v = 0.5 * (2.0 * p1 + (p2 - p0) * t + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * t * t +
                                            (-p0 + 3.0 * p1 - 3.0 * p2 + p3) * t * t * t);
                    maximum = std::max(maximum, std::abs(v));
                }
                pics[i] = maximum;
            }
            // The first three samples of a measurement have no peak.
            for (int i = std::max(0, (int) (3 - echantillons)); i < k; ++i)
            {
                crete = std::max(crete, pics[i]);
                cretePas = std::max(cretePas, pics[i]);
            }
            // The history becomes the last four samples seen.
            float nouvelle[4];
            // Covers runs shorter than four samples: with k = 1, the result is h[1], h[2], h[3],
            // x[0].
            for (int j = 0; j < 4; ++j)
                nouvelle[j] = j + k >= 4 ? x[k - 4 + j] : h[j + k];
            std::copy(std::begin(nouvelle), std::end(nouvelle), h);
        }

        if (spectre)
        {
            const float* xg = gauche + debut;
            const float* xd = droiteLue ? droite + debut : xg;
            long index = indexFft;
            for (int i = 0; i < k; ++i)
            {
                anneauMilieu[(size_t) index] = (float) (((double) xg[i] + (double) xd[i]) / 2.0);
                if (++index == tailleFft)
                    index = 0;
            }
            indexFft = index;
        }
        else
            indexFft = (indexFft + k) % tailleFft;
        ecritureAnneau = (ecritureAnneau + k) % court;
        echantillons += k;
        debut += k;

        if (parQuarts && echantillons == prochainQuart)
        {
            // A quarter ends; a block ends with every quarter from the fourth.
            double energie = 0.0;
            // Each new quarter replaces the oldest. The sum over `bloc` is the mean square of the
            // last four, added over the channels as in `energieAnneaux`.
            for (int c = 0; c < canaux; ++c)
            {
                quarts[c][(size_t) indexQuart] = partielQuart[c];
                partielQuart[c] = 0.0;
                energie += (quarts[c][0] + quarts[c][1] + quarts[c][2] + quarts[c][3]) / (double) bloc;
            }
            indexQuart = (indexQuart + 1) % 4;
            // The first three quarters don't make a full block, so their energy is dropped. At 48
            // kHz the first block comes at 19200 samples, the next at 24000.
            if (++quartsVus >= 4)
            {
                energiesBlocs.push_back(energie);
                prochainBloc += pasBloc;
            }
            prochainQuart += pasBloc;
        }
        else if (!parQuarts && echantillons == prochainBloc)
        {
            energiesBlocs.push_back(energieAnneaux(bloc));
            prochainBloc += pasBloc;
        }
        if (spectre && echantillons == prochaineTrame)
        {
            trameLegere();
            // Frames follow each other without overlap here, half as many as in the full reach.
            prochaineTrame += tailleFft;
        }
    }
}

// Called when a frame ends. One call stores its windowed frame, the next transforms the pair, so a
// complex FFT serves two real frames.
void Analyseur::trameLegere()
{
    const size_t n = (size_t) tailleFft;
    // The ring's oldest sample sits at indexFft.
    const size_t debut = (size_t) indexFft % n;
    // The first frame waits in `im` and the second goes to `re`. Nothing else may write to `im`
    // between the two calls.
    std::vector<double>& cible = trameEnAttente ? re : im;
    for (size_t k = 0; k < n; ++k)
        cible[k] = (double) fenetre[k] * anneauMilieu[(debut + k) % n];
    if (!trameEnAttente)
    {
        trameEnAttente = true;
        return;
    }
    // Z = A + iB for the real frames a (in re) and b (in im): |A[k]|² +
    // |B[k]|² = (|Z[k]|² + |Z[N - k]|²) / 2.
    fft(re, im);
    for (size_t k = 0; k < n / 2; ++k)
    {
        // The modulo sends bin 0 to itself; without it the mirror would be index n, one past the
        // end.
        const size_t miroir = (n - k) % n;
        sommeMilieu[k] += 0.5 * (re[k] * re[k] + im[k] * im[k] + re[miroir] * re[miroir] + im[miroir] * im[miroir]);
    }
    // Both frames count, since the sums just received the power of both.
    tramesSommees += 2;
    tramesTotales += 2;
    trameEnAttente = false;
}

// Lets results be read while a frame still waits for its pair: that frame is transformed alone, on
// copies, and added to a copy of the sums. The stored frame stays in place and is paired normally
// if more samples arrive.
std::vector<double> Analyseur::sommesDuMilieu(long& trames) const
{
    trames = tramesSommees;
    if (!trameEnAttente)
        return sommeMilieu;
    auto sommes = sommeMilieu;
    std::vector<double> x = im, y(im.size(), 0.0);
    fft(x, y);
    for (size_t k = 0; k < sommes.size(); ++k)
        sommes[k] += x[k] * x[k] + y[k] * y[k];
    ++trames;
    return sommes;
}

void Analyseur::ajouterInterne(const float* gauche, const float* droite, int n)
{
    // Before `preparer` the FFT length is 0 and the rings are empty, so the samples are ignored
    // rather than written out of bounds.
    if (gauche == nullptr || n <= 0 || tailleFft == 0 || anneaux[0].empty())
        return;
    if (portee != Portee::tout)
    {
        ajouterLeger(gauche, droite, n);
        return;
    }

    const bool stereo = canaux == 2;
    const bool droiteLue = stereo && droite != nullptr;
    const long N = tailleFft;

    for (int i = 0; i < n; ++i)
    {
        const float xg = gauche[i];
        const float xd = droiteLue ? droite[i] : xg;

        const double milieu = ((double) xg + (double) xd) / 2.0;
        const double cote = ((double) xg - (double) xd) / 2.0;
        // The same products feed two totals: one runs for the whole measurement, the other is
        // emptied by `trameFft` at each hop.
        for (auto* s : {&sommesStereo, &sommesPas})
        {
            s->milieu += milieu * milieu;
            s->cote += cote * cote;
            s->produit += (double) xg * xd;
            s->gauche += (double) xg * xg;
            s->droite += (double) xd * xd;
        }

        // K-weighting; the first stage is rounded to float between the two.
        anneaux[0][(size_t) ecritureAnneau] = (float) filtres[2].traiter((float) filtres[0].traiter(xg));
        if (stereo)
            anneaux[1][(size_t) ecritureAnneau] = (float) filtres[3].traiter((float) filtres[1].traiter(xd));
        if (++ecritureAnneau == court)
            ecritureAnneau = 0;

        // True peak: Catmull-Rom between the two middle samples of the last
        // four, at quarter steps.
        const float entrees[2] = {xg, xd};
        for (int c = 0; c < canaux; ++c)
        {
            float* p = historiqueCrete[c];
            p[0] = p[1];
            p[1] = p[2];
            p[2] = p[3];
            p[3] = entrees[c];
            // Four points are needed, so a channel's first three samples only fill the history.
            if (echantillons < 3)
                continue;
            const double p0 = p[0], p1 = p[1], p2 = p[2], p3 = p[3];
            // Covers the stretch from p1 to p2; p2 is tested as p1 of the next sample.
            // Interpolation can exceed the samples: 0, 1, 1, 0 gives 1.125 at the midpoint.
            double maximum = std::abs(p1);
            for (double t : {0.25, 0.5, 0.75})
            {
                const double v = 0.5 * (2.0 * p1 + (p2 - p0) * t + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * t * t +
                                        (-p0 + 3.0 * p1 - 3.0 * p2 + p3) * t * t * t);
                maximum = std::max(maximum, std::abs(v));
            }
            crete = std::max(crete, maximum);
            cretePas = std::max(cretePas, maximum);
        }

        anneauMilieu[(size_t) indexFft] = (float) milieu;
        anneauCote[(size_t) indexFft] = (float) cote;
        if (++indexFft == N)
            indexFft = 0;
        // Counted after the sample is stored, so a block that ends at h includes sample h, and
        // both ring indices already point at the oldest sample.
        const long h = ++echantillons;

        // Block, short-term window and FFT frame end where h reaches their
        // length and then every hop.
        if (h == prochainBloc)
        {
            energiesBlocs.push_back(energieAnneaux(bloc));
            prochainBloc += pasBloc;
        }
        if (h == prochainCourt)
        {
            energiesCourtes.push_back(energieAnneaux(court));
            prochainCourt += pasCourt;
        }
        if (h == prochaineTrame)
        {
            trameFft();
            prochaineTrame += pasFft;
        }
    }
}

// Closes one FFT hop: updates the spectra, folds the hop's stereo sums into their averages and
// files its peak. The first call covers a whole frame of samples, later ones half a frame.
void Analyseur::trameFft()
{
    const size_t n = (size_t) tailleFft;
    const size_t moitie = n / 2;

    auto spectre = [&](const std::vector<float>& anneau, std::vector<double>& somme, std::vector<double>& moyenne)
    {
        // The ring's oldest sample sits at indexFft: read it in two straight
        // runs.
        const size_t debut = (size_t) indexFft % n;
        for (size_t k = 0; k < n - debut; ++k)
            re[k] = (double) fenetre[k] * anneau[debut + k];
        for (size_t k = n - debut; k < n; ++k)
            re[k] = (double) fenetre[k] * anneau[k - (n - debut)];
        // The FFT works in place and leaves its output in `im`, so it must be cleared before each
        // real frame.
        std::fill(im.begin(), im.end(), 0.0);
        fft(re, im);
        for (size_t k = 0; k < moitie; ++k)
        {
            const double p = re[k] * re[k] + im[k] * im[k];
            // Once frozen, the long-term sum keeps its value while the moving average goes on.
            if (!fige)
                somme[k] += p;
            // A decayed sum, not a normalised mean: a constant power p settles at p / (1 -
            // coefMoyenne), about 71 p at 48 kHz.
            moyenne[k] = moyenne[k] * coefMoyenne + p;
        }
    };

    // Both calls share `re` and `im`, so mid and side are transformed one after the other, each
    // power being added up before the next call overwrites it.
    spectre(anneauMilieu, sommeMilieu, moyenneMilieu);
    if (canaux == 2)
        spectre(anneauCote, sommeCote, moyenneCote);

    if (!fige)
    {
        const long avant = tramesSommees++;
        // A limit of 0 means that the sum never freezes.
        if (tramesMax > 0 && avant >= tramesMax)
            fige = true;
    }
    ++tramesTotales;

    moyennesStereo.milieu = moyennesStereo.milieu * coefMoyenne + sommesPas.milieu;
    moyennesStereo.cote = moyennesStereo.cote * coefMoyenne + sommesPas.cote;
    moyennesStereo.produit = moyennesStereo.produit * coefMoyenne + sommesPas.produit;
    moyennesStereo.gauche = moyennesStereo.gauche * coefMoyenne + sommesPas.gauche;
    moyennesStereo.droite = moyennesStereo.droite * coefMoyenne + sommesPas.droite;
    sommesPas = {};

    // Circular list of peaks per hop; once full, the newest replaces the oldest.
    cretesParPas[(size_t) indexCretes] = cretePas;
    indexCretes = (indexCretes + 1) % (long) cretesParPas.size();
    cretePas = 0.0;
}

void Analyseur::fft(std::vector<double>& x, std::vector<double>& y) const
{
    const size_t n = x.size();
    // The twiddle tables are laid out by stage, so any smaller power of two can use them as they
    // are. An unsuitable length returns with the data unchanged.
    if (n < 2 || y.size() != n || (n & (n - 1)) != 0 || n > (size_t) tailleFft || cosinus.size() < n)
        return;

    for (size_t i = 1, j = 0; i < n; ++i)
    {
        // Adds one to j with its bits reversed, the carry running from the top bit down. For n =
        // 8, j goes 4, 2, 6, 1 … as i goes 1, 2, 3, 4.
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        // Each pair is met twice, so swapping only when i < j avoids undoing the exchange.
        if (i < j)
        {
            std::swap(x[i], x[j]);
            std::swap(y[i], y[j]);
        }
    }

    // Butterflies group by group, so that each stage walks memory once.
    for (size_t m = 1; m < n; m <<= 1)
    {
        const double* wr = cosinus.data() + (m - 1);
        const double* wi = sinus.data() + (m - 1);
        for (size_t groupe = 0; groupe < n; groupe += 2 * m)
        {
            double* xa = x.data() + groupe;
            double* ya = y.data() + groupe;
            double* xb = xa + m;
            double* yb = ya + m;
            for (size_t j = 0; j < m; ++j)
            {
                const double tr = wr[j] * xb[j] - wi[j] * yb[j];
                const double ti = wr[j] * yb[j] + wi[j] * xb[j];
                // The lower half is written first because it needs xa and ya before they are
                // updated. The output is not scaled by n.
                xb[j] = xa[j] - tr;
                yb[j] = ya[j] - ti;
                xa[j] += tr;
                ya[j] += ti;
            }
        }
    }
}

// Averages energies, not decibels, in two passes. With energies 0.01 and 0.0001 and a relative
// threshold of -10, the first pass gives -23.66 LUFS, the gate falls at -33.66, the second block
// (-40.69) is dropped and the result is -20.69.
Analyseur::Gating Analyseur::gating(const std::vector<double>& energies, double seuilRelatif)
{
    Gating resultat;
    std::vector<int> absolus;
    double somme = 0.0;
    for (size_t i = 0; i < energies.size(); ++i)
        if (sonieDe(energies[i]) > seuilAbsolu)
        {
            absolus.push_back((int) i);
            somme += energies[i];
        }
    if (absolus.empty())
    {
        // No block above -70 LUFS, or no block at all: `retenus` stays empty and `bilan` reports
        // the measurement as muted.
        resultat.sonie = -std::numeric_limits<double>::infinity();
        return resultat;
    }

    const double g = sonieDe(somme / (double) absolus.size());
    const double seuil = g + seuilRelatif;
    double sommeRelative = 0.0;
    for (int i : absolus)
    {
        const double l = sonieDe(energies[(size_t) i]);
        if (l > seuilAbsolu && l > seuil)
        {
            resultat.retenus.push_back(i);
            sommeRelative += energies[(size_t) i];
        }
    }

    // With a negative relative threshold the loudest block passes; an empty list can come from a
    // threshold of 0 or more, and the result of the first pass is then kept.
    if (resultat.retenus.empty())
    {
        resultat.sonie = g;
        resultat.retenus = std::move(absolus);
    }
    else
        resultat.sonie = sonieDe(sommeRelative / (double) resultat.retenus.size());
    return resultat;
}

Analyseur::Bilan Analyseur::bilan() const
{
    Bilan b;
    b.sonie = gating(energiesBlocs, seuilRelatifIntegre).sonie;

    long trames = 0;
    const auto sommes = sommesDuMilieu(trames);
    if (trames > 0 && tailleFft > 0)
    {
        const long derniere = tailleFft / 2 - 1;
        // Nearest bin to a frequency: at 48 kHz with 4096 points, 20 Hz gives 1.71, so bin 2, and
        // 60 Hz gives 5.12, so bin 5.
        auto caseDe = [&](double f) { return (long) std::floor(f * tailleFft / frequenceAnalyse + 0.5); };
        double energies[6] = {};
        for (int i = 0; i < 6; ++i)
        {
            // Bin 0 is left out, and the upper limit stays inside the n / 2 stored bins. At 12 kHz
            // the last band would start at bin 512, past the last bin 511, so it is empty.
            const long debut = std::max(caseDe(bandes[i][0]), 1L);
            const long fin = std::min(caseDe(bandes[i][1]), derniere);
            for (long k = debut; k <= fin; ++k)
                energies[i] += sommes[(size_t) k] / (double) trames;
            b.energieBandes += energies[i];
        }
        for (int i = 0; i < 6; ++i)
        {
            // With no energy in any band this is 0 / 0, and the NaN test below turns it into the
            // -40 dB floor.
            const double part = energies[i] / b.energieBandes;
            if (std::isnan(part))
                b.parts[i] = -40.0;
            else
                b.parts[i] = std::max(part < 1e-20 ? -200.0 : 10.0 * std::log10(part), -40.0);
        }
    }

    // The comparison is negated so that a NaN energy counts as muted too. Less than one full block
    // of input also gives a muted result.
    b.muet = energiesBlocs.empty() || !std::isfinite(b.sonie) || !(b.energieBandes > 0.0);
    b.crete = crete;
    return b;
}

Analyseur::Spectre Analyseur::spectreLongTerme() const
{
    Spectre s;
    long trames = 0;
    const auto sommes = sommesDuMilieu(trames);
    if (trames <= 0 || tailleFft <= 0)
        return s;
    // 48000 / 4096 gives 11.72 Hz. The spectrum has n / 2 bins, from 0 Hz to just below half the
    // analysis rate.
    s.pasHz = frequenceAnalyse / tailleFft;
    s.puissance.resize(sommes.size());
    // Dividing by the frame count makes results of different durations comparable; the window and
    // FFT length are not compensated.
    for (size_t k = 0; k < sommes.size(); ++k)
        s.puissance[k] = sommes[k] / (double) trames;
    return s;
}

} // namespace quendal
