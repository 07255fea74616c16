#include "quendal/reseau/Membre.h"

#include "aides/Processeur.h"
#include "aides/Reseau.h"

#include <gtest/gtest.h>

// The controller's own bookkeeping: instances by identifier, short forms.

TEST(Controleur, RetrouveLesInstancesParLeDebutDeLeurIdentifiant)
{
    aides::Temoin temoin;
    ASSERT_TRUE(temoin.controleur.ecouterPremierLibre(quendal::reseau::premierPort(), quendal::reseau::nombrePorts) ==
                quendal::reseau::premierPort());
    aides::Temoin second;
    EXPECT_EQ(second.controleur.ecouterPremierLibre(quendal::reseau::premierPort(), quendal::reseau::nombrePorts),
              quendal::reseau::premierPort() + 1);
    second.controleur.arreter();

    auto a = std::make_unique<SorvelinProcessor>();
    auto b = std::make_unique<SorvelinProcessor>();
    ASSERT_TRUE(aides::attendre([&] { return temoin.controleur.instances().size() == 2; }, 3000));

    const auto& ida = a->membre.id;
    EXPECT_EQ(temoin.controleur.trouver(ida), ida);
    int court = 1;
    while (b->membre.id.startsWith(ida.substring(0, court)))
        ++court;
    EXPECT_EQ(temoin.controleur.trouver(ida.substring(0, court)), ida);
    EXPECT_EQ(temoin.controleur.trouver(""), "");
    EXPECT_EQ(temoin.controleur.trouver("zz"), "");

    b.reset();
    EXPECT_TRUE(aides::attendre([&] { return temoin.controleur.instances() == juce::StringArray{ida}; }, 1500));
    EXPECT_FALSE(temoin.controleur.envoyer("absent", quendal::reseau::objet({{"type", "bienvenue"}})));
}
