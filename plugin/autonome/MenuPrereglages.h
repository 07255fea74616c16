#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SorvelinProcessor;

// What the standalone application's menu band offers of the factory
// starting points and of the settings kept in files. Message thread.
namespace sorvelin
{

// The "Préréglages" menu: the starting points under their French names, in
// the table's order; an item's id is its place in the table plus one.
juce::PopupMenu menuPrereglages();

// Applies the starting point of the menu item `choix` as the processor takes
// a preset: its values as host gestures, the A/B memories kept. False for any
// other item (0: the menu was dismissed).
bool choisirPrereglage(SorvelinProcessor& processeur, int choix);

// Gives the processor a file's content that the user chose to open: a state
// the application saved, or a VST3 preset file of this plug-in (".vstpreset",
// whose component state is taken). Empty when it was taken; otherwise the
// French sentence to show, and nothing has changed.
juce::String ouvrirReglage(SorvelinProcessor& processeur, const juce::MemoryBlock& contenu);

} // namespace sorvelin
