#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <memory>

namespace aides
{

// Loads a built plug-in bundle with JUCE's own hosting classes, as a host
// does: scan the file, then instantiate the description found.
class Hote
{
  public:
    Hote()
    {
        // An installed copy in ~/.lv2 carries the same URI as the built one:
        // give the LV2 world an empty home so that only the build is seen.
        static const juce::TemporaryFile maison;
        maison.getFile().createDirectory();
        setenv("HOME", maison.getFile().getFullPathName().toRawUTF8(), 1);

        formats.addFormat(new juce::VST3PluginFormat());
        formats.addFormat(new juce::LV2PluginFormat());
    }

    // `chemin` is the bundle; LV2 plug-ins are then named by their URI.
    juce::OwnedArray<juce::PluginDescription> decrire(const juce::String& chemin, const juce::String& nomFormat,
                                                      const juce::String& uri = {})
    {
        juce::OwnedArray<juce::PluginDescription> types;
        for (auto* format : formats.getFormats())
        {
            if (format->getName() != nomFormat)
                continue;
            if (uri.isEmpty())
            {
                format->findAllTypesForFile(types, chemin);
                continue;
            }
            format->searchPathsForPlugins(
                juce::FileSearchPath(juce::File(chemin).getParentDirectory().getFullPathName()), false);
            format->findAllTypesForFile(types, uri);
        }
        return types;
    }

    std::unique_ptr<juce::AudioPluginInstance> charger(const juce::PluginDescription& description, double frequence,
                                                       int tailleBloc, juce::String& erreur)
    {
        return formats.createPluginInstance(description, frequence, tailleBloc, erreur);
    }

  private:
    juce::AudioPluginFormatManager formats;
};

} // namespace aides
