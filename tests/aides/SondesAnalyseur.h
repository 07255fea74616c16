/*
 * Exposes the working state of the analyser and the resampler, so that tests can compare
 * intermediate figures and not just final results. Both probes hold a reference and own nothing,
 * so the probed object must outlive them. The analyser's probe allows writes, while the
 * resampler's is read-only.
 */
#pragma once

#include "quendal/analyseur/Analyseur.h"

// The analyser's and the resampler's insides, for the tests that check their
// arithmetic against the standard step by step.
struct SondeAnalyseur
{
    quendal::Analyseur& a;

// The const applies to the probe, not to the analyser behind its reference: auto& still yields a
// reference through which a test can modify the member.
#define SORVELIN_SONDE(nom)                                                                                            \
    auto& nom() const                                                                                                  \
    {                                                                                                                  \
        return a.nom;                                                                                                  \
    }
    SORVELIN_SONDE(frequence)
    SORVELIN_SONDE(reechantillonne)
    SORVELIN_SONDE(reechantillonneurs)
    SORVELIN_SONDE(frequenceAnalyse)
    SORVELIN_SONDE(canaux)
    SORVELIN_SONDE(filtres)
    SORVELIN_SONDE(bloc)
    SORVELIN_SONDE(pasBloc)
    SORVELIN_SONDE(court)
    SORVELIN_SONDE(pasCourt)
    SORVELIN_SONDE(energiesBlocs)
    SORVELIN_SONDE(energiesCourtes)
    SORVELIN_SONDE(crete)
    SORVELIN_SONDE(cretesParPas)
    SORVELIN_SONDE(sommesStereo)
    SORVELIN_SONDE(moyennesStereo)
    SORVELIN_SONDE(tailleFft)
    SORVELIN_SONDE(pasFft)
    SORVELIN_SONDE(fenetre)
    SORVELIN_SONDE(sommeMilieu)
    SORVELIN_SONDE(sommeCote)
    SORVELIN_SONDE(tramesSommees)
    SORVELIN_SONDE(coefMoyenne)
    SORVELIN_SONDE(tramesTotales)
    SORVELIN_SONDE(echantillons)
#undef SORVELIN_SONDE
};

struct SondeReechantillonneur
{
    const quendal::Reechantillonneur& r;

    int interpolation() const { return r.interpolation; }
    int decimation() const { return r.decimation; }
    // Returned by const reference, so it is valid only as long as the resampler; the numbers
    // around it are copies taken at the call.
    const std::vector<float>& coefficients() const { return r.coefficients; }
    long lus() const { return r.lus; }
    long produits() const { return r.produits; }
};
