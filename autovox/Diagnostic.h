#pragma once

#include "autovox/Classement.h"
#include "autovox/Conclusion.h"
#include "autovox/Ecoute.h"
#include "autovox/Zone.h"

namespace sorvelin::autovox
{

// The analysis's own account of one run, stage by stage: what it heard,
// what kind of source it decided it was, the zone it chose, and the search
// of the setting with every trial.
struct Diagnostic
{
    Ecoute ecoute;
    Classement classement;
    Zone zone;
    Conclusion conclusion;
    bool courbeComplete = false; // every strength from -1 to 2 was tried
};

} // namespace sorvelin::autovox
