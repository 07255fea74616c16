/*
 * Builds a throwaway editor on the processor, runs its update calls by hand, and paints it once
 * into an image of the size setSize left.
 */
#include "plugin/editeur/ImageFenetre.h"

#include "plugin/PluginEditor.h"

namespace sorvelin
{

juce::Image imageFenetre(SorvelinProcessor& p, int largeur, int hauteur, const quendal::autoreglage::Auto::Vue* vueAuto)
{
    SorvelinEditor editeur(p);
    editeur.setSize(largeur, hauteur);
    editeur.majAB();
    if (vueAuto != nullptr)
        editeur.majAuto(*vueAuto);
    else
        editeur.majAuto();
    editeur.rafraichir();
    return editeur.createComponentSnapshot(editeur.getLocalBounds(), true, 1.0f);
}

} // namespace sorvelin
