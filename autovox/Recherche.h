#pragma once

#include "autovox/Bosse.h"
#include "autovox/Mesure.h"

#include <functional>
#include <vector>

namespace sorvelin::autovox
{

// The trial function T(x), and a way to have the run of T(x) start ahead
// (it may decline; the result is the same either way).
using Essai = std::function<Mesure(double)>;
using Anticipation = std::function<bool(double)>;

// dB to remove from the humps: half their weighted mean height, at most
// 2.5 dB; 0 without humps.
double cibleRetrait(const std::vector<Bosse>& bosses);

// The strength x (-1 … 2) whose trial removes `cible` from the humps: an end
// of the scale when the target lies beyond it, otherwise eight bisections
// along the curve, rising or falling. Only for a list of humps that is not
// empty.
double chercherForce(const Essai& T, double cible, const Anticipation& anticiper = {});

// Backs the strength off by quarter steps while its trial digs a dip deeper
// than 4.5 dB elsewhere.
double securiserForce(const Essai& T, double x);

// Every strength from -1 to 2 by quarter steps, for a full account.
void parcourirForces(const Essai& T, const Anticipation& anticiper = {});

// The humps that the strongest trial lowered by 1 dB or more, in their
// order, given their heights after it.
std::vector<Bosse> bossesMobiles(const std::vector<Bosse>& bosses, const std::vector<double>& hauteursApres);

} // namespace sorvelin::autovox
