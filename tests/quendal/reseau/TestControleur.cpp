/*
 * Tests the controller side of the link: choosing a free port, finding a connected instance from
 * the start of its identifier, and staying idle when a connection can't be accepted. The first
 * test uses two real processors that connect by themselves, so it polls until both are known. The
 * second, built on Linux only, uses up the process's file descriptors and measures the processor
 * time of the listening thread. It has to restore the descriptor limit before it can check
 * anything.
 */
#include "quendal/reseau/Membre.h"

#include "aides/Processeur.h"
#include "aides/Reseau.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

// The controller's own bookkeeping: instances by identifier, short forms.

TEST(Controleur, RetrouveLesInstancesParLeDebutDeLeurIdentifiant)
{
    aides::Temoin temoin;
    ASSERT_TRUE(temoin.controleur.ecouterPremierLibre(quendal::reseau::premierPort(), quendal::reseau::nombrePorts) ==
                quendal::reseau::premierPort());
    // The first port is now taken, so the second controller must settle on the next one.
    aides::Temoin second;
    EXPECT_EQ(second.controleur.ecouterPremierLibre(quendal::reseau::premierPort(), quendal::reseau::nombrePorts),
              quendal::reseau::premierPort() + 1);
    // Leaves a single controller listening, so both processors below have to join the first.
    second.controleur.arreter();

    auto a = std::make_unique<SorvelinProcessor>();
    auto b = std::make_unique<SorvelinProcessor>();
    ASSERT_TRUE(aides::attendre([&] { return temoin.controleur.instances().size() == 2; }, 3000));

    const auto& ida = a->lien().identite().id;
    EXPECT_EQ(temoin.controleur.trouver(ida), ida);
    // Finds the shortest start of a's identifier that b's doesn't share. With "3fa..." and
    // "3f0..." the length goes from 1 to 3. The loop ends only because the two identifiers differ.
    int court = 1;
    while (b->lien().identite().id.startsWith(ida.substring(0, court)))
        ++court;
    EXPECT_EQ(temoin.controleur.trouver(ida.substring(0, court)), ida);
    // An empty start would match every instance, so it must find none.
    EXPECT_EQ(temoin.controleur.trouver(""), "");
    // Identifiers hold only hexadecimal digits, so "zz" can't begin one.
    EXPECT_EQ(temoin.controleur.trouver("zz"), "");

    b.reset();
    EXPECT_TRUE(aides::attendre([&] { return temoin.controleur.instances() == juce::StringArray{ida}; }, 1500));
    EXPECT_FALSE(temoin.controleur.envoyer("absent", quendal::reseau::objet({{"type", "bienvenue"}})));
}

#if JUCE_LINUX // reads the threads of the process from /proc
namespace
{
// Each directory under /proc/self/task is named after a thread's number.
juce::StringArray fils()
{
    juce::StringArray ids;
    for (const auto& tache : juce::File("/proc/self/task").findChildFiles(juce::File::findDirectories, false))
        ids.add(tache.getFileName());
    return ids;
}

// The statistics file, opened, of the one thread in `apres` not in `avant`.
int statistiquesDuNouveauFil(const juce::StringArray& avant, const juce::StringArray& apres)
{
    juce::StringArray nouveaux;
    for (const auto& id : apres)
        if (!avant.contains(id))
            nouveaux.add(id);
    // With no new thread, or several, the listener can't be singled out, so the caller gets -1.
    if (nouveaux.size() != 1)
        return -1;
    return ::open(("/proc/self/task/" + nouveaux[0] + "/stat").toRawUTF8(), O_RDONLY);
}

// Processor time used so far by that thread, in milliseconds; read without
// opening anything.
double tempsProcesseur(int statistiques)
{
    // Zero-filled, and read with one byte to spare, so the text always ends in a null.
    char texte[1024] = {};
    // Reading from offset 0 each time gives fresh figures through the same descriptor.
    if (::pread(statistiques, texte, sizeof(texte) - 1, 0) <= 0)
        return -1.0;
    // Fields after the name in parentheses: utime and stime are the 12th and 13th.
    const auto champs =
        juce::StringArray::fromTokens(juce::String(texte).fromLastOccurrenceOf(")", false, false), " ", "");
    // The text after the parenthesis starts with a space, so token 0 is empty and the 12th field
    // is token 12. At 100 ticks a second, 3 + 2 ticks make 50 ms.
    return (champs[12].getDoubleValue() + champs[13].getDoubleValue()) * 1000.0 / (double) ::sysconf(_SC_CLK_TCK);
}
} // namespace

TEST(Controleur, UnAccueilImpossibleNeFaitPasTournerLeFilAVide)
{
    aides::Temoin temoin;
    // Taken just before listening starts, so that the listener is the one thread added.
    const auto avant = fils();
    const int port =
        temoin.controleur.ecouterPremierLibre(quendal::reseau::premierPort(), quendal::reseau::nombrePorts);
    ASSERT_NE(port, 0);
    // The listening thread.
    const int statistiques = statistiquesDuNouveauFil(avant, fils());
    ASSERT_GE(statistiques, 0);
    // Created while descriptors are still available; connecting it later needs no new one.
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(client, 0);

    // With no descriptor left for the process, the listener's next accept
    // fails while the connection stays pending in its queue.
    rlimit limite{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limite), 0);
    // The limit bounds descriptor numbers, not how many are open. Setting it just above the
    // highest one leaves only the gaps below, which the dup loop then fills.
    int plusHaut = 0;
    for (const auto& f : juce::File("/proc/self/fd").findChildFiles(juce::File::findFilesAndDirectories, false))
        plusHaut = juce::jmax(plusHaut, f.getFileName().getIntValue());
    rlimit serre = limite;
    serre.rlim_cur = (rlim_t) plusHaut + 1;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &serre), 0);
    std::vector<int> bouchons;
    for (int d = ::dup(client); d >= 0; d = ::dup(client))
        bouchons.push_back(d);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t) port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The kernel completes the connection from the listening queue, so this succeeds even though
    // accept can't.
    const bool relie = ::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    const double debut = tempsProcesseur(statistiques);
    juce::Thread::sleep(500);
    const double fin = tempsProcesseur(statistiques);
    const int pendant = temoin.connexions();
    for (const int d : bouchons)
        ::close(d);
    ::setrlimit(RLIMIT_NOFILE, &limite);

    // The checks wait until the descriptors and the limit are restored, since an early return
    // would leave the rest of the process without any.
    ASSERT_TRUE(relie);
    EXPECT_EQ(pendant, 0);
    ASSERT_GE(debut, 0.0);
    // A loop retrying accept without a pause would use most of the 500 ms.
    EXPECT_LT(fin - debut, 100.0);
    // The queued connection must be picked up once descriptors are free again.
    EXPECT_TRUE(aides::attendre([&] { return temoin.connexions() == 1; }, 1000));
    ::close(statistiques);
    ::close(client);
}
#endif
