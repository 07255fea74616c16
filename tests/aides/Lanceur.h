#pragma once

// The command-line renderer run as a user runs it.

#include <juce_core/juce_core.h>

namespace aides
{

struct Execution
{
    int code = -1;
    juce::String sortie; // standard output (and the error stream when asked)
    juce::var json;      // the output's last line, read as JSON
};

inline Execution lancer(const juce::String& programme, const juce::StringArray& args, bool avecErreurs = false,
                        int delaiMs = 300000)
{
    juce::StringArray commande{programme};
    commande.addArray(args);
    juce::ChildProcess p;
    Execution e;
    if (!p.start(commande, avecErreurs ? juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr
                                       : juce::ChildProcess::wantStdOut))
        return e;
    e.sortie = p.readAllProcessOutput();
    p.waitForProcessToFinish(delaiMs);
    e.code = (int) p.getExitCode();
    const auto lignes = juce::StringArray::fromLines(e.sortie.trim());
    e.json = juce::JSON::parse(lignes[lignes.size() - 1]);
    return e;
}

} // namespace aides
