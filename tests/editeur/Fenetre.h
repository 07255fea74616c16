#pragma once

#include "aides/Processeur.h"
#include "aides/Signaux.h"
#include "editeur/Outils.h"
#include "editeur/Sonde.h"

#include <gtest/gtest.h>

#include <memory>

// A prepared processor with its window open at the default size.
class Fenetre : public ::testing::Test
{
  protected:
    SondeEditeur sonde() const { return {*editeur}; }

    // Plays `secondes` of a sung voice through the processor, as a host does.
    void jouerVoix(double secondes)
    {
        const int n = (int) (secondes * 48000.0);
        const auto voix = signaux::voixSynthetique(n, 48000.0);
        juce::AudioBuffer<float> bloc(2, 512);
        juce::MidiBuffer midi;
        for (int debut = 0; debut + 512 <= n; debut += 512)
        {
            for (int c = 0; c < 2; ++c)
                bloc.copyFrom(c, 0, voix.data() + debut, 512);
            processeur->processBlock(bloc, midi);
        }
    }

    std::unique_ptr<SorvelinProcessor> processeur = aides::processeurPret(48000, 2);
    std::unique_ptr<SorvelinEditor> editeur = std::make_unique<SorvelinEditor>(*processeur);
};
