#include "aides/Attente.h"
#include "aides/Processeur.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Hosts write automation from threads of their own and save the project
// from yet another while the plug-in's timers run on the message thread.
// Nothing here may tear or block; run under ThreadSanitizer, nothing may race.
TEST(Concurrence, automationDUnAutreFilPendantLaSauvegarde)
{
    auto p = aides::processeurPret(48000.0, 2);
    std::atomic<bool> fini{false};

    std::thread automation(
        [&]
        {
            juce::Random hasard(7);
            while (!fini)
                for (auto* param : p->getParameters())
                    param->setValueNotifyingHost(hasard.nextFloat());
        });
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> bloc(2, 256);
            juce::MidiBuffer midi;
            while (!fini)
            {
                bloc.clear();
                p->processBlock(bloc, midi);
            }
        });

    juce::MemoryBlock dernier;
    for (int i = 0; i < 200; ++i)
    {
        std::thread sauvegarde([&] { p->getStateInformation(dernier); });
        aides::pomper(2);
        sauvegarde.join();
        ASSERT_NE(juce::AudioProcessor::getXmlFromBinary(dernier.getData(), (int) dernier.getSize()), nullptr);
    }
    fini = true;
    automation.join();
    audio.join();

    // What was saved last comes back whole.
    SorvelinProcessor relu;
    relu.setStateInformation(dernier.getData(), (int) dernier.getSize());
    juce::MemoryBlock encore;
    relu.getStateInformation(encore);
    EXPECT_EQ(encore, dernier);
}
