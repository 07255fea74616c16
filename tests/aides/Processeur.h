#pragma once

#include "plugin/Parametres.h"
#include "plugin/PluginProcessor.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace aides
{

// A processor set up as a host would: layout chosen, then prepared.
inline std::unique_ptr<SorvelinProcessor> processeurPret(double frequence, int canaux, int tailleBloc = 512,
                                                         SorvelinProcessor::Environnement environnement = {})
{
    auto p = std::make_unique<SorvelinProcessor>(std::move(environnement));
    const auto ensemble = canaux == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(ensemble);
    layout.outputBuses.add(ensemble);
    p->setBusesLayout(layout);
    p->setRateAndBufferSizeDetails(frequence, tailleBloc);
    p->prepareToPlay(frequence, tailleBloc);
    return p;
}

inline juce::RangedAudioParameter& parametre(SorvelinProcessor& p, const char* id)
{
    return *p.parametres.getParameter(id);
}

// Sets a plain value the way the plug-in's own code does: one gesture.
inline void regler(SorvelinProcessor& p, const char* id, float valeur)
{
    p.ecrivain().poserBrut(id, valeur);
}

inline float brut(SorvelinProcessor& p, const char* id)
{
    return p.brut(sorvelin::trouverParametre(id)->quoi);
}

// What the Auto controller last said.
inline juce::String message(const quendal::autoreglage::Auto& a)
{
    return a.vue().message;
}

// Every parameter identifier of the plug-in, in host order.
inline const std::vector<const char*>& tousLesIds()
{
    static const std::vector<const char*> ids = []
    {
        std::vector<const char*> v;
        for (const auto& d : sorvelin::tableParametres())
            v.push_back(d.id);
        return v;
    }();
    return ids;
}
inline const std::vector<const char*>& tous = tousLesIds();

// The plain value of every parameter, by identifier.
inline std::map<std::string, float> valeurs(SorvelinProcessor& p)
{
    std::map<std::string, float> v;
    for (const char* id : tous)
        v[id] = brut(p, id);
    return v;
}

} // namespace aides
