#pragma once

#include "engine/Moteur.h"

// The engine's stages as they stand, for the tests that check its frame
// arithmetic and analysis step by step; each stage is read through its own
// face. Everything else goes through the engine's.
struct SondeMoteur
{
    const sorvelin::Moteur& m;

    const sorvelin::Flux& flux() const { return m.flux; }
    const sorvelin::Analyse& analyse() const { return m.analyse; }
    const sorvelin::Courbe& courbe() const { return m.courbe; }

    // The display record and its lock, held as the editor holds it.
    juce::SpinLock& verrou() const { return m.publication.verrou; }
    const sorvelin::Moteur::Courbes& courbes() const { return m.publication.courbes; }
};

inline SondeMoteur sonde(const sorvelin::Moteur& m)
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
