// Cost of drawing the plug-in window: one paint of the six kinds of
// controls, one full paint of the window, and one refresh tick (the timer's
// update and the repaint of the display it asks for), at the default and the
// largest size. Also counts the heap allocations a paint makes, once its
// fonts and paths are kept, most of them the software renderer's own.

#include "TempsCpu.h"
#include "plugin/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "plugin/editeur/Bouton.h"
#include "plugin/editeur/BoutonAuto.h"
#include "plugin/editeur/ChoixAB.h"
#include "plugin/editeur/Disposition.h"
#include "plugin/editeur/LigneAuto.h"
#include "plugin/editeur/Onglets.h"
#include "plugin/editeur/Pilule.h"
#include "quendal/Texte.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>

namespace
{
thread_local bool compter = false;
thread_local std::size_t allocations = 0;
} // namespace

void* operator new(std::size_t taille)
{
    if (compter)
        ++allocations;
    if (void* p = std::malloc(taille == 0 ? 1 : taille))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t taille)
{
    return operator new(taille);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace
{
constexpr int repetitions = 7; // best of, to keep other processes' noise out

// Milliseconds of processor time per call, best of `repetitions` runs of n.
double mesurer(int n, const std::function<void()>& f)
{
    double meilleur = 1e30;
    for (int r = 0; r < repetitions; ++r)
    {
        const double debut = secondesCpu();
        for (int i = 0; i < n; ++i)
            f();
        meilleur = std::min(meilleur, (secondesCpu() - debut) * 1000.0 / n);
    }
    return meilleur;
}

std::size_t allocationsDe(const std::function<void()>& f)
{
    allocations = 0;
    compter = true;
    f();
    compter = false;
    return allocations;
}

// A processor that has heard three seconds of a sung-like signal, so the
// display has a spectrum and a correction curve to draw.
std::unique_ptr<SorvelinProcessor> processeurAvecCourbes()
{
    auto p = std::make_unique<SorvelinProcessor>();
    p->setRateAndBufferSizeDetails(48000.0, 512);
    p->prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> bloc(2, 512);
    juce::MidiBuffer midi;
    double phase = 0.0;
    juce::Random aleatoire(7);
    for (int b = 0; b < 3 * 48000 / 512; ++b)
    {
        for (int i = 0; i < 512; ++i)
        {
            phase += 200.0 / 48000.0;
            phase -= std::floor(phase);
            const float x = 0.2f * (float) (2.0 * phase - 1.0) + 0.01f * (aleatoire.nextFloat() - 0.5f);
            bloc.setSample(0, i, x);
            bloc.setSample(1, i, x);
        }
        p->processBlock(bloc, midi);
    }
    return p;
}

void controles(SorvelinProcessor& p)
{
    SorvelinEditor::Bouton bouton(p.parametres, sorvelin::id(sorvelin::Parametre::resonances),
                                  quendal::fr("Résonances"), quendal::fr("ce qui siffle, boîte ou pique"));
    SorvelinEditor::Onglets onglets(*p.parametres.getParameter(sorvelin::id(sorvelin::Parametre::mode)), nullptr);
    SorvelinEditor::ChoixAB choix({});
    SorvelinEditor::Pilule pilule("copier vers B", {});
    SorvelinEditor::BoutonAuto boutonAuto({});
    SorvelinEditor::LigneAuto ligne;
    ligne.montrer(quendal::fr("Auto : il écoute ta piste 6 secondes et règle le correcteur pour elle (un 2e clic "
                              "annule)."),
                  1);
    bouton.setSize(167, 146);
    onglets.setSize(196, 30);
    choix.setSize(64, 26);
    pilule.setSize(116, 26);
    boutonAuto.setSize(140, 30);
    ligne.setSize(668, 18);

    juce::Image image(juce::Image::ARGB, 700, 200, true);
    juce::Component* tous[] = {&bouton, &onglets, &choix, &pilule, &boutonAuto, &ligne};
    auto peindre = [&]
    {
        juce::Graphics g(image);
        for (auto* c : tous)
            c->paintEntireComponent(g, false);
    };
    const auto premiere = allocationsDe(peindre);
    const auto suivante = allocationsDe(peindre);
    std::printf("six contrôles : %.3f ms par peinture ; allocations : %zu à la première, %zu ensuite\n",
                mesurer(200, peindre), premiere, suivante);

    auto seul = [&](juce::Component& c)
    {
        juce::Graphics g(image);
        c.paint(g);
    };
    seul(bouton);
    std::printf("  molette seule : %zu allocations par peinture (remplissages du moteur de rendu)\n",
                allocationsDe([&] { seul(bouton); }));
    seul(onglets);
    std::printf("  onglets seuls : %zu allocations par peinture\n", allocationsDe([&] { seul(onglets); }));
}

void fenetre(SorvelinProcessor& p, int largeur, int hauteur)
{
    SorvelinEditor editeur(p);
    editeur.setSize(largeur, hauteur);
    editeur.timerCallback();
    juce::Image image(juce::Image::ARGB, largeur, hauteur, true);

    auto tout = [&]
    {
        juce::Graphics g(image);
        editeur.paintEntireComponent(g, false);
    };
    tout(); // the background's composition is made once per size

    // What the timer does, then the repaint of what it invalidated: the
    // display, as the windowing system would ask for it.
    const auto affichage = sorvelin::disposer(largeur, hauteur).affichage;
    auto tic = [&]
    {
        editeur.timerCallback();
        juce::Graphics g(image);
        g.reduceClipRegion(affichage);
        editeur.paintEntireComponent(g, false);
    };
    const double msTout = mesurer(30, tout), msTic = mesurer(100, tic);
    const double msCopie = mesurer(1000, [&] { editeur.rafraichir(); });
    std::printf("%d x %d : peinture complète %.3f ms ; tic de rafraîchissement %.3f ms (copie des courbes %.4f ms)\n",
                largeur, hauteur, msTout, msTic, msCopie);
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto p = processeurAvecCourbes();
    std::printf("Peinture de la fenêtre (temps processeur, meilleur de %d)\n", repetitions);
    controles(*p);
    fenetre(*p, 700, 480);
    fenetre(*p, 1300, 900);
    std::printf("Objectif : un tic sous 2 ms à 700 x 480.\n");
    return 0;
}
