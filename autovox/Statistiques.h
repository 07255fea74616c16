#pragma once

#include <algorithm>
#include <vector>

namespace sorvelin::autovox
{

// The element of index m·num/den (integer division) of the m values in
// ascending order; `siVide` when there are none. With 1/2 it is the median
// (the upper of the two middle values when m is even).
inline double rang(std::vector<double> valeurs, long num, long den, double siVide)
{
    if (valeurs.empty())
        return siVide;
    const auto i = (size_t) ((long) valeurs.size() * num / den);
    std::nth_element(valeurs.begin(), valeurs.begin() + (long) i, valeurs.end());
    return valeurs[i];
}

inline double mediane(std::vector<double> valeurs, double siVide)
{
    return rang(std::move(valeurs), 1, 2, siVide);
}

} // namespace sorvelin::autovox
