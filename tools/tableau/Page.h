#pragma once

#include <juce_core/juce_core.h>

namespace sorvelin::tableau
{

// The dashboard as the server hands it out: the page, its script (which reads
// the run's secret from the address's "#jeton=…" and asks the interface every
// 200 ms what changed) and its style. Every text that comes from an instance
// is put in the page as text, never as HTML.
juce::String page();
juce::String script();
juce::String style();

} // namespace sorvelin::tableau
