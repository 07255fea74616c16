#pragma once

#include <vector>

// The engine as it was built on its former transform (our own radix-4 FFT):
// the same engine sources, compiled a second time under another namespace
// name with that transform (cmake/Tests.cmake), so that one test program can
// run both engines on the same input and compare their renders.
namespace moteurReference
{

// The engine's settings, field for field.
struct Reglages
{
    float resonances = 60.0f;
    float equilibre = 50.0f;
    float brillance = 0.0f;
    bool retrait = false;
    bool actif = true;
    bool instrument = false;
    float profondeur = 100.0f;
    float bas = 20.0f;
    float haut = 20000.0f;
};

// Runs one or two channels through a fresh engine prepared at `frequence`,
// in place, in blocks of `bloc` samples.
void traiter(std::vector<std::vector<float>>& canaux, double frequence, int bloc, const Reglages& reglages);

} // namespace moteurReference
