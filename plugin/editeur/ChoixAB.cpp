#include "plugin/editeur/ChoixAB.h"

SorvelinEditor::ChoixAB::ChoixAB() : sorvelin::DeuxMoities("A", "B", 13.0f) {}

SorvelinEditor::ChoixAB::~ChoixAB() = default;

void SorvelinEditor::ChoixAB::choisir(int moitie)
{
    if (surChoix)
        surChoix(moitie);
}
