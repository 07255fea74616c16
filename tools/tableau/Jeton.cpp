/*
 * Makes a run's secret by hex-encoding 16 random bytes, and compares two such secrets.
 */
#include "tools/tableau/Jeton.h"

#include <sys/random.h>

namespace sorvelin::tableau
{

juce::String nouveauJeton()
{
    unsigned char octets[16];
    size_t lus = 0;
    while (lus < sizeof octets)
    {
        // getrandom may give fewer bytes than asked for; the next call then continues at lus.
        const auto n = getrandom(octets + lus, sizeof octets - lus, 0);
        if (n <= 0)
            return {};
        lus += (size_t) n;
    }
    return juce::String::toHexString(octets, (int) sizeof octets, 0).toLowerCase();
}

bool memeJeton(const juce::String& a, const juce::String& b)
{
    const auto x = a.toStdString(), y = b.toStdString();
    // An empty string matches nothing, not even another empty one.
    if (x.size() != y.size() || x.empty())
        return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < x.size(); ++i)
        difference |= (unsigned char) (x[i] ^ y[i]);
    return difference == 0;
}

} // namespace sorvelin::tableau
