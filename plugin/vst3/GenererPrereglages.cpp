// Writes the VST3 preset files of the factory starting points, at build time,
// from the preset table: one ".vstpreset" per preset, named after it, whose
// component state is the preset's own state (its values only) and whose class
// ID is the one the built plug-in has, made from the codes this program is
// compiled with (the plug-in's own four-character codes, names and
// categories, cmake/VST3.cmake).
// Usage: sorvelin-prereglages-vst3 DOSSIER

#include "plugin/table/FichierVST3.h"
#include "plugin/table/Prereglages.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "Usage : sorvelin-prereglages-vst3 DOSSIER\n";
        return 2;
    }
    const juce::File dossier(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    if (!dossier.createDirectory())
    {
        std::cerr << "sorvelin-prereglages-vst3 : impossible de créer " << dossier.getFullPathName() << "\n";
        return 1;
    }

    const auto classe = sorvelin::vst3::classe(sorvelin::vst3::code(SORVELIN_CODE_FABRICANT),
                                               sorvelin::vst3::code(SORVELIN_CODE_PLUGIN));
    for (const auto& p : sorvelin::tablePrereglages())
    {
        const auto info = sorvelin::vst3::infoXml(juce::String::fromUTF8(p.nom), SORVELIN_PLUGIN, SORVELIN_FABRICANT,
                                                  SORVELIN_CATEGORIES);
        const auto fichier = sorvelin::vst3::ecrireFichier(classe, sorvelin::etatPrereglage(p), info);
        const auto chemin = dossier.getChildFile(sorvelin::nomDeFichier(p) + ".vstpreset");
        if (!chemin.replaceWithData(fichier.getData(), fichier.getSize()))
        {
            std::cerr << "sorvelin-prereglages-vst3 : impossible d'écrire " << chemin.getFullPathName() << "\n";
            return 1;
        }
    }
    return 0;
}
