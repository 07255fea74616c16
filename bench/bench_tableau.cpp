// The controller's dashboard under a session's load: 64 fake instances, each
// sending a parameter change every 250 ms over the link, and a client of the
// interface asking what changed every 200 ms, as the page does. Measures the
// latency from a change at an instance to its appearance at the client
// (goal: 99th percentile under 300 ms) and the controller's CPU use (goal:
// under 5 % of a core), over `secondes` seconds. Then, with the same load,
// 200 connections held open to the dashboard (half silent, half sending a
// request a byte at a time, each opened again when the server cuts it): the
// time a real request takes to be answered (goal: 99th percentile under
// 300 ms).

#include "aides/Http.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

#ifdef SORVELIN_CONTROLEUR
namespace
{
// With periodeMs, this sets the load: 64 instances over 250 ms makes a message about every 3.9 ms.
constexpr int instances = 64;
constexpr double secondes = 20.0;
constexpr int periodeMs = 250;
constexpr juce::uint32 magie = 0x5155454E;

// The sender stamps its changes with this clock and the client subtracts the stamp from its own
// reading of it; both run in this process, so the difference is a latency in milliseconds.
double maintenantMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

// Sends one message as a header of two 4-byte integers, the mark and the length, then the JSON
// text. True only if the socket took the whole frame.
bool trame(juce::StreamingSocket& s, const juce::var& message)
{
    // Converted to bytes before it is measured: the length sent counts UTF-8 bytes, not
    // characters.
    const auto texte = juce::JSON::toString(message, true).toStdString();
    juce::MemoryOutputStream o;
    o.writeInt((int) magie);
    o.writeInt((int) texte.size());
    o.write(texte.data(), texte.size());
    // Header and text leave in one write, so a text of 100 bytes goes out as a single block of
    // 108.
    return s.write(o.getData(), (int) o.getDataSize()) == (int) o.getDataSize();
}

// The full parameter list for round n. Only "bas" differs from one round to the next, and its text
// carries the sending time, which the client reads back to compute the latency. Round 1234 gives
// it valeur 0.234 and brut 1234.
juce::var instantane(int n, double instant)
{
    juce::Array<juce::var> parametres;
    for (const char* id : {"resonances", "equilibre", "brillance", "retrait", "mode", "profondeur", "bas", "haut"})
    {
        auto* o = new juce::DynamicObject();
        o->setProperty("id", id);
        o->setProperty("nom", id);
        const bool marque = juce::String(id) == "bas";
        o->setProperty("valeur", marque ? (n % 1000) / 1000.0 : 0.5);
        o->setProperty("brut", marque ? (double) n : 50.0);
        // The leading "t" marks a text that holds a time; the client checks for it before parsing
        // the rest as milliseconds.
        o->setProperty("texte", marque ? "t" + juce::String(instant, 3) : juce::String("50"));
        o->setProperty("pas", 100);
        parametres.add(juce::var(o));
    }
    return parametres;
}

// The controller's CPU time so far, seconds, from /proc.
double tempsCpu(int pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string contenu((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The process name stands in parentheses and may itself hold spaces or parentheses, so the
    // split starts after the last closing one.
    const auto fin = contenu.rfind(')');
    // Also the way out for pid 0, whose file does not exist: both readings are then 0 and so is
    // the CPU figure.
    if (fin == std::string::npos)
        return 0.0;
    // Skipping the parenthesis and the space makes field 3 of the line token 0, so field 14 is
    // token 11.
    auto champs = juce::StringArray::fromTokens(juce::String(contenu.substr(fin + 2)), " ", "");
    // utime and stime are fields 14 and 15 of the whole line, 12 and 13 after the name.
    return (champs[11].getLargeIntValue() + champs[12].getLargeIntValue()) / (double) sysconf(_SC_CLK_TCK);
}

// Finds the controller by its command line, since the pid is needed to read its /proc entry.
// Returns the first process that matches both texts, or 0 if there is none.
int pidDe(const juce::String& marque)
{
    for (const auto& d : juce::File("/proc").findChildFiles(juce::File::findDirectories, false))
    {
        // A /proc file tells no size: read it to its end.
        std::ifstream f(d.getChildFile("cmdline").getFullPathName().toStdString());
        std::string brut((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // The kernel separates arguments with null bytes; as spaces, an option and its value can
        // be searched for as one text.
        std::replace(brut.begin(), brut.end(), '\0', ' ');
        const juce::String cmd(brut);
        if (cmd.contains("sorvelin-controleur") && cmd.contains(marque))
            return d.getFileName().getIntValue();
    }
    return 0;
}
} // namespace

int main()
{
    // The server cuts the slow connections: a write to one must fail, not
    // end the bench.
    std::signal(SIGPIPE, SIG_IGN);
    // A port drawn at random from 45000 to 49999 makes a clash with another run unlikely; the web
    // port derived from it also identifies the process in pidDe.
    const int portLien = 45000 + juce::Random::getSystemRandom().nextInt(5000);
    const int portWeb = portLien + 7;
    juce::ChildProcess controleur;
    if (!controleur.start(juce::StringArray{SORVELIN_CONTROLEUR, "--port", juce::String(portLien), "--tableau",
                                            "--port-web", juce::String(portWeb), "--duree",
                                            juce::String(secondes + 60.0)}))
        return 1;
    // Its first line carries the secret; the rest is drained and dropped.
    juce::String premiere;
    char c;
    // Read a byte at a time so as to stop exactly at the end of the line; a failed read, as when
    // the process has died, stops it too.
    while (controleur.readProcessOutput(&c, 1) == 1 && c != '\n')
        premiere += c;
    const auto jeton = premiere.fromFirstOccurrenceOf("#jeton=", false, false).trim();
    std::atomic<bool> fin{false};
    // An unread pipe would fill up and block the controller on its own output.
    std::thread vidange(
        [&]
        {
            char tampon[65536];
            while (!fin && controleur.readProcessOutput(tampon, sizeof tampon) > 0)
            {
            }
        });
    const int pid = pidDe("--port-web " + juce::String(portWeb));
    if (pid == 0)
        std::printf("bench_tableau : processus du controleur introuvable, CPU non mesure.\n");

    // Filled before the sending thread starts and used by that thread alone afterwards, so it
    // needs no lock.
    std::vector<std::unique_ptr<juce::StreamingSocket>> liens;
    for (int i = 0; i < instances; ++i)
    {
        auto s = std::make_unique<juce::StreamingSocket>();
        if (!s->connect("127.0.0.1", portLien, 1000))
            return 1;
        // Starting from 0x10000000 keeps the number at eight hex digits, so the identifiers are
        // distinct and of equal length: 10000000 for the first, 1000003f for the last.
        trame(*s, juce::JSON::parse("{\"type\": \"bonjour\", \"id\": \"" + juce::String::toHexString(0x10000000 + i) +
                                    "0000000000000000000000aa\", "
                                    "\"plugin\": \"Sorvelin\", \"role\": \"plugin\", \"version\": \"1.0.0\", "
                                    "\"piste\": \"Voix " +
                                    juce::String(i + 1) +
                                    "\", \"logiciel\": \"banc\", "
                                    "\"parametres\": []}"));
        liens.push_back(std::move(s));
    }
    std::thread envois(
        [&]
        {
            for (int n = 0; !fin; ++n)
            {
                // Taken anew each round: a late round shifts the following ones instead of making
                // them hurry to catch up.
                const double debut = maintenantMs();
                for (int i = 0; i < instances && !fin; ++i)
                {
                    // Spread over the period, as independent instances would be.
                    const double cible = debut + periodeMs * (double) i / instances;
                    while (maintenantMs() < cible)
                        std::this_thread::sleep_for(std::chrono::microseconds(200));
                    auto* o = new juce::DynamicObject();
                    o->setProperty("type", "parametres");
                    o->setProperty("parametres", instantane(n, maintenantMs()));
                    trame(*liens[(size_t) i], juce::var(o));
                }
            }
        });

    // Lets the instances announce themselves and send several rounds, so that start-up weighs on
    // neither the latencies nor the CPU time.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::vector<double> latences;
    // Last text of "bas" seen for each instance, by its id.
    std::map<juce::String, juce::String> vus;
    juce::int64 version = -1;
    const double cpuDebut = tempsCpu(pid);
    const double debut = maintenantMs();
    while (maintenantMs() - debut < secondes * 1000.0)
    {
        const auto r =
            aides::requete(portWeb, "GET", "/api/instances?depuis=" + juce::String(version), {"X-Jeton: " + jeton});
        // Taken before the JSON is parsed, so the client's own parsing is not counted as latency.
        const double recu = maintenantMs();
        const auto d = r.json();
        if (!d["inchange"])
        {
            version = (juce::int64) d["version"];
            const auto& l = d["instances"];
            for (int i = 0; i < l.size(); ++i)
            {
                const auto& p = l[i]["parametres"];
                for (int k = 0; k < p.size(); ++k)
                    if (p[k]["id"] == "bas")
                    {
                        const auto texte = p[k]["texte"].toString();
                        auto& avant = vus[l[i]["id"].toString()];
                        // An instance's first text only sets the baseline, as it may date from
                        // well before the first request. After that, a text stamped 1000 and
                        // received at 1150 counts for 150 ms. A change replaced by a newer one
                        // between two requests is not seen.
                        if (texte != avant && texte.startsWith("t") && avant.isNotEmpty())
                            latences.push_back(recu - texte.substring(1).getDoubleValue());
                        avant = texte;
                    }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // Read before the held connections open, so the CPU figure covers the dashboard load alone.
    const double cpu = tempsCpu(pid) - cpuDebut;
    const double duree = (maintenantMs() - debut) / 1000.0;

    // 200 connections held: the silent ones connect and wait, the slow ones
    // trickle a request's first line, a byte every 100 ms.
    std::atomic<bool> finOisifs{false};
    // One slot per thread, written by it alone and summed by the main thread.
    std::atomic<int> tenuesParGroupe[4] = {};
    std::vector<std::thread> oisifs;
    for (int g = 0; g < 4; ++g)
        oisifs.emplace_back(
            [&, g]
            {
                // Groups 0 and 1 stay silent, 2 and 3 send slowly: 100 connections of each kind.
                const bool lents = g >= 2;
                std::vector<std::unique_ptr<juce::StreamingSocket>> s(50);
                std::vector<size_t> envoye(s.size(), 0);
                // The long header keeps the request unfinished: at a byte per 100 ms it would take
                // over 400 s to send, far longer than this phase.
                const std::string debutRequete = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(portWeb) +
                                                 "\r\nX-Lent: " + std::string(4000, 'a');
                while (!finOisifs)
                {
                    int ouvertes = 0;
                    for (size_t k = 0; k < s.size(); ++k)
                    {
                        // Cut by the server (or never opened): open again.
                        if (s[k] != nullptr && s[k]->waitUntilReady(true, 0) == 1)
                        {
                            char octet;
                            // Readable without a byte to give means closed. If there is a byte, it
                            // is dropped and the connection kept.
                            if (s[k]->read(&octet, 1, false) <= 0)
                                s[k].reset();
                        }
                        if (s[k] == nullptr)
                        {
                            s[k] = std::make_unique<juce::StreamingSocket>();
                            envoye[k] = 0;
                            if (!s[k]->connect("127.0.0.1", portWeb, 1000))
                            {
                                // Left null, so that it is not counted as open and the next pass
                                // tries again.
                                s[k].reset();
                                continue;
                            }
                        }
                        if (lents && envoye[k] < debutRequete.size())
                            if (s[k]->write(debutRequete.data() + envoye[k], 1) == 1)
                                ++envoye[k];
                        ++ouvertes;
                    }
                    // Published only after a full pass, so the main thread never sums a partial
                    // count.
                    tenuesParGroupe[g] = ouvertes;
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            });
    // Time for the groups to open their connections; the minimum below would otherwise record the
    // ramp-up.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::vector<double> reponses;
    // 1000 is above the 200 possible, so the first reading replaces it.
    int echecs = 0, tenuesVues = 1000;
    for (int n = 0; n < 150; ++n)
    {
        tenuesVues =
            std::min(tenuesVues, tenuesParGroupe[0] + tenuesParGroupe[1] + tenuesParGroupe[2] + tenuesParGroupe[3]);
        const double t0 = maintenantMs();
        const auto r = aides::requete(portWeb, "GET", "/api/instances", {"X-Jeton: " + jeton});
        // Only successful answers are timed; the others are counted apart and do not enter the
        // percentiles.
        if (r.statut == 200)
            reponses.push_back(maintenantMs() - t0);
        else
            ++echecs;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    finOisifs = true;
    for (auto& t : oisifs)
        t.join();

    // The order matters: the sender stops while the controller still runs, then the kill ends the
    // output on which the draining thread may be blocked, and only then can that thread be joined.
    fin = true;
    envois.join();
    controleur.kill();
    vidange.join();

    std::sort(latences.begin(), latences.end());
    // Needs sorted values and takes the rank below: with 1000 values, q = 0.99 gives index 989.
    // The empty case is handled first because size() - 1 would wrap around.
    auto centile = [&](double q) { return latences.empty() ? 0.0 : latences[(size_t) (q * (latences.size() - 1))]; };
    std::printf("Tableau : %d instances, un changement toutes les %d ms chacune, un client toutes les 200 ms, %.0f s\n",
                instances, periodeMs, duree);
    std::printf("  latence changement -> client : mediane %.0f ms, 99e centile %.0f ms, max %.0f ms sur %zu "
                "changements vus (but : 99e centile < 300 ms)\n",
                centile(0.5), centile(0.99), latences.empty() ? 0.0 : latences.back(), latences.size());
    // CPU seconds over elapsed seconds: 0.8 s used in 20 s reads as 4 %.
    std::printf("  CPU du controleur : %.1f %% d'un coeur (but : < 5 %%)\n", 100.0 * cpu / duree);
    std::sort(reponses.begin(), reponses.end());
    auto centileR = [&](double q) { return reponses.empty() ? 0.0 : reponses[(size_t) (q * (reponses.size() - 1))]; };
    std::printf("  avec 200 connexions oisives ou lentes tenues (au moins %d ouvertes) : requete servie en mediane "
                "%.0f ms, 99e centile %.0f ms, max %.0f ms ; %d sur %zu sans reponse (but : 99e centile < 300 ms)\n",
                tenuesVues, centileR(0.5), centileR(0.99), reponses.empty() ? 0.0 : reponses.back(), echecs,
                reponses.size() + (size_t) echecs);
    return 0;
}
#else
int main()
{
    std::printf("bench_tableau : les outils ne sont pas construits (SORVELIN_OUTILS).\n");
    return 0;
}
#endif
