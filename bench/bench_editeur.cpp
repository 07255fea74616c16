// Cost of drawing the plug-in window's controls: one paint of the six kinds.
// Also counts the heap allocations a paint makes, once its fonts and paths
// are kept: the software renderer's own.

#include "TempsCpu.h"
#include "plugin/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "plugin/editeur/Bouton.h"
#include "plugin/editeur/BoutonAuto.h"
#include "plugin/editeur/ChoixAB.h"
#include "plugin/editeur/LigneAuto.h"
#include "plugin/editeur/Onglets.h"
#include "plugin/editeur/Pilule.h"
#include "quendal/Texte.h"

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
constexpr int repetitions = 3; // best of, to keep other processes' noise out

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

void controles(SorvelinProcessor& p)
{
    SorvelinEditor::Bouton bouton(p.parametres, sorvelin::id(sorvelin::Parametre::resonances),
                                  quendal::fr("Résonances"), quendal::fr("ce qui siffle, boîte ou pique"));
    SorvelinEditor::Onglets onglets(*p.parametres.getParameter(sorvelin::id(sorvelin::Parametre::mode)), nullptr);
    SorvelinEditor::ChoixAB choix;
    SorvelinEditor::Pilule pilule("copier vers B");
    SorvelinEditor::BoutonAuto boutonAuto;
    SorvelinEditor::LigneAuto ligne;
    ligne.texte = quendal::fr("Auto : il écoute ta piste 6 secondes et règle le correcteur pour elle (un 2e clic "
                              "annule).");
    ligne.etat = 1;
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

} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto p = std::make_unique<SorvelinProcessor>();
    std::printf("Peinture des contrôles (temps processeur, meilleur de %d)\n", repetitions);
    controles(*p);
    return 0;
}
