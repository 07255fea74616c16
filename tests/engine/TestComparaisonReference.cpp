/*
 * Renders synthetic voices through both engines with equal settings and measures the largest
 * sample difference between the two results. A table row gives the settings of the reference
 * engine, and a conversion carries them over to the tested one. Each combination of row, rate and
 * channel count starts from fresh copies of the same input, because processing overwrites its
 * buffers. The worst gap over the whole table goes into the test report.
 */
#include "aides/Signaux.h"
#include "engine/reference/RenduReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// The engine on FFTW against the same engine on its former transform: over
// a table of settings, rates and channel counts, the two renders differ by
// float rounding only, at least 100 dB below full scale everywhere.

namespace
{
// The name serves only to identify the case in a failure message.
struct Ligne
{
    const char* nom;
    moteurReference::Reglages reglages;
};

// Values are positional, so a change in the field order of moteurReference::Reglages would change
// what these rows test.
const Ligne lignes[] = {
    {"defauts", {}},
    {"voixProfonde", {100.0f, 100.0f, 30.0f, false, true, false, 300.0f, 80.0f, 12000.0f}},
    {"instrument", {90.0f, 20.0f, 40.0f, false, true, true, 180.0f, 150.0f, 9000.0f}},
    {"retrait", {100.0f, 50.0f, -60.0f, true, true, false, 300.0f, 5000.0f, 1000.0f}},
    {"inactif", {60.0f, 50.0f, 0.0f, false, false, false, 100.0f, 20.0f, 20000.0f}},
};

// The two settings structures are separate types, so the fields are copied by name. A setting
// missing here would keep its default in the tested engine, and the two renders would no longer be
// comparable.
sorvelin::Reglages commeMoteur(const moteurReference::Reglages& r)
{
    sorvelin::Reglages m;
    m.resonances = r.resonances;
    m.equilibre = r.equilibre;
    m.brillance = r.brillance;
    m.retrait = r.retrait;
    m.actif = r.actif;
    m.instrument = r.instrument;
    m.profondeur = r.profondeur;
    m.bas = r.bas;
    m.haut = r.haut;
    return m;
}
} // namespace

TEST(ComparaisonReference, rendusAMoinsDeMoins100dBDeLaTransformeePrecedente)
{
    constexpr double secondes = 2.0;
    constexpr int bloc = 512;
    double pire = -400.0;
    for (const auto& ligne : lignes)
        for (const double frequence : {44100.0, 48000.0, 96000.0, 192000.0})
            for (const int nb : {1, 2})
            {
                const std::string cas =
                    std::string(ligne.nom) + " " + std::to_string((int) frequence) + " Hz " + std::to_string(nb);
                const int n = (int) (secondes * frequence);
                signaux::Canaux entree;
                // The second channel is built from 220 and 2 where the first has 180 and 1, so
                // swapped channels would show up as a difference.
                for (int c = 0; c < nb; ++c)
                    entree.push_back(signaux::resonance(signaux::voixSynthetique(n, frequence, 180.0 + 40.0 * c, 1 + c),
                                                        2500.0, 9.0, 8.0, frequence));

                auto reference = entree;
                moteurReference::traiter(reference, frequence, bloc, ligne.reglages);

                auto rendu = entree;
                sorvelin::Moteur moteur;
                moteur.preparer(frequence, nb);
                signaux::traiterParBlocs(moteur, rendu, bloc, commeMoteur(ligne.reglages));

                double ecartMax = 0.0, crete = 0.0;
                for (int c = 0; c < nb; ++c)
                    for (int i = 0; i < n; ++i)
                    {
                        ecartMax = std::max(ecartMax, (double) std::abs(rendu[(size_t) c][(size_t) i] -
                                                                        reference[(size_t) c][(size_t) i]));
                        crete = std::max(crete, (double) std::abs(reference[(size_t) c][(size_t) i]));
                    }
                EXPECT_GT(crete, 1e-3) << cas; // the render is not silence
                // The floor keeps log10 away from zero: identical renders give -600 dB instead of
                // minus infinity. The -100 dB limit is a difference of 1e-5 in sample value.
                const double ecartDb = 20.0 * std::log10(std::max(ecartMax, 1e-30));
                EXPECT_LE(ecartDb, -100.0) << cas;
                pire = std::max(pire, ecartDb);
            }
    RecordProperty("pireEcartDb", std::to_string(pire));
}
