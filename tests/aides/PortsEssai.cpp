// Every test program that starts instances or controllers picks, before any
// test runs, the ports the link uses: "QUENDAL_PORT_ESSAI", which the
// instances read once per process.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
bool portLibre(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t) port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool libre = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    ::close(fd);
    return libre;
}

// Six consecutive free ports at a random place, so that parallel test
// processes and a controller running on the machine stay apart.
class PortsEssai : public testing::Environment
{
  public:
    void SetUp() override
    {
        if (std::getenv("QUENDAL_PORT_ESSAI") != nullptr)
            return;
        auto& hasard = juce::Random::getSystemRandom();
        for (int essai = 0; essai < 200; ++essai)
        {
            const int premier = 20000 + hasard.nextInt(40000);
            bool libres = true;
            for (int i = 0; i < 6 && libres; ++i)
                libres = portLibre(premier + i);
            if (libres)
            {
                ::setenv("QUENDAL_PORT_ESSAI", std::to_string(premier).c_str(), 1);
                return;
            }
        }
    }
};

[[maybe_unused]] testing::Environment* const environnement = testing::AddGlobalTestEnvironment(new PortsEssai);
} // namespace
