/*
 * Searches for the correction strength by calling a trial function and reading the removal or the
 * dip it reports. A target is first derived from the hump heights, a bisection then finds the
 * strength that meets it, and a last pass lowers that strength if it digs too deep elsewhere. The
 * optional look-ahead callback only announces likely next probes, so its answer never changes the
 * outcome.
 */
#include "autovox/Recherche.h"

#include <algorithm>

namespace sorvelin::autovox
{

namespace
{
constexpr double forceMin = -1.0, forceMax = 2.0;
constexpr double cibleMax = 2.5; // dB
constexpr double partDeLaHauteur = 0.5;
constexpr double hauteurPoidsMax = 12.0, hauteurPoidsMin = 2.0;
constexpr int bissections = 8;
constexpr double creuxMax = -4.5; // dB
constexpr double recul = 0.25;
constexpr double pasParcours = 0.25;
constexpr double mobiliteMin = 1.0; // dB

bool anticiperSiPossible(const Anticipation& anticiper, double x)
{
    return anticiper && anticiper(x);
}
} // namespace

double cibleRetrait(const std::vector<Bosse>& bosses)
{
    double poids = 0.0, somme = 0.0;
    for (const auto& b : bosses)
    {
        // Heights of 3 and 5 dB weigh 1 and 3, so their mean is 4.5 dB and the target 2.25 dB.
        // Above 12 dB the weight stops growing, though the height itself still counts in full.
        const double w = std::min(hauteurPoidsMax, b.hauteur) - hauteurPoidsMin;
        poids += w;
        somme += w * b.hauteur;
    }
    return poids > 0.0 ? std::min(cibleMax, partDeLaHauteur * somme / poids) : 0.0;
}

double chercherForce(const Essai& T, double cible, const Anticipation& anticiper)
{
    const double vlo = T(forceMin).retrait;
    const double vhi = T(forceMax).retrait;
    // The direction is judged from the two ends alone; the bisection assumes the curve keeps to it
    // in between.
    const bool montante = vlo <= vhi;
    if (montante ? vlo >= cible : cible >= vlo)
        return forceMin;
    if (montante ? cible >= vhi : vhi >= cible)
        return forceMax;

    double lo = forceMin, hi = forceMax;
    for (int i = 0; i < bissections; ++i)
    {
        const double x = 0.5 * (lo + hi);
        // The next probe is one of two: the run of one of them may go ahead
        // on the other core while this one is measured.
        if (i + 1 < bissections && !anticiperSiPossible(anticiper, 0.5 * (lo + x)))
            anticiperSiPossible(anticiper, 0.5 * (x + hi));
        // On a rising curve, reaching the target means a weaker strength may do, so the upper end
        // moves down; on a falling curve the comparison is flipped.
        if ((T(x).retrait >= cible) != montante)
            lo = x;
        else
            hi = x;
    }
    // Eight halvings of a range 3 wide leave about 0.012, and the middle of that is returned
    // without being tried.
    return 0.5 * (lo + hi);
}

double securiserForce(const Essai& T, double x)
{
    // The lowest strength is accepted without a trial, which guarantees an end: from -0.9 the next
    // step is held at -1 and the loop stops.
    while (x > forceMin && T(x).creux < creuxMax)
        x = std::max(x - recul, forceMin);
    return x;
}

void parcourirForces(const Essai& T, const Anticipation& anticiper)
{
    for (int i = 0; forceMin + i * pasParcours <= forceMax; ++i)
    {
        // Announced before the current strength is run, so that the two runs may overlap.
        if (forceMin + (i + 1) * pasParcours <= forceMax)
            anticiperSiPossible(anticiper, forceMin + (i + 1) * pasParcours);
        T(forceMin + i * pasParcours);
    }
}

std::vector<Bosse> bossesMobiles(const std::vector<Bosse>& bosses, const std::vector<double>& hauteursApres)
{
    std::vector<Bosse> mobiles;
    // A hump with no height after the trial is left out, since the walk ends with the shorter
    // list.
    for (size_t i = 0; i < bosses.size() && i < hauteursApres.size(); ++i)
        if (bosses[i].hauteur - hauteursApres[i] >= mobiliteMin)
            mobiles.push_back(bosses[i]);
    return mobiles;
}

} // namespace sorvelin::autovox
