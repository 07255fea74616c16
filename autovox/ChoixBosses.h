#pragma once

#include "autovox/Bosse.h"
#include "autovox/Ecoute.h"

#include <vector>

namespace sorvelin::autovox
{

// The resonances the correction is meant to remove: up to six humps of the
// capture's mean spectrum inside the zone, at least 3 dB high, each the
// highest within ±1/6 octave, a third of an octave apart at least, off the
// voice's harmonics and its pitch range, and not buried 40 dB under the
// loudest band. Highest first.
std::vector<Bosse> choisirBosses(const Ecoute& ecoute, double bas, double haut, bool instrument, double frequence);

// The candidates, highest first, kept while each lies at least a third of an
// octave from every hump already kept, up to six.
std::vector<Bosse> selectionnerBosses(std::vector<Bosse> candidates);

} // namespace sorvelin::autovox
