/*
 * Gives tests references to the engine's own members, so they can read its working state between
 * steps and also change it. A test wraps an engine with sonde() and calls an accessor that bears
 * the member's name. Nothing is copied on that path: a write through an accessor changes the
 * engine itself. The curves also have a second route, the free function courbes(), which asks the
 * engine to fill a separate object.
 */
#pragma once

#include "engine/Moteur.h"

// The engine's insides, for the tests that check its frame arithmetic and
// analysis step by step. Everything else goes through its face.
struct SondeMoteur
{
    // Held by reference, so the engine must outlive the probe. References obtained from the
    // accessors point into the engine and stay usable after a temporary probe is gone.
    sorvelin::Moteur& m;

// The accessor takes the member's exact name, so renaming a member in the engine breaks the build
// here until the list follows. auto& picks up the member's type, so a change of type needs no
// edit.
#define SORVELIN_SONDE(nom)                                                                                            \
    auto& nom()                                                                                                        \
    {                                                                                                                  \
        return m.nom;                                                                                                  \
    }
    SORVELIN_SONDE(taille)
    SORVELIN_SONDE(pas)
    SORVELIN_SONDE(cases)
    SORVELIN_SONDE(canaux)
    SORVELIN_SONDE(fft)
    SORVELIN_SONDE(fenetre)
    SORVELIN_SONDE(normalisation)
    SORVELIN_SONDE(trames)
    SORVELIN_SONDE(debutsTrame)
    SORVELIN_SONDE(sorties)
    SORVELIN_SONDE(entrees)
    SORVELIN_SONDE(spectres)
    SORVELIN_SONDE(blocsSortie)
    SORVELIN_SONDE(retards)
    SORVELIN_SONDE(position)
    SORVELIN_SONDE(indexRetard)
    SORVELIN_SONDE(compensation)
    SORVELIN_SONDE(coefCompensation)
    SORVELIN_SONDE(zone)
    SORVELIN_SONDE(zoneBas)
    SORVELIN_SONDE(zoneHaut)
    SORVELIN_SONDE(puissance)
    SORVELIN_SONDE(spectreFin)
    SORVELIN_SONDE(spectreTiers)
    SORVELIN_SONDE(moyenne)
    SORVELIN_SONDE(moyenneLarge)
    SORVELIN_SONDE(gain)
    SORVELIN_SONDE(gainLisse)
    SORVELIN_SONDE(poidsVoix)
    SORVELIN_SONDE(poidsResonancesInstrument)
    SORVELIN_SONDE(poidsEquilibreInstrument)
    SORVELIN_SONDE(moyenneFine)
    SORVELIN_SONDE(masqueFondamental)
    SORVELIN_SONDE(masqueHarmoniques)
    SORVELIN_SONDE(masqueHarmoniquesLisse)
    SORVELIN_SONDE(autocorrelation)
    SORVELIN_SONDE(autocorrelationFenetre)
    SORVELIN_SONDE(exces)
    SORVELIN_SONDE(excesLisse)
    SORVELIN_SONDE(masqueFondamentalLisse)
    SORVELIN_SONDE(coefExces)
    SORVELIN_SONDE(cumul)
    SORVELIN_SONDE(lissage24)
    SORVELIN_SONDE(lissageTiers)
    SORVELIN_SONDE(lissageLarge)
    SORVELIN_SONDE(lissage12)
    SORVELIN_SONDE(lissage6)
    SORVELIN_SONDE(coefMoyenne)
    SORVELIN_SONDE(crete)
    SORVELIN_SONDE(coefMasques)
    SORVELIN_SONDE(fondamentale)
    SORVELIN_SONDE(moyennePrete)
    SORVELIN_SONDE(verrou)
    SORVELIN_SONDE(courbes)
#undef SORVELIN_SONDE

    // Frames a recording holds.
    static int trames(const sorvelin::Moteur::Enregistrement& e)
    {
        // Overloads the accessor trames() made by the macro: with no argument it gives the
        // engine's member, with a recording that recording's count.
        return e.trames;
    }
};

inline SondeMoteur sonde(sorvelin::Moteur& m)
{
    return {m};
}

// What the engine publishes for the display, as the editor copies it.
inline sorvelin::Moteur::Courbes courbes(const sorvelin::Moteur& m)
{
    // Filled through copierCourbes on a const engine, whereas the probe's courbes() exposes the
    // member directly.
    sorvelin::Moteur::Courbes c;
    m.copierCourbes(c);
    return c;
}
