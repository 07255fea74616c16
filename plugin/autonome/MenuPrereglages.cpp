/*
 * Turns a menu choice or a file's bytes into a processor state and hands it to restaurerEtat(),
 * through which both kinds of setting are applied. A file is told apart by its first four bytes,
 * and a refusal comes back as a sentence to show.
 */
#include "plugin/autonome/MenuPrereglages.h"

#include "plugin/PluginProcessor.h"
#include "plugin/table/FichierVST3.h"
#include "plugin/table/Prereglages.h"
#include "quendal/Texte.h"

namespace sorvelin
{

using quendal::fr;

juce::PopupMenu menuPrereglages()
{
    juce::PopupMenu menu;
    // From 1, because a menu reports 0 when dismissed.
    int numero = 1;
    for (const auto& p : tablePrereglages())
        menu.addItem(numero++, fr(p.nom));
    return menu;
}

bool choisirPrereglage(SorvelinProcessor& processeur, int choix)
{
    if (choix < 1 || choix > nombrePrereglages)
        return false;
    const auto etat = etatPrereglage(tablePrereglages()[(size_t) choix - 1]);
    return processeur.restaurerEtat(etat.getData(), (int) etat.getSize());
}

juce::String ouvrirReglage(SorvelinProcessor& processeur, const juce::MemoryBlock& contenu)
{
    const auto refuse = fr("Ce fichier n'est pas un réglage de Sorvelin, ou il est abîmé : rien n'a changé.");
    // The size is tested first so that a shorter file is not read past its end.
    if (contenu.getSize() >= 4 && std::memcmp(contenu.getData(), "VST3", 4) == 0)
    {
        const auto fichier = vst3::lireFichier(contenu);
        if (!fichier)
            return fr("Ce préréglage VST3 est incomplet ou abîmé : rien n'a changé.");
        // Tested before the state is handed over, so another plug-in's file never reaches the
        // processor.
        if (fichier->classe != vst3::classe(JucePlugin_ManufacturerCode, JucePlugin_PluginCode))
            return fr("Ce préréglage VST3 est celui d'un autre greffon : rien n'a changé.");
        if (!processeur.restaurerEtat(fichier->composant.getData(), (int) fichier->composant.getSize()))
            return refuse;
        return {};
    }
    if (!processeur.restaurerEtat(contenu.getData(), (int) contenu.getSize()))
        return refuse;
    return {};
}

} // namespace sorvelin
