#pragma once

namespace sorvelin::autovox
{

// The current plain values of the two knobs that the analysis leaves alone:
// every trial run uses them as they are, and the result never sets them.
struct Actuels
{
    float equilibre = 60.0f; // percent
    float brillance = 0.0f;  // percent
};

} // namespace sorvelin::autovox
