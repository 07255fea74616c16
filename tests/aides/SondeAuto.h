#pragma once

#include "quendal/autoreglage/Auto.h"

// The Auto controller's capture and steps, for the tests that check them one
// by one. Everything else goes through its face.
struct SondeAuto
{
    const quendal::autoreglage::Auto& a;

    const juce::AudioBuffer<float>& capture() const { return a.capture; }
    const juce::AudioBuffer<float>& copie() const { return a.copie; }
    int position() const { return a.position.load(); }
    bool arme() const { return a.arme.load(); }
    bool resultatPret() const { return a.resultatPret.load(); }
    const quendal::autoreglage::Auto::Valeurs& avant() const { return a.avant; }

    // A capture armed without a click.
    static void armer(quendal::autoreglage::Auto& a) { a.arme = true; }
    static void poser(quendal::autoreglage::Auto& a, const quendal::autoreglage::Auto::Valeurs& valeurs)
    {
        a.poser(valeurs);
    }
    static void lancerCalcul(quendal::autoreglage::Auto& a, int longueur) { a.lancerCalcul(longueur); }
};
