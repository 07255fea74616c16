#pragma once

#include "autovox/Bosse.h"
#include "autovox/Spectre.h"

#include <vector>

namespace sorvelin::autovox
{

// Deepest dip, dB (<= 0), that a correction digs in a third-octave band
// relative to its overall change, away from the humps it targets: over the
// bands from max(bas, 100 Hz) to min(0.4 × rate, 12 kHz, haut) that lie
// within 30 dB of the loudest one. A correction that lowers the track evenly
// scores 0. Bands within 0.177 octave of a hump are not judged.
double creux(const Spectre& avant, const Spectre& apres, const std::vector<Bosse>& bosses, double bas, double haut,
             double frequence);

} // namespace sorvelin::autovox
