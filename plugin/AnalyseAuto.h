#pragma once

#include "autovox/Regler.h"
#include "quendal/autoreglage/Auto.h"

#include <atomic>
#include <functional>

// What joins the Auto controller to the analysis: the one path from a
// capture to parameter changes, taken by the plug-in and by the offline
// renderer alike.
namespace sorvelin
{

// The setting Auto chose as the plain values the controller applies, in
// order: "mode", "resonances", "profondeur", "bas", "haut", and "retrait"
// switched off ("equilibre" and "brillance" are never touched). A run that
// chose nothing gives no value and its reason.
quendal::autoreglage::Resultat enParametres(const autovox::Decision& decision);

// Told of each run's whole account, on the controller's worker.
using TemoinAuto = std::function<void(const autovox::Decision&)>;

// The analysis the controller runs on its worker: it reads the two knobs Auto
// leaves alone and the track name when it starts, runs the analysis on the
// capture and returns its parameter changes.
quendal::autoreglage::Auto::Calcul analyseAuto(const std::atomic<float>& equilibre, const std::atomic<float>& brillance,
                                               std::function<juce::String()> nomPiste, TemoinAuto temoin = {});

} // namespace sorvelin
