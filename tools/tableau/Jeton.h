#pragma once

#include <juce_core/juce_core.h>

namespace sorvelin::tableau
{

// A run's secret for the dashboard's interface: 32 lower-case hexadecimal
// characters from the system's cryptographically secure source
// (getrandom). Empty if that source fails.
juce::String nouveauJeton();

// Compares two secrets in a time that does not depend on where they differ.
bool memeJeton(const juce::String& a, const juce::String& b);

} // namespace sorvelin::tableau
