#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace quendal::reseau
{

// A framed two-way connection over a local TCP socket, with the interface and
// the wire format of juce::InterprocessConnection (an 8-byte header, magic
// number then payload length, both 32-bit little-endian, then the payload).
//
// It exists because the framework's class trusts its peer: it allocates
// whatever length a header declares (up to 2 GB, and throws from its reading
// thread when that fails), stops reading without any callback on a wrong magic
// number, and writes with a blocking send that never returns while the peer
// does not read. Here a frame longer than tailleMax or with a wrong magic
// number drops the connection, received frames waiting for the message thread
// are bounded, and a send gives up after delaiEnvoi.
class Liaison
{
  public:
    // Largest payload accepted or sent.
    static constexpr juce::uint32 tailleMax = 1u << 20;
    // Longest a send may wait for the peer to make room, in milliseconds.
    static constexpr int delaiEnvoi = 50;
    // Received bytes allowed to wait for the message thread before reading
    // pauses (and TCP slows the peer down), each frame counted with the
    // memory it holds beyond its payload.
    static constexpr size_t attenteMax = 4u << 20;

    Liaison(bool callbacksOnMessageThread, juce::uint32 magicMessageHeaderNumber);
    // Derived classes call disconnect() in their destructor, so that no
    // callback reaches a half-destroyed object.
    virtual ~Liaison();

    // Client side: connects to host:port, waiting at most timeOutMillisecs.
    bool connectToSocket(const juce::String& hostName, int portNumber, int timeOutMillisecs);
    // Server side: takes over a socket accepted by a listener.
    bool adopter(std::unique_ptr<juce::StreamingSocket> socket);
    // Closes the socket and joins the reading thread; no callback follows.
    void disconnect();
    // True while the socket is open and its reading thread alive.
    bool isConnected() const;
    // Sends one frame. Fails when not connected, when the message exceeds
    // tailleMax, or when the peer leaves no room for delaiEnvoi; a failed or
    // partial write closes the connection, since the framing is then lost.
    bool sendMessage(const juce::MemoryBlock& message);

    // True when a connected socket is its own peer. A connection attempt to a
    // local port nobody listens on can be answered by the attempting socket
    // itself when the system happens to pick that same port for its end.
    static bool versSoiMeme(int poignee);

    virtual void connectionMade() = 0;
    virtual void connectionLost() = 0;
    virtual void messageReceived(const juce::MemoryBlock& message) = 0;

  private:
    class Lecture;
    struct Jeton;

    void lireEnBoucle();
    void perdre();
    void livrer(juce::MemoryBlock bloc);
    void annoncer(bool etabli);

    const bool surFilMessages;
    const juce::uint32 magie;
    std::shared_ptr<Jeton> jeton;
    std::unique_ptr<Lecture> lecture;
    std::unique_ptr<juce::StreamingSocket> socket;
    std::mutex verrouEcriture;
    std::atomic<int> poignee{-1};
    std::atomic<bool> vivante{false};

    JUCE_DECLARE_NON_COPYABLE(Liaison)
};

} // namespace quendal::reseau
