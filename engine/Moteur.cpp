#include "engine/Moteur.h"

#include "engine/Trame.h"

#include <algorithm>
#include <cmath>

namespace sorvelin
{

void Moteur::preparer(double nouvelleFrequence, int nouveauxCanaux)
{
    echantillonnage = nouvelleFrequence > 0.0 ? nouvelleFrequence : 48000.0;
    const int ordre = ordreTrame(echantillonnage);
    flux.preparer(ordre, nouveauxCanaux);
    analyse.preparer(echantillonnage, ordre, flux.canaux(), flux.fenetre());
    courbe.preparer(echantillonnage, ordre);
    // Every stage starts from zero but the display record, sized here so
    // that `traiter` never has to.
    publication.preparer(flux.cases());
    if (flux.canaux() == 2)
        voies.preparer(echantillonnage, ordre, flux.fenetre());
    mode = ModeStereo::liee;
    prochaineRejouee = 0;
}

void Moteur::traiter(float* const* blocs, int nbCanaux, int nbEchantillons, const Reglages& reglages)
{
    flux.traiter(blocs, nbCanaux, nbEchantillons, reglages.retrait, [&] { trame(reglages); });
}

// One hop's worth of work: transforms, analysis and curve, resynthesis,
// then the display record.
void Moteur::trame(const Reglages& reglages)
{
    // A mono track has one way.
    const ModeStereo voulu = flux.canaux() == 2 ? reglages.stereo : ModeStereo::liee;
    if (voulu != mode)
        changerDeMode(voulu);
    if (mode != ModeStereo::liee)
        trameEnDeux(reglages, mode);
    else
        trameAnalysee(reglages, nullptr, true);
}

void Moteur::trameEnDeux(const Reglages& reglages, ModeStereo enDeux)
{
    const SpectresTrame spectres = flux.transformer();
    voies.analyser(spectres, enDeux, reglages);
    flux.resynthetiser(nullptr, reglages.actif ? voies.corriger(spectres, enDeux) : nullptr);
    publication.publier(echantillonnage / flux.taille(), voies.niveauFin(enDeux), enDeux, voies.courbe(0).gainLisse(),
                        voies.courbe(0).coupeMaximale(), voies.courbe(1).gainLisse(), voies.courbe(1).coupeMaximale());
}

// A switch while the track plays must not start the new analyses cold: their
// averages span seconds, and a cold start would first drop the balance term
// and the level compensation, then bring them back over those seconds. So
// the analyses that take over start from the statistics of those that ran:
// from the linked one into both signals', from both signals' into the
// linked one (as one analysis of both would have measured them), and from
// one split into the other through the linked one, which is idle meanwhile.
// The balance term, a ratio of the long-term average to its own trend, and
// the level compensation then go on where they were; what changes at the
// switch is only what each new signal's own frame makes of its curve (its
// resonances above all), and the new curves enter the output as every new
// curve does, through the overlap-add: each output sample is the sum of four
// windowed frames, so a new curve fades in over one frame length (43 ms at
// 48 kHz) and the waveform has no step. Over the averages' seconds the new
// analyses then drift to their own statistics. Copies of a few per-bin
// arrays, nothing allocated.
void Moteur::changerDeMode(ModeStereo voulu)
{
    if (mode != ModeStereo::liee)
        voies.rendre(mode, analyse, courbe);
    if (voulu != ModeStereo::liee)
        voies.reprendre(analyse, courbe);
    mode = voulu;
}

void Moteur::resynthetiser(const Reglages& reglages, const float* const* sources)
{
    flux.resynthetiser(reglages.actif ? courbe.facteurs() : nullptr, sources);
}

void Moteur::publier()
{
    publication.publier(echantillonnage / flux.taille(), courbe.coupeMaximale(), analyse.niveauFin().data(),
                        courbe.gainLisse());
}

void Moteur::traiterHorsLigne(float* const* blocs, int nbCanaux, int nbEchantillons, const Reglages& reglages,
                              const OptionsHorsLigne& options)
{
    const bool resynthese = options.resynthese;
    if (options.rejouer != nullptr)
    {
        const auto& e = *options.rejouer;
        flux.traiter(blocs, nbCanaux, nbEchantillons, reglages.retrait, [&] { trameRejouee(reglages, e, resynthese); });
        return;
    }
    flux.traiter(blocs, nbCanaux, nbEchantillons, reglages.retrait,
                 [&] { trameAnalysee(reglages, options.enregistrer, resynthese); });
}

void Moteur::trameAnalysee(const Reglages& reglages, Enregistrement* e, bool resynthese)
{
    const SpectresTrame spectres = flux.transformer();
    const Termes& termes = analyse.analyser(spectres, reglages);
    if (e != nullptr)
        enregistrer(*e, termes, spectres, reglages, resynthese);
    courbe.calculer(termes, reglages);
    if (!resynthese)
        return;
    resynthetiser(reglages);
    publier();
}

void Moteur::enregistrer(Enregistrement& e, const Termes& termes, const SpectresTrame& s, const Reglages& reglages,
                         bool resynthese) const
{
    const int cases = flux.cases(), canaux = flux.canaux(), taille = flux.taille();
    if (e.trames == 0)
    {
        e.cases = cases;
        e.canaux = canaux;
        e.taille = taille;
        e.instrument = reglages.instrument;
    }
    const auto ajouter = [cases](Enregistrement::Lignes& v, const float* ligne)
    { v.insert(v.end(), ligne, ligne + cases); };
    ajouter(e.equilibre, termes.equilibre);
    ajouter(e.ecart, termes.ecart);
    ajouter(e.masque, termes.masque);
    ajouter(e.puissance, termes.puissance);
    if (e.instrument)
    {
        ajouter(e.persistance, termes.persistance);
        ajouter(e.masqueLisse, termes.masqueLisse);
    }
    // The spectra as transformed, before the curve multiplies them.
    e.indexSpectres.push_back(resynthese ? (int) (e.spectres.size() / (size_t) (canaux * (taille + 2))) : -1);
    if (resynthese)
        for (int c = 0; c < canaux; ++c)
            e.spectres.insert(e.spectres.end(), s.canal[c], s.canal[c] + taille + 2);
    ++e.trames;
}

void Moteur::trameRejouee(const Reglages& reglages, const Enregistrement& e, bool resynthese)
{
    const int cases = flux.cases(), canaux = flux.canaux(), taille = flux.taille();
    const int i = prochaineRejouee++;
    if (i >= e.trames || e.cases != cases || e.canaux != canaux || e.taille != taille)
        return; // nothing recorded for this frame: no output either

    const auto ligne = (size_t) i * (size_t) cases;
    Termes termes;
    termes.equilibre = e.equilibre.data() + ligne;
    termes.ecart = e.ecart.data() + ligne;
    termes.masque = e.masque.data() + ligne;
    termes.puissance = e.puissance.data() + ligne;
    if (e.instrument)
    {
        termes.persistance = e.persistance.data() + ligne;
        termes.masqueLisse = e.masqueLisse.data() + ligne;
    }
    courbe.calculer(termes, reglages);

    const int index = e.indexSpectres[(size_t) i];
    if (!resynthese || index < 0)
        return;
    // The recorded spectra, corrected straight into the working ones.
    const auto tailleSpectre = (size_t) (taille + 2);
    const float* sources[2] = {};
    for (int c = 0; c < canaux; ++c)
        sources[c] = e.spectres.data() + ((size_t) index * (size_t) canaux + (size_t) c) * tailleSpectre;
    resynthetiser(reglages, sources);
}

double Moteur::octetsEnregistrement(double analyses, double resynthetises, bool instrument) const
{
    // Rows of bins per frame analysed, spectra per frame resynthesised.
    const double analysees = analyses / flux.pas();
    const double lignes = instrument ? 6.0 : 4.0;
    const double resynthetisees = resynthetises / flux.pas();
    return sizeof(float) * (analysees * lignes * flux.cases() + resynthetisees * flux.canaux() * (flux.taille() + 2));
}

void Moteur::reserverEnregistrement(Enregistrement& e, double analyses, double resynthetises, bool instrument) const
{
    // One frame more than the hops, for a partial last block.
    const auto analysees = (size_t) std::ceil(analyses / flux.pas()) + 1;
    const auto resynthetisees = (size_t) std::ceil(resynthetises / flux.pas()) + 1;
    const auto ligne = analysees * (size_t) flux.cases();
    for (auto* v : {&e.equilibre, &e.ecart, &e.masque, &e.puissance})
        v->reserve(ligne);
    if (instrument)
        for (auto* v : {&e.persistance, &e.masqueLisse})
            v->reserve(ligne);
    e.indexSpectres.reserve(analysees);
    e.spectres.reserve(resynthetisees * (size_t) flux.canaux() * (size_t) (flux.taille() + 2));
}

} // namespace sorvelin
