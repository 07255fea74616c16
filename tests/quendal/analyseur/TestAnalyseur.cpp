/*
 * Checks the loudness and spectrum analyser against libebur128, a direct Fourier sum and values
 * worked out by hand. Synthetic signals go through preparer, which sets the rate and channel count
 * and starts a new measurement, then through one or more calls to ajouter, and bilan sums up what
 * has accumulated. SondeAnalyseur opens the internal state, which some tests read and one
 * overwrites to give bilan a known spectrum. Exact comparisons are kept for results that must not
 * depend on slicing or rounding; the others carry a tolerance.
 */
#include "aides/SondesAnalyseur.h"
#include "quendal/analyseur/Analyseur.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using quendal::Analyseur;

namespace
{

constexpr double pi = 3.14159265358979323846;

struct Stereo
{
    std::vector<float> gauche, droite; // droite empty for mono
};

// Puts the same sine in both channels. The level is that of the peak, not the RMS: -20 dBFS gives
// an amplitude of 0.1. At 1 kHz the loudness in LUFS then equals the dBFS figure, since the 3 dB
// lost from peak to RMS come back when the two channels are summed.
Stereo sinus(double taux, double secondes, double dbfs, double frequence = 1000.0)
{
    const int n = (int) std::lround(taux * secondes);
    const double a = std::pow(10.0, dbfs / 20.0);
    Stereo s;
    s.gauche.resize((size_t) n);
    for (int i = 0; i < n; ++i)
        s.gauche[(size_t) i] = (float) (a * std::sin(2.0 * pi * frequence * i / taux));
    s.droite = s.gauche;
    return s;
}

// A loud part, then the same length 20 dB quieter: the relative gate drops
// the quiet blocks.
Stereo sequence(double taux)
{
    Stereo s = sinus(taux, 3.0, -18.0, 1000.0);
    const Stereo calme = sinus(taux, 3.0, -38.0, 500.0);
    s.gauche.insert(s.gauche.end(), calme.gauche.begin(), calme.gauche.end());
    s.droite = s.gauche;
    return s;
}

// Pink noise (Kellett's filter over white noise), independent channels.
std::vector<float> rose(double taux, double secondes, double gain, unsigned graine)
{
    // The generator is seeded on each call, so the same seed and length give the same noise and
    // two seeds give unrelated channels.
    std::mt19937 generateur(graine);
    std::normal_distribution<double> blanc(0.0, 1.0);
    double b[7] = {};
    std::vector<float> x((size_t) std::lround(taux * secondes));
    for (auto& v : x)
    {
        const double w = blanc(generateur);
        b[0] = 0.99886 * b[0] + w * 0.0555179;
        b[1] = 0.99332 * b[1] + w * 0.0750759;
        b[2] = 0.96900 * b[2] + w * 0.1538520;
        b[3] = 0.86650 * b[3] + w * 0.3104856;
        b[4] = 0.55000 * b[4] + w * 0.5329522;
        b[5] = -0.7616 * b[5] - w * 0.0168980;
        // b[6] is read here before it is updated below, so it contributes the previous white
        // sample. Swapping the two lines would change the filter.
        v = (float) (gain * (b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362));
        b[6] = w * 0.115926;
    }
    return x;
}

Stereo roseStereo(double taux, double secondes)
{
    // Different seeds keep the channels uncorrelated, so both mid and side carry energy. The gain
    // of 0.02 keeps the noise well below full scale.
    return {rose(taux, secondes, 0.02, 1), rose(taux, secondes, 0.02, 2)};
}

// Integrated loudness of the whole signal according to libebur128. The library takes interleaved
// samples, so the two vectors are woven together first; an empty right channel selects a mono
// measurement.
double sonieReference(const Stereo& s, double taux)
{
    const unsigned canaux = s.droite.empty() ? 1u : 2u;
    ebur128_state* etat = ebur128_init(canaux, (unsigned long) taux, EBUR128_MODE_I);
    std::vector<float> entrelace;
    entrelace.reserve(s.gauche.size() * canaux);
    for (size_t i = 0; i < s.gauche.size(); ++i)
    {
        entrelace.push_back(s.gauche[i]);
        if (canaux == 2)
            entrelace.push_back(s.droite[i]);
    }
    // The length is in frames, not samples: a stereo signal passes half the size of the
    // interleaved vector.
    ebur128_add_frames_float(etat, entrelace.data(), s.gauche.size());
    double sonie = 0.0;
    ebur128_loudness_global(etat, &sonie);
    ebur128_destroy(&etat);
    return sonie;
}

// Runs a full measurement in a single ajouter call. Preparing again lets the tests reuse one
// analyser for several signals and rates. The analyser is left filled, so a caller can go on to
// probe its internal state.
Analyseur::Bilan mesurer(Analyseur& a, const Stereo& s, double taux)
{
    a.preparer(taux, s.droite.empty() ? 1 : 2);
    a.ajouter(s.gauche.data(), s.droite.empty() ? nullptr : s.droite.data(), (int) s.gauche.size());
    return a.bilan();
}

} // namespace

TEST(Analyseur, sonieCommeLaReference)
{
    struct Signal
    {
        const char* nom;
        // A plain function pointer, so the lambdas in the table must not capture anything. It
        // receives the rate, which lets each signal be rebuilt at the rate under test.
        Stereo (*fabriquer)(double);
        double attendu; // NaN when only the reference decides
    };
    const double rien = std::numeric_limits<double>::quiet_NaN();
    const Signal signaux[] = {
        {"sinus -23 dBFS", [](double t) { return sinus(t, 4.0, -23.0); }, -23.0},
        {"sinus -33 dBFS", [](double t) { return sinus(t, 4.0, -33.0); }, -33.0},
        {"partie 20 dB plus calme", sequence, rien},
        {"bruit rose", [](double t) { return roseStereo(t, 4.0); }, rien},
        {"bruit rose mono",
         [](double t)
         {
             Stereo s = roseStereo(t, 4.0);
             s.droite.clear();
             return s;
         },
         rien},
    };
    Analyseur a;
    for (double taux : {48000.0, 44100.0, 96000.0})
        for (const auto& s : signaux)
        {
            SCOPED_TRACE(std::string(s.nom) + " a " + std::to_string((int) taux) + " Hz");
            const Stereo x = s.fabriquer(taux);
            const auto b = mesurer(a, x, taux);
            // Two separate tolerances: 0.1 dB between the two implementations, and a tighter 0.05
            // dB against theory for the sines, whose loudness is known in advance.
            EXPECT_NEAR(b.sonie, sonieReference(x, taux), 0.1);
            if (!std::isnan(s.attendu))
            {
                EXPECT_NEAR(b.sonie, s.attendu, 0.05);
            }
            EXPECT_FALSE(b.muet);
        }
}

TEST(Analyseur, porteRelativeEcarteLaPartieCalme)
{
    Analyseur a;
    const auto b = mesurer(a, sequence(48000), 48000);
    // The quiet half sits 20 dB down: only the loud half (and the blocks
    // straddling the change) count.
    EXPECT_NEAR(b.sonie, -18.0, 0.3);
    // Six seconds give (288000 - 19200) / 4800 + 1 = 57 blocks. The 27 wholly loud ones and the 3
    // that straddle the change pass the gate, 30 in all, between the bounds of 22 and 34. The
    // straddling blocks pull the mean down by about 0.2 dB, hence the 0.3 tolerance above.
    const auto g = Analyseur::gating(SondeAnalyseur{a}.energiesBlocs(), -10.0);
    EXPECT_LT(g.retenus.size(), SondeAnalyseur{a}.energiesBlocs().size() * 6 / 10);
    EXPECT_GT(g.retenus.size(), SondeAnalyseur{a}.energiesBlocs().size() * 4 / 10);
}

TEST(Analyseur, silenceEtCaptureTropCourte)
{
    Analyseur a;
    for (double taux : {48000.0, 44100.0})
    {
        SCOPED_TRACE(taux);
        Stereo silence;
        silence.gauche.assign((size_t) (2 * taux), 0.0f);
        silence.droite = silence.gauche;
        const auto b = mesurer(a, silence, taux);
        // Silence still produces blocks, unlike the short capture below. Without this check the
        // loop over the energies could pass by running zero times.
        ASSERT_FALSE(SondeAnalyseur{a}.energiesBlocs().empty());
        for (double e : SondeAnalyseur{a}.energiesBlocs())
            EXPECT_EQ(e, 0.0);
        // No block passes the absolute gate, so the loudness is minus infinity and the summary is
        // flagged as mute. Band shares do not follow it to infinity: they stop at -40.
        EXPECT_TRUE(std::isinf(b.sonie) && b.sonie < 0);
        EXPECT_TRUE(b.muet);
        EXPECT_EQ(b.energieBandes, 0.0);
        for (double p : b.parts)
            EXPECT_EQ(p, -40.0);
    }

    // Shorter than one 400 ms block: no block at all.
    const auto b = mesurer(a, sinus(48000, 0.39, -20.0), 48000);
    // 0.39 s at 48 kHz is 18720 samples, short of the 19200 a block needs. The signal itself is
    // loud, so mute here means that nothing could be measured.
    EXPECT_TRUE(SondeAnalyseur{a}.energiesBlocs().empty());
    EXPECT_TRUE(b.muet);

    // Nothing fed, or fed nothing.
    a.preparer(48000, 2);
    // A null left channel is ignored whatever the length given, and so is a length of zero;
    // neither moves the sample count. An analyser that was never prepared can also be asked for
    // its summary.
    a.ajouter(nullptr, nullptr, 1000);
    a.ajouter(sinus(48000, 1, -20).gauche.data(), nullptr, 0);
    EXPECT_EQ(SondeAnalyseur{a}.echantillons(), 0);
    EXPECT_TRUE(a.bilan().muet);
    EXPECT_TRUE(Analyseur().bilan().muet);
}

TEST(Analyseur, choixDuTauxEtDesFiltres)
{
    struct Cas
    {
        double frequence;
        int canaux;
        bool reechantillonne;
        int l, m;
        double frequenceAnalyse;
        int tailleFft;
        int canauxRetenus;
    };
    // Rates with a suitable ratio are resampled by l/m: 44100 x 160 / 147 = 48000 and 8000 x 3 / 2
    // = 12000. Others, such as 44100.5, are analysed as they are. Zero, negative, NaN and infinite
    // rates fall back to 48 kHz, and the channel count is brought into the range 1 to 2. The FFT
    // size follows the analysis rate, from 1024 at 12 kHz to 16384 at 192 kHz, so these rates
    // share a bin width of about 11.7 Hz.
    const Cas cas[] = {
        {48000, 2, false, 1, 1, 48000, 4096, 2},
        {48000.3, 2, false, 1, 1, 48000.3, 4096, 2},
        {44100, 2, true, 160, 147, 48000, 4096, 2},
        {32000, 1, true, 3, 4, 24000, 2048, 1},
        {44100.5, 2, false, 1, 1, 44100.5, 4096, 2},
        {44101, 2, false, 1, 1, 44101, 4096, 2},
        {88200, 2, true, 160, 147, 96000, 8192, 2},
        {96000, 2, false, 1, 1, 96000, 8192, 2},
        {22050, 2, true, 160, 147, 24000, 2048, 2},
        {11025, 2, true, 160, 147, 12000, 1024, 2},
        {8000, 2, true, 3, 2, 12000, 1024, 2},
        {192000, 2, false, 1, 1, 192000, 16384, 2},
        {384000, 2, true, 1, 2, 192000, 16384, 2},
        {0, 5, false, 1, 1, 48000, 4096, 2},
        {-44100, 0, false, 1, 1, 48000, 4096, 1},
        {std::numeric_limits<double>::quiet_NaN(), 2, false, 1, 1, 48000, 4096, 2},
        {std::numeric_limits<double>::infinity(), 2, false, 1, 1, 48000, 4096, 2},
    };
    Analyseur a;
    for (const auto& c : cas)
    {
        SCOPED_TRACE(std::to_string(c.frequence) + " Hz");
        a.preparer(c.frequence, c.canaux);
        EXPECT_EQ(SondeAnalyseur{a}.reechantillonne(), c.reechantillonne);
        EXPECT_EQ(SondeAnalyseur{a}.canaux(), c.canauxRetenus);
        // The l and m columns matter only for the rows that resample; elsewhere the 1, 1 is filler
        // and is not checked.
        if (c.reechantillonne)
            for (const auto& r : SondeAnalyseur{a}.reechantillonneurs())
            {
                EXPECT_EQ(SondeReechantillonneur{r}.interpolation(), c.l);
                EXPECT_EQ(SondeReechantillonneur{r}.decimation(), c.m);
            }
        EXPECT_EQ(SondeAnalyseur{a}.frequenceAnalyse(), c.frequenceAnalyse);
        EXPECT_EQ(SondeAnalyseur{a}.tailleFft(), c.tailleFft);
        EXPECT_EQ(SondeAnalyseur{a}.pasFft(), c.tailleFft / 2);
        const double fs = c.frequenceAnalyse;
        // Lengths are rounded to the nearest sample, and each step derives from the rounded
        // length, not from the rate. At 48 kHz: blocks of 19200 every 4800, short windows of
        // 144000 every 48960.
        EXPECT_EQ(SondeAnalyseur{a}.bloc(), (long) std::floor(fs * 0.4 + 0.5));
        EXPECT_EQ(SondeAnalyseur{a}.pasBloc(), (long) std::floor(SondeAnalyseur{a}.bloc() * 0.25 + 0.5));
        EXPECT_EQ(SondeAnalyseur{a}.court(), (long) std::floor(fs * 3 + 0.5));
        EXPECT_EQ(SondeAnalyseur{a}.pasCourt(), (long) std::floor(SondeAnalyseur{a}.court() * 0.34 + 0.5));
        // Enough FFT steps to cover three seconds, rounded up: 144000 / 2048 = 70.3 gives 71 at 48
        // kHz.
        EXPECT_EQ(SondeAnalyseur{a}.cretesParPas().size(), (size_t) std::ceil(3 * fs / SondeAnalyseur{a}.pasFft()));
        // A running average with a time constant of 3 s, updated once per FFT step: exp(-2048 /
        // 48000 / 3) is about 0.986 at 48 kHz.
        EXPECT_NEAR(SondeAnalyseur{a}.coefMoyenne(), std::exp(-SondeAnalyseur{a}.pasFft() / fs / 3), 1e-15);
        // Both end points are zero, so the window is the symmetric kind and not the periodic one,
        // whose last point would not be zero.
        EXPECT_FLOAT_EQ(SondeAnalyseur{a}.fenetre()[0], 0.0f);
        EXPECT_FLOAT_EQ(SondeAnalyseur{a}.fenetre()[(size_t) c.tailleFft - 1], 0.0f);
    }

    // At 48 kHz (to within half a hertz) the published K-weighting is used
    // as is; elsewhere the same filter is designed, and designing it at
    // 48000.6 Hz lands next to the published values.
    a.preparer(48000.3, 2);
    EXPECT_EQ(SondeAnalyseur{a}.filtres()[0].b0, 1.53512485958697);
    EXPECT_EQ(SondeAnalyseur{a}.filtres()[3].a2, 0.99007225036621);
    // Copies, not references: the next preparer call rewrites the filters. Entries 0 and 1 hold
    // the first stage of the weighting, 2 and 3 the second, which is why entry 1 is compared with
    // entry 0 and entry 3 with entry 2.
    const Analyseur::Biquad publie1 = SondeAnalyseur{a}.filtres()[0], publie2 = SondeAnalyseur{a}.filtres()[2];
    a.preparer(48000.6, 2);
    // An exact inequality shows that the filter was designed; the closeness checks alone would
    // also pass with the published table.
    EXPECT_NE(SondeAnalyseur{a}.filtres()[0].b0, publie1.b0);
    for (auto [concu, publie] :
         {std::pair{SondeAnalyseur{a}.filtres()[1], publie1}, {SondeAnalyseur{a}.filtres()[3], publie2}})
    {
        EXPECT_NEAR(concu.b0, publie.b0, 1e-4);
        EXPECT_NEAR(concu.b1, publie.b1, 1e-4);
        EXPECT_NEAR(concu.b2, publie.b2, 1e-4);
        EXPECT_NEAR(concu.a1, publie.a1, 1e-4);
        EXPECT_NEAR(concu.a2, publie.a2, 1e-4);
    }
}

TEST(Analyseur, decoupageIdentiqueQuelQueSoitLeDecoupageDeLEntree)
{
    // 5 s at 44.1 kHz become 5 s at 48 kHz minus the resampler's delay.
    const Stereo x = roseStereo(44100, 5.0);
    Analyseur entier, morceaux;
    mesurer(entier, x, 44100);
    morceaux.preparer(44100, 2);
    // Slices of 1, 4, 13, 40, 121 samples and so on, wrapping so that none exceeds 4099. The
    // position advances by the old length before the new one is computed; the other order would
    // skip or repeat input.
    for (size_t debut = 0, taille = 1; debut < x.gauche.size(); debut += taille, taille = taille * 3 % 4099 + 1)
    {
        const size_t t = std::min(taille, x.gauche.size() - debut);
        morceaux.ajouter(x.gauche.data() + debut, x.droite.data() + debut, (int) t);
    }
    // Compared to the bit: filter, resampler and block state must carry across calls without
    // changing even the order of the additions.
    EXPECT_EQ(SondeAnalyseur{morceaux}.energiesBlocs(), SondeAnalyseur{entier}.energiesBlocs());
    EXPECT_EQ(SondeAnalyseur{morceaux}.sommeMilieu(), SondeAnalyseur{entier}.sommeMilieu());

    const long h = SondeAnalyseur{entier}.echantillons();
    // 220500 samples less 32, times 160/147, is 239965.2, rounded up to 239966. The counts below
    // follow from it, since only complete windows are counted: 46 blocks, 2 short windows and 116
    // FFT frames.
    EXPECT_EQ(h, (long) std::ceil((220500 - 32) * 160.0 / 147.0));
    EXPECT_EQ((long) SondeAnalyseur{entier}.energiesBlocs().size(),
              (h - SondeAnalyseur{entier}.bloc()) / SondeAnalyseur{entier}.pasBloc() + 1);
    EXPECT_EQ((long) SondeAnalyseur{entier}.energiesCourtes().size(),
              (h - SondeAnalyseur{entier}.court()) / SondeAnalyseur{entier}.pasCourt() + 1);
    EXPECT_EQ(SondeAnalyseur{entier}.tramesTotales(),
              (h - SondeAnalyseur{entier}.tailleFft()) / SondeAnalyseur{entier}.pasFft() + 1);
    // With the default reach no frame is skipped: each one is added to the long-term spectrum.
    EXPECT_EQ(SondeAnalyseur{entier}.tramesSommees(), SondeAnalyseur{entier}.tramesTotales());
}

TEST(Analyseur, monoEtCanalDroitAbsent)
{
    Stereo x = roseStereo(48000, 3.0);
    x.droite = x.gauche;
    Analyseur stereo, sansDroite, mono;
    const auto bs = mesurer(stereo, x, 48000);
    sansDroite.preparer(48000, 2);
    sansDroite.ajouter(x.gauche.data(), nullptr, (int) x.gauche.size());
    mono.preparer(48000, 1);
    // A right channel is supplied on purpose: prepared for one channel, the analyser must ignore
    // it.
    mono.ajouter(x.gauche.data(), x.droite.data(), (int) x.gauche.size());

    // A missing right channel repeats the left one.
    EXPECT_EQ(SondeAnalyseur{sansDroite}.energiesBlocs(), SondeAnalyseur{stereo}.energiesBlocs());
    EXPECT_DOUBLE_EQ(sansDroite.bilan().sonie, bs.sonie);
    // One channel counts once: 3 dB below two identical channels.
    EXPECT_NEAR(mono.bilan().sonie, bs.sonie - 10 * std::log10(2.0), 1e-6);
    for (auto* a : {&stereo, &mono})
    {
        // Identical channels cancel in the side signal, and mono has none. The comparison is exact
        // because the subtraction is between equal values.
        EXPECT_EQ(SondeAnalyseur{*a}.sommesStereo().cote, 0.0);
        for (double p : SondeAnalyseur{*a}.sommeCote())
            ASSERT_EQ(p, 0.0);
    }
}

TEST(Analyseur, sommesStereoEtCrete)
{
    Stereo x = sinus(48000, 2.0, -6.0);
    for (auto& v : x.droite)
        v = -v;
    Analyseur a;
    mesurer(a, x, 48000);
    const auto& s = SondeAnalyseur{a}.sommesStereo();
    // With the right channel inverted, the mid (g + d) / 2 cancels exactly and the side (g - d) /
    // 2 is the left channel itself. The equality of side and left energies below pins that factor
    // of one half; without it the side would be four times larger. The product g x d is minus the
    // left energy.
    EXPECT_EQ(s.milieu, 0.0);
    EXPECT_GT(s.gauche, 0.0);
    EXPECT_DOUBLE_EQ(s.cote, s.gauche);
    EXPECT_DOUBLE_EQ(s.produit, -s.gauche);
    EXPECT_DOUBLE_EQ(s.droite, s.gauche);
    EXPECT_GT(SondeAnalyseur{a}.moyennesStereo().cote, 0.0);
    for (double p : SondeAnalyseur{a}.sommeMilieu())
        ASSERT_EQ(p, 0.0);

    // The interpolated peak of a 1 kHz sine is its amplitude, to within the
    // interpolation error; the summary reports it.
    const double amplitude = std::pow(10.0, -6.0 / 20.0);
    EXPECT_NEAR(a.bilan().crete, amplitude, 0.002 * amplitude);
    EXPECT_EQ(a.bilan().crete, SondeAnalyseur{a}.crete());
    double plusHaute = 0.0;
    for (double c : SondeAnalyseur{a}.cretesParPas())
        plusHaute = std::max(plusHaute, c);
    // The per-step peaks span three seconds and the signal lasts two, so the overall peak must be
    // among them.
    EXPECT_DOUBLE_EQ(plusHaute, SondeAnalyseur{a}.crete());
}

TEST(Analyseur, gating)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Cas
    {
        const char* nom;
        std::vector<double> energies;
        double seuil;
        double sonie;
        std::vector<int> retenus;
    };
    // Expected values come from loudness = 10 log10(energy) - 0.691: an energy of 1 gives -0.691
    // LUFS and 1e-3 gives -30.691.
    const double l1 = -0.691, l3 = 10 * std::log10(1e-3) - 0.691;
    // In the relative gate row, 1e-9 is at about -90.7 LUFS and fails the absolute gate. The other
    // three average 0.667, or -2.45 LUFS, which puts the relative gate at -12.45 and drops 1e-4 at
    // -40.7. Blocks 0 and 3 remain. The retained values are indices into the original list, not
    // into the filtered one.
    const Cas cas[] = {
        {"aucun bloc", {}, -10, -inf, {}},
        {"tout sous -70 LUFS", {0.0, 1e-8, 1e-20, -1.0}, -10, -inf, {}},
        {"porte relative", {1.0, 1e-4, 1e-9, 1.0}, -10, l1, {0, 3}},
        // All pass the absolute gate, none the relative one: the absolutely
        // gated loudness and blocks.
        {"aucun au-dessus du seuil relatif", {1e-3, 1e-3, 1e-9}, 1.0, l3, {0, 1}},
        {"un bloc non numerique est ecarte", {std::nan(""), 1.0}, -10, l1, {1}},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        const auto g = Analyseur::gating(c.energies, c.seuil);
        // Two equal infinities subtract to NaN, so the infinite case is compared exactly rather
        // than by distance.
        if (std::isinf(c.sonie))
            EXPECT_EQ(g.sonie, c.sonie);
        else
            EXPECT_NEAR(g.sonie, c.sonie, 1e-9);
        EXPECT_EQ(g.retenus, c.retenus);
    }
}

TEST(Analyseur, partsDesBandes)
{
    // A flat long-term spectrum at 48 kHz (bins of 11.72 Hz): each band's
    // share is its number of bins, both edge bins included, over 1199.
    Analyseur a;
    a.preparer(48000, 2);
    std::fill(SondeAnalyseur{a}.sommeMilieu().begin(), SondeAnalyseur{a}.sommeMilieu().end(), 3.0);
    // The sums are divided by the frame count, so 3.0 over 3 frames is a mean of 1 per bin and the
    // band energy becomes a plain count of bins. The single block energy of 1.0 keeps the summary
    // from being mute.
    SondeAnalyseur{a}.tramesSommees() = 3;
    SondeAnalyseur{a}.energiesBlocs() = {1.0};
    // For the 400 Hz to 2 kHz band, 400 / 11.72 = 34.1 and 2000 / 11.72 = 170.7, so bins 34 to 171
    // count, 138 in all. Its share is 10 log10(138 / 1199), about -9.4 dB. An edge bin shared by
    // two neighbouring bands counts in both.
    const double cases[6] = {4, 9, 22, 138, 342, 684};
    auto b = a.bilan();
    EXPECT_DOUBLE_EQ(b.energieBandes, 1199.0);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(b.parts[i], 10 * std::log10(cases[i] / 1199.0), 1e-9) << "bande " << i;
    EXPECT_FALSE(b.muet);

    // DC and the bins above 14 kHz belong to no band; an empty band is -40.
    std::fill(SondeAnalyseur{a}.sommeMilieu().begin(), SondeAnalyseur{a}.sommeMilieu().end(), 0.0);
    // Large values at DC and at bin 1500, about 17.6 kHz, would swamp the total if they leaked
    // into a band. Only the two small bins count, each a mean of 1, so each of their bands holds
    // half the energy: -3.01 dB.
    SondeAnalyseur{a}.sommeMilieu()[0] = 1e6;
    SondeAnalyseur{a}.sommeMilieu()[1500] = 1e6;
    SondeAnalyseur{a}.sommeMilieu()[85] = 3.0;  // 996 Hz
    SondeAnalyseur{a}.sommeMilieu()[256] = 3.0; // 3 kHz
    b = a.bilan();
    EXPECT_DOUBLE_EQ(b.energieBandes, 2.0);
    const double attendues[6] = {-40, -40, -40, 10 * std::log10(0.5), 10 * std::log10(0.5), -40};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(b.parts[i], attendues[i], 1e-9) << "bande " << i;

    // Measured: a 1 kHz sine lies wholly in the 400 Hz - 2 kHz band.
    const auto m = mesurer(a, sinus(48000, 2.0, -20.0), 48000);
    EXPECT_GT(m.parts[3], -0.001);
    // The tone falls between bins 85 and 86, so the window spreads a little of it everywhere.
    // Exactly -40 shows that the value is also a floor for bands that hold only a trace.
    for (int i : {0, 1, 2, 4, 5})
        EXPECT_EQ(m.parts[i], -40.0);
}

TEST(Analyseur, fftCommeLaTransformeeDirecte)
{
    Analyseur a;
    a.preparer(48000, 2);
    std::mt19937 generateur(7);
    std::uniform_real_distribution<double> hasard(-1.0, 1.0);
    for (size_t n : {2u, 8u, 64u, 4096u})
    {
        std::vector<double> re(n), im(n);
        for (size_t k = 0; k < n; ++k)
        {
            re[k] = hasard(generateur);
            im[k] = hasard(generateur);
        }
        auto x = re, y = im;
        // The transform works in place, so it gets copies and the originals feed the direct sum.
        a.fft(x, y);
        // The direct sum costs n operations per bin, so at most 16 evenly spaced bins are checked
        // for each length.
        for (size_t k = 0; k < n; k += std::max<size_t>(1, n / 16))
        {
            double sr = 0, si = 0;
            for (size_t t = 0; t < n; ++t)
            {
                // Reducing k x t modulo n leaves the angle unchanged in theory but keeps it within
                // one turn, where sine and cosine stay accurate. The sign is negative and nothing
                // is divided by n: a forward, unscaled transform.
                const double angle = -2 * pi * (double) (k * t % n) / (double) n;
                sr += re[t] * std::cos(angle) - im[t] * std::sin(angle);
                si += re[t] * std::sin(angle) + im[t] * std::cos(angle);
            }
            ASSERT_NEAR(x[k], sr, 1e-9 * n) << n << " " << k;
            ASSERT_NEAR(y[k], si, 1e-9 * n) << n << " " << k;
        }
    }

    // Lengths it cannot transform are left untouched.
    for (size_t n : {0u, 1u, 6u, 8192u})
    {
        std::vector<double> re(n, 1.0), im(n, 0.5);
        a.fft(re, im);
        EXPECT_EQ(re, std::vector<double>(n, 1.0));
        EXPECT_EQ(im, std::vector<double>(n, 0.5));
    }
}

// The lighter reaches the renderer measures whole files with keep what the
// full one gives: the loudness (block energies summed by quarters) to far
// below a hundredth of a dB, the true peak to the bit, the mid spectrum
// (half the frames, two per transform) close; fed in uneven slices, at rates
// with and without resampling, mono, stereo, and a rate where a block is not
// four hops.
TEST(Analyseur, porteesLegeresCommeLaComplete)
{
    struct Cas
    {
        double taux;
        bool stereo;
    };
    for (const auto& c : {Cas{48000.0, true}, Cas{44100.0, false}, Cas{8000.0, true}, Cas{44100.5, true}})
    {
        SCOPED_TRACE(c.taux);
        Stereo s = roseStereo(c.taux, 7.3);
        if (!c.stereo)
            s.droite.clear();
        // A peak between samples, and a quieter tail for the gates.
        s.gauche[1000] = 0.9f;
        s.gauche[1001] = 0.9f;
        for (size_t i = s.gauche.size() / 2; i < s.gauche.size(); ++i)
            s.gauche[i] *= 0.05f;
        Analyseur complet;
        const auto bc = mesurer(complet, s, c.taux);
        const auto spectreComplet = complet.spectreLongTerme();
        for (const auto portee : {Analyseur::Portee::sonieEtMilieu, Analyseur::Portee::sonie})
        {
            Analyseur leger;
            leger.preparer(c.taux, c.stereo ? 2 : 1, portee);
            // Slices of 1, 10, 37, 118 samples and so on, roughly tripling; the last is cut to
            // what remains.
            for (size_t debut = 0, tranche = 1; debut < s.gauche.size(); debut += tranche, tranche = tranche * 3 + 7)
            {
                const int n = (int) std::min(tranche, s.gauche.size() - debut);
                leger.ajouter(s.gauche.data() + debut, c.stereo ? s.droite.data() + debut : nullptr, n);
            }
            const auto bl = leger.bilan();
            EXPECT_NEAR(bl.sonie, bc.sonie, 1e-9);
            EXPECT_EQ(bl.crete, bc.crete);
            EXPECT_EQ(SondeAnalyseur{leger}.energiesBlocs().size(), SondeAnalyseur{complet}.energiesBlocs().size());
            const auto spectre = leger.spectreLongTerme();
            if (portee == Analyseur::Portee::sonie)
            {
                // The loudness-only reach returns an empty spectrum, so there is nothing to
                // compare and the band loop must be skipped.
                EXPECT_TRUE(spectre.puissance.empty());
                continue;
            }
            ASSERT_EQ(spectre.puissance.size(), spectreComplet.puissance.size());
            EXPECT_EQ(spectre.pasHz, spectreComplet.pasHz);
            // Octave bands from 100 Hz: within a dB of the full spectrum.
            for (double f = 100.0; f * 2.0 < c.taux / 2.0; f *= 2.0)
            {
                double a = 0.0, b = 0.0;
                // The upper bin is excluded, so neighbouring octaves share none: with bins of
                // 11.72 Hz, 100 to 200 Hz covers bins 8 to 16.
                for (size_t k = (size_t) (f / spectre.pasHz); k < (size_t) (2.0 * f / spectre.pasHz); ++k)
                {
                    a += spectre.puissance[k];
                    b += spectreComplet.puissance[k];
                }
                EXPECT_NEAR(10.0 * std::log10(a / b), 0.0, 1.0) << f;
            }
        }
    }
}
