#include "aides/Allocations.h"
#include "aides/Signaux.h"
#include "aides/SondeMoteur.h"

#include <gtest/gtest.h>

#include <cmath>

using sorvelin::ModeStereo;
using sorvelin::Moteur;
using sorvelin::Reglages;

namespace
{
constexpr double frequence = 48000.0;
constexpr double resonance = 2500.0;

// Only the resonances are cut: whatever else happens in the band is the
// resonance cut's doing.
Reglages resonancesSeules(ModeStereo mode)
{
    Reglages r = signaux::neutres();
    r.resonances = 80.0f;
    r.stereo = mode;
    return r;
}

// A narrow band of noise at the resonance, with no broadband part: what a
// peaking filter adds to its input.
std::vector<float> bandeEtroite(int n, juce::int64 graine, float amplitude)
{
    const auto bruit = signaux::bruitBlanc(n, graine, amplitude);
    auto pic = signaux::resonance(bruit, resonance, 24.0, 12.0, frequence);
    for (size_t i = 0; i < pic.size(); ++i)
        pic[i] -= bruit[i];
    return pic;
}

// The track through a new engine; what it last published into `vu`.
signaux::Canaux traite(signaux::Canaux x, const Reglages& r, Moteur::Courbes* vu = nullptr)
{
    Moteur m;
    m.preparer(frequence, 2);
    signaux::traiterParBlocs(m, x, 512, r);
    if (vu != nullptr)
        m.copierCourbes(*vu);
    return x;
}

// The published curve at the resonance, dB.
float aLaResonance(const std::vector<float>& courbe, const Moteur::Courbes& c)
{
    return courbe[(size_t) std::lround(resonance / c.hzParCase)];
}

// The level of the band around the resonance, dB, over the last seconds.
double niveauBande(const std::vector<float>& x)
{
    const auto db = signaux::spectreMoyen(x, (int) x.size() / 2);
    return signaux::niveauAutour(db, resonance, frequence, 13, 12);
}

std::vector<float> milieu(const signaux::Canaux& x)
{
    std::vector<float> m(x[0].size());
    for (size_t i = 0; i < m.size(); ++i)
        m[i] = (x[0][i] + x[1][i]) * 0.5f;
    return m;
}
} // namespace

// A resonance in the side signal alone (room boom on a stereo pair): linked,
// the shared curve cuts it from the centre too; split into mid and side, the
// mid's band stays as it was and the side's curve cuts it.
TEST(MoteurStereo, resonanceDesCotesLaisseLeMilieu)
{
    const int n = (int) (8.0 * frequence);
    const auto centre = signaux::bruitBlanc(n, 11, 0.2f);
    const auto cotes = bandeEtroite(n, 12, 0.2f);
    signaux::Canaux x{centre, centre};
    for (size_t i = 0; i < (size_t) n; ++i)
    {
        x[0][i] += cotes[i];
        x[1][i] -= cotes[i];
    }

    const double intact = niveauBande(milieu(traite(x, signaux::neutres())));
    const double liee = niveauBande(milieu(traite(x, resonancesSeules(ModeStereo::liee))));
    Moteur::Courbes vu;
    const auto separe = traite(x, resonancesSeules(ModeStereo::milieuCotes), &vu);
    EXPECT_LT(liee, intact - 2.0) << "la courbe commune coupe le milieu";
    EXPECT_NEAR(niveauBande(milieu(separe)), intact, 1.0);

    ASSERT_EQ(vu.seconde.size(), vu.correction.size());
    EXPECT_LT(aLaResonance(vu.seconde, vu), -3.0f) << "les côtés sont coupés";
    EXPECT_GT(aLaResonance(vu.correction, vu), -1.0f);
    EXPECT_EQ(vu.voieMaximale, 1);
}

// A resonance in one microphone only: linked, both channels lose the band;
// left and right apart, the right one keeps it and the left one is cut.
TEST(MoteurStereo, resonanceAGaucheLaisseLaDroite)
{
    const int n = (int) (8.0 * frequence);
    signaux::Canaux x{signaux::bruitBlanc(n, 21, 0.2f), signaux::bruitBlanc(n, 22, 0.2f)};
    const auto pic = bandeEtroite(n, 23, 0.2f);
    for (size_t i = 0; i < (size_t) n; ++i)
        x[0][i] += pic[i];

    const auto intact = traite(x, signaux::neutres());
    const auto liee = traite(x, resonancesSeules(ModeStereo::liee));
    Moteur::Courbes vu;
    const auto separe = traite(x, resonancesSeules(ModeStereo::gaucheDroite), &vu);
    EXPECT_LT(niveauBande(liee[1]), niveauBande(intact[1]) - 2.0) << "la courbe commune coupe la droite";
    EXPECT_NEAR(niveauBande(separe[1]), niveauBande(intact[1]), 1.0);
    EXPECT_LT(niveauBande(separe[0]), niveauBande(intact[0]) - 3.0) << "la gauche est coupée";
    EXPECT_EQ(vu.stereo, ModeStereo::gaucheDroite);
    EXPECT_EQ(vu.voieMaximale, 0);
    EXPECT_LT(vu.correctionMaximale, -3.0f);
}

// Switching while the track plays starts the new analyses from the running
// ones. With both channels alike, mid is each channel and side is silent,
// and left and right are each the pair: every way then measures what the
// linked one does, so a track switched through all of them, back and forth,
// comes out as if it had stayed linked. Started cold, the new analyses
// would drop the balance term and the level compensation for seconds.
TEST(MoteurStereo, changerDeModeEnLectureReprendLesStatistiques)
{
    const int n = (int) (12.0 * frequence);
    auto source = signaux::dentDeScie(n, 196.0, frequence, 0.3f);
    const auto bruit = signaux::bruitBlanc(n, 7, 0.05f);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] += bruit[i];
    source = signaux::resonance(source, resonance, 9.0, 12.0, frequence);
    const signaux::Canaux x{source, source};

    Reglages r; // every term at work, "instrument" for the lasting ones too
    r.instrument = true;
    const auto reference = traite(x, r);

    Moteur m;
    m.preparer(frequence, 2);
    auto y = x;
    const ModeStereo suite[] = {ModeStereo::liee, ModeStereo::milieuCotes,  ModeStereo::gaucheDroite,
                                ModeStereo::liee, ModeStereo::gaucheDroite, ModeStereo::milieuCotes,
                                ModeStereo::liee};
    const int troncon = n / (int) std::size(suite);
    std::vector<float*> p(2);
    for (size_t t = 0; t < std::size(suite); ++t)
    {
        Reglages rt = r;
        rt.stereo = suite[t];
        const int debut = (int) t * troncon, fin = t + 1 == std::size(suite) ? n : debut + troncon;
        for (int i = debut; i < fin; i += 512)
        {
            for (size_t c = 0; c < 2; ++c)
                p[c] = y[c].data() + i;
            m.traiter(p.data(), 2, std::min(512, fin - i), rt);
        }
    }
    double ecart = 0.0, energie = 0.0;
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < (size_t) n; ++i)
        {
            ecart = std::max(ecart, (double) std::abs(y[c][i] - reference[c][i]));
            energie += (double) reference[c][i] * reference[c][i];
        }
    EXPECT_GT(energie, 1.0);
    EXPECT_LT(ecart, 1e-5);
}

// In every way the removed part is the delayed input less the corrected
// track, channel by channel; a mono engine ignores the choice.
TEST(MoteurStereo, retraitParModeEtMonoSansEffet)
{
    const int n = (int) (3.0 * frequence);
    signaux::Canaux x{signaux::bruitBlanc(n, 31, 0.2f), bandeEtroite(n, 32, 0.3f)};
    for (size_t i = 0; i < (size_t) n; ++i)
        x[1][i] += 0.5f * x[0][i];

    for (const auto mode : {ModeStereo::liee, ModeStereo::milieuCotes, ModeStereo::gaucheDroite})
    {
        SCOPED_TRACE((int) mode);
        Reglages r;
        r.stereo = mode;
        const auto corrige = traite(x, r);
        r.retrait = true;
        const auto retire = traite(x, r);
        const auto retarde = traite(x,
                                    []
                                    {
                                        Reglages z = signaux::neutres();
                                        z.actif = false;
                                        return z;
                                    }());
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < (size_t) n; i += 97)
                ASSERT_NEAR(retire[c][i] + corrige[c][i], retarde[c][i], 1e-5f) << c << ", " << i;

        Moteur mono, monoLie;
        mono.preparer(frequence, 1);
        monoLie.preparer(frequence, 1);
        signaux::Canaux a{x[0]}, b{x[0]};
        Reglages lie;
        signaux::traiterParBlocs(mono, a, 512, r);
        lie.retrait = true;
        signaux::traiterParBlocs(monoLie, b, 512, lie);
        ASSERT_EQ(a[0], b[0]);
        EXPECT_TRUE(courbes(mono).seconde.empty());
    }
}

// Nothing allocated on the audio thread in any way, switches included; one
// curve on the display when linked, two when split.
TEST(MoteurStereo, sansAllocationEtUneOuDeuxCourbes)
{
    const int n = (int) (5.0 * frequence);
    signaux::Canaux x{signaux::bruitBlanc(n, 41, 0.2f), signaux::bruitBlanc(n, 42, 0.2f)};
    const auto pic = bandeEtroite(n, 43, 0.3f);
    for (size_t i = 0; i < (size_t) n; ++i)
        x[1][i] += pic[i];

    Moteur m;
    m.preparer(frequence, 2);
    std::vector<float*> p{x[0].data(), x[1].data()};
    m.traiter(p.data(), 2, 600, Reglages());
    size_t allocations = 0;
    int i = 0;
    for (int debut = 600; debut + 4096 <= n; debut += 4096)
    {
        Reglages r;
        r.stereo = (ModeStereo) ((i++ / 4) % 3);
        r.instrument = i % 2 == 0;
        r.retrait = i % 5 == 0;
        for (size_t c = 0; c < 2; ++c)
            p[c] = x[c].data() + debut;
        {
            aides::CompteurAllocations compteur;
            m.traiter(p.data(), 2, 4096, r);
            allocations += compteur.nombre();
        }
        const auto c = courbes(m);
        EXPECT_EQ(c.seconde.size(), r.stereo == ModeStereo::liee ? 0u : c.correction.size());
        EXPECT_EQ(c.stereo, r.stereo);
    }
    EXPECT_EQ(allocations, 0u);
}

// Switched back and forth between linked and mid and side, frame after
// frame, on a track whose side is not silent: mid and side both start from
// the linked average, and handing them back must not count it twice, or it
// doubles at every round trip until it overflows and the output is NaN.
TEST(MoteurStereo, allersEtRetoursRapidesGardentLaMoyenne)
{
    const int n = (int) (8.0 * frequence);
    signaux::Canaux x{signaux::bruitBlanc(n, 51, 0.3f), signaux::bruitBlanc(n, 52, 0.1f)};
    for (size_t i = 0; i < (size_t) n; ++i)
        x[1][i] += 0.5f * x[0][i];

    Reglages r;
    Moteur lie, bascule;
    lie.preparer(frequence, 2);
    bascule.preparer(frequence, 2);
    auto a = x, b = x;
    std::vector<float*> p(2);
    int trame = 0;
    for (int i = 0; i < n; i += 512, ++trame)
    {
        for (size_t c = 0; c < 2; ++c)
            p[c] = a[c].data() + i;
        lie.traiter(p.data(), 2, 512, r);
        Reglages rb = r;
        rb.stereo = trame % 2 == 0 ? ModeStereo::liee : ModeStereo::milieuCotes;
        for (size_t c = 0; c < 2; ++c)
            p[c] = b[c].data() + i;
        bascule.traiter(p.data(), 2, 512, rb);
    }

    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < (size_t) n; ++i)
            ASSERT_TRUE(std::isfinite(b[c][i])) << c << ", " << i;
    // The linked average, after the last round trip, where the linked run's is.
    const auto& reference = sonde(lie).analyse().moyenne();
    const auto& apres = sonde(bascule).analyse().moyenne();
    double somme = 0.0, sommeApres = 0.0;
    for (size_t k = 0; k < reference.size(); ++k)
    {
        somme += reference[k];
        sommeApres += apres[k];
    }
    EXPECT_NEAR(sommeApres / somme, 1.0, 0.25);
}
