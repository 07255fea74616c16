#pragma once

// Headless Chromium driven through its DevTools protocol over a pair of
// pipes (--remote-debugging-pipe: JSON messages ended by a zero byte on
// descriptors 3 and 4), for tests that must use a page as a person does:
// press, drag and release the mouse, click, and read what the page shows.

#include <juce_core/juce_core.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace aides
{

class Navigateur
{
  public:
    static juce::String chemin()
    {
        for (const char* c : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
            if (juce::File(c).existsAsFile())
                return c;
        return {};
    }

    Navigateur(int largeur, int hauteur) : largeurPage(largeur), hauteurPage(hauteur)
    {
        int versLui[2] = {-1, -1}, deLui[2] = {-1, -1};
        if (chemin().isEmpty() || ::pipe2(versLui, O_CLOEXEC) != 0 || ::pipe2(deLui, O_CLOEXEC) != 0)
            return;
        // Above 4, so that the child's dup2 onto 3 and 4 always makes new
        // descriptors (without close-on-exec).
        for (int* fd : {&versLui[0], &versLui[1], &deLui[0], &deLui[1]})
            if (*fd < 5)
            {
                const int haut = ::fcntl(*fd, F_DUPFD_CLOEXEC, 5);
                ::close(*fd);
                *fd = haut;
            }
        profil.createDirectory();
        const std::string programme = chemin().toStdString(),
                          taille = "--window-size=" + std::to_string(largeur) + "," + std::to_string(hauteur),
                          dossier = "--user-data-dir=" + profil.getFullPathName().toStdString();
        const char* arguments[] = {
            programme.c_str(),         "--headless",   "--no-sandbox",  "--disable-gpu", "--hide-scrollbars",
            "--remote-debugging-pipe", taille.c_str(), dossier.c_str(), "about:blank",   nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, versLui[0], 3);
        posix_spawn_file_actions_adddup2(&actions, deLui[1], 4);
        // Its chatter on the error output goes nowhere.
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid, arguments[0], &actions, nullptr, const_cast<char**>(arguments), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(versLui[0]);
        ::close(deLui[1]);
        ecriture = versLui[1];
        lecture = deLui[0];
    }

    ~Navigateur()
    {
        if (pid > 0)
        {
            commande("Browser.close", {}, false);
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        for (int fd : {ecriture, lecture})
            if (fd >= 0)
                ::close(fd);
        profil.deleteRecursively();
    }

    // Opens `adresse` in the browser's page; false if the browser cannot.
    bool ouvrir(const juce::String& adresse)
    {
        const auto cibles = commande("Target.getTargets", {}, false)["targetInfos"];
        for (int i = 0; i < cibles.size(); ++i)
            if (cibles[i]["type"] == "page")
            {
                auto* p = new juce::DynamicObject();
                p->setProperty("targetId", cibles[i]["targetId"]);
                p->setProperty("flatten", true);
                session = commande("Target.attachToTarget", juce::var(p), false)["sessionId"].toString();
                break;
            }
        if (session.isEmpty())
            return false;
        // The window has a least width of its own (500 px): the page gets
        // exactly the width asked for.
        auto* taille = new juce::DynamicObject();
        taille->setProperty("width", largeurPage);
        taille->setProperty("height", hauteurPage);
        taille->setProperty("deviceScaleFactor", 1);
        taille->setProperty("mobile", false);
        commande("Emulation.setDeviceMetricsOverride", juce::var(taille));
        auto* p = new juce::DynamicObject();
        p->setProperty("url", adresse);
        return commande("Page.navigate", juce::var(p)).hasProperty("frameId");
    }

    // The value of a JavaScript expression in the page (JSON-like values).
    juce::var evaluer(const juce::String& expression)
    {
        auto* p = new juce::DynamicObject();
        p->setProperty("expression", expression);
        p->setProperty("returnByValue", true);
        p->setProperty("awaitPromise", true);
        return commande("Runtime.evaluate", juce::var(p))["result"]["value"];
    }

    // A mouse event of the left button: "mousePressed", "mouseMoved" (held),
    // "mouseReleased", at page coordinates.
    void souris(const char* type, double x, double y)
    {
        auto* p = new juce::DynamicObject();
        p->setProperty("type", type);
        p->setProperty("x", x);
        p->setProperty("y", y);
        p->setProperty("button", "left");
        p->setProperty("buttons", juce::String(type) == "mouseReleased" ? 0 : 1);
        p->setProperty("clickCount", 1);
        commande("Input.dispatchMouseEvent", juce::var(p));
    }

    // A picture of the page as it is, in PNG; false if none came.
    bool capturer(const juce::File& fichier)
    {
        juce::MemoryOutputStream png;
        const auto donnees = commande("Page.captureScreenshot", {})["data"].toString();
        if (donnees.isEmpty() || !juce::Base64::convertFromBase64(png, donnees))
            return false;
        return fichier.replaceWithData(png.getData(), png.getDataSize());
    }

  private:
    // Sends one command and reads until its answer (events in between are
    // dropped); its "result", or void when the browser does not answer.
    juce::var commande(const juce::String& methode, const juce::var& parametres, bool dansLaPage = true)
    {
        if (ecriture < 0)
            return {};
        auto* m = new juce::DynamicObject();
        const int id = ++dernierId;
        m->setProperty("id", id);
        m->setProperty("method", methode);
        if (!parametres.isVoid())
            m->setProperty("params", parametres);
        if (dansLaPage && session.isNotEmpty())
            m->setProperty("sessionId", session);
        auto texte = juce::JSON::toString(juce::var(m), true).toStdString();
        texte.push_back('\0');
        if (::write(ecriture, texte.data(), texte.size()) != (ssize_t) texte.size())
            return {};
        const double fin = juce::Time::getMillisecondCounterHiRes() + 15000.0;
        for (;;)
        {
            for (auto zero = recu.find('\0'); zero != std::string::npos; zero = recu.find('\0'))
            {
                const auto message = juce::JSON::parse(juce::String::fromUTF8(recu.data(), (int) zero));
                recu.erase(0, zero + 1);
                if ((int) message["id"] == id)
                    return message["result"];
            }
            const double reste = fin - juce::Time::getMillisecondCounterHiRes();
            pollfd attente{lecture, POLLIN, 0};
            if (reste <= 0.0 || ::poll(&attente, 1, (int) reste) <= 0)
                return {};
            char bloc[65536];
            const auto n = ::read(lecture, bloc, sizeof bloc);
            if (n <= 0)
                return {};
            recu.append(bloc, (size_t) n);
        }
    }

    const int largeurPage, hauteurPage;
    juce::File profil = juce::File::createTempFile("navigateur");
    pid_t pid = -1;
    int ecriture = -1, lecture = -1;
    int dernierId = 0;
    juce::String session;
    std::string recu;
};

} // namespace aides
