/*
 * Checks how the first port is derived from text: lirePort reads it as atoi would and falls back
 * on 47860, while premierPort takes it from QUENDAL_PORT_ESSAI and keeps its answer when the
 * variable changes later.
 */
#include "quendal/reseau/Membre.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using quendal::reseau::lirePort;

TEST(PremierPort, LitLaVariableCommeAtoiEtRetombeSur47860)
{
    const struct
    {
        // 1024 falls back and 1025 is kept, so the limit lies between them.
        const char* texte;
        int port;
    } cas[] = {
        {"50000", 50000}, {"80", 47860},  {"mot", 47860},    {nullptr, 47860},     {"", 47860},
        {"1024", 47860},  {"1025", 1025}, {"-50000", 47860}, {" 50000abc", 50000},
    };
    for (const auto& c : cas)
        EXPECT_EQ(lirePort(c.texte), c.port) << (c.texte != nullptr ? c.texte : "(absente)");
}

TEST(PremierPort, VientDeLEnvironnementUneFoisParProcessus)
{
    const int port = quendal::reseau::premierPort();
    const char* avant = std::getenv("QUENDAL_PORT_ESSAI");
    // Copied, since setenv may invalidate the pointer getenv returned.
    const std::string copie = avant != nullptr ? avant : "";
    EXPECT_EQ(port, lirePort(std::getenv("QUENDAL_PORT_ESSAI")));
    ::setenv("QUENDAL_PORT_ESSAI", "50000", 1);
    EXPECT_EQ(quendal::reseau::premierPort(), port);
    if (avant != nullptr)
        ::setenv("QUENDAL_PORT_ESSAI", copie.c_str(), 1);
    else
        ::unsetenv("QUENDAL_PORT_ESSAI");
}
