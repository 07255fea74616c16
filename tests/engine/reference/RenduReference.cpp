// Compiled with the engine's namespace renamed: `sorvelin` here is the
// reference engine's.
#include "engine/reference/RenduReference.h"

#include "engine/Moteur.h"

#include <algorithm>

namespace moteurReference
{

// Runs the channels through an engine local to the call, prepared once and then handed successive
// blocks of the caller's own sample arrays under unchanged settings.
void traiter(std::vector<std::vector<float>>& canaux, double frequence, int bloc, const Reglages& r)
{
    sorvelin::Reglages reglages;
    reglages.resonances = r.resonances;
    reglages.equilibre = r.equilibre;
    reglages.brillance = r.brillance;
    reglages.retrait = r.retrait;
    reglages.actif = r.actif;
    reglages.instrument = r.instrument;
    reglages.profondeur = r.profondeur;
    reglages.bas = r.bas;
    reglages.haut = r.haut;

    sorvelin::Moteur moteur;
    const int nb = (int) canaux.size();
    moteur.preparer(frequence, nb);
    // The first channel sets the length for all, so the others must be at least as long.
    const int longueur = canaux.empty() ? 0 : (int) canaux[0].size();
    std::vector<float*> pointeurs((size_t) nb);
    // `bloc` must be positive: at zero `debut` would never advance.
    for (int debut = 0; debut < longueur; debut += bloc)
    {
        for (int c = 0; c < nb; ++c)
            pointeurs[(size_t) c] = canaux[(size_t) c].data() + debut;
        // The last block may be shorter: 1000 samples in blocks of 300 give 300, 300, 300, 100.
        moteur.traiter(pointeurs.data(), nb, std::min(bloc, longueur - debut), reglages);
    }
}

} // namespace moteurReference
