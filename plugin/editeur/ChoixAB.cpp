/*
 * Passes the chosen half to the callback and leaves emplacement alone: the selection moves only
 * when montrer is called.
 */
#include "plugin/editeur/ChoixAB.h"

SorvelinEditor::ChoixAB::ChoixAB(std::function<void(int)> rappel)
    : sorvelin::DeuxMoities("A", "B", 13.0f), surChoix(std::move(rappel))
{
}

void SorvelinEditor::ChoixAB::montrer(int e)
{
    emplacement = e;
    repaint();
}

SorvelinEditor::ChoixAB::~ChoixAB() = default;

void SorvelinEditor::ChoixAB::choisir(int moitie)
{
    if (surChoix)
        surChoix(moitie);
}
