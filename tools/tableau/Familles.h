#pragma once

#include "quendal/mixauto/Famille.h"

#include <juce_core/juce_core.h>

#include <array>

namespace sorvelin::tableau
{

// How the dashboard and the controller name each family in French: the
// card's label, and the end of "appliquer …" for all the instances of the
// family, in words that agree with it. UTF-8.
struct Formulation
{
    quendal::mixauto::Famille famille;
    const char* libelle; // "Grosse caisse"
    const char* aToutes; // "à toutes les grosses caisses"
};

const std::array<Formulation, 13>& formulations();

// The wording of the family whose enumerator name (quendal::mixauto::nomFamille)
// is `nom`; the unknown family's for any other text.
const Formulation& formulation(const juce::String& nom);

} // namespace sorvelin::tableau
