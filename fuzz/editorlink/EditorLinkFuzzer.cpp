#include "devtools/Ps2Server.h"
#include "platform/net/TcpClient.h"
#include "platform/net/TcpListener.h"
#include "platform/os/MessageBox.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
// How long the link waits for each acknowledgement here: long enough for a
// peer on the same machine, short enough that a silent peer costs little.
constexpr int kLinkReplyTimeoutMs = 20;
constexpr int kLinkMessages = 8;
// The peer's own sends: the link reads what it is sent, so this is ample.
constexpr int kPeerSendTimeoutMs = 200;

// What the peer does after reading one message: the low two bits of a
// script step.
enum PeerAction
{
    kPeerReplies = 0,
    kPeerRepliesAndCloses = 1,
    kPeerRepliesAndResets = 2,
    kPeerRepliesInTwoParts = 3,
};

// The editor's end, playing a script from the input: for every message it
// reads, the next step says which bytes go back and how the link goes on.
// Once the script is used up it acknowledges each message with one byte.
class ScriptedPeer
{
public:
    ScriptedPeer(platform::TcpListener& listener, const uint8_t* script, size_t size)
        : m_listener(listener), m_script(script), m_size(size)
    {
        m_thread = std::thread([this] { Serve(); });
    }
    ~ScriptedPeer()
    {
        m_stop = true;
        m_thread.join();
    }
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

private:
    // Waits in short slices so the destructor's stop flag is seen.
    bool ReadExactly(void* buffer, size_t size)
    {
        char* bytes = static_cast<char*>(buffer);
        size_t done = 0;
        while (done < size && !m_stop)
        {
            size_t count = 0;
            const platform::NetResult result = m_link.Receive(bytes + done, size - done, 5, count);
            if (result == platform::NetResult::TimedOut)
                continue;
            if (result != platform::NetResult::Ok)
                return false;
            done += count;
        }
        return done == size;
    }

    uint8_t Next() { return m_read < m_size ? m_script[m_read++] : 0; }

    // A step: action and size byte, then the reply's bytes, repeated sixteen
    // times over when bit 2 is set so replies can outgrow any small buffer.
    bool Answer()
    {
        if (m_read >= m_size)
        {
            const unsigned char acknowledgement = 1;
            return m_link.SendAll(&acknowledgement, 1, kPeerSendTimeoutMs) == platform::NetResult::Ok;
        }
        const uint8_t step = Next();
        const size_t count = Next();
        std::vector<unsigned char> reply;
        for (size_t i = 0; i < count; ++i)
            reply.push_back(Next());
        if ((step & 4) != 0 && !reply.empty())
        {
            const std::vector<unsigned char> once = reply;
            for (int i = 1; i < 16; ++i)
                reply.insert(reply.end(), once.begin(), once.end());
        }
        const PeerAction action = static_cast<PeerAction>(step & 3);
        const size_t first = action == kPeerRepliesInTwoParts ? reply.size() / 2 : reply.size();
        if (first > 0)
            m_link.SendAll(reply.data(), first, kPeerSendTimeoutMs);
        if (action == kPeerRepliesInTwoParts)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (reply.size() > first)
                m_link.SendAll(reply.data() + first, reply.size() - first, kPeerSendTimeoutMs);
        }
        if (action == kPeerRepliesAndResets)
            m_link.CloseWithReset();
        return action != kPeerRepliesAndCloses && action != kPeerRepliesAndResets;
    }

    void Serve()
    {
        platform::NetResult accepted = platform::NetResult::TimedOut;
        while (accepted == platform::NetResult::TimedOut && !m_stop)
            accepted = m_listener.Accept(m_link, 5);
        if (accepted != platform::NetResult::Ok)
            return;
        for (;;)
        {
            unsigned char header[8];
            if (!ReadExactly(header, sizeof(header)))
                break;
            int32_t length = 0;
            std::memcpy(&length, header, sizeof(length));
            if (length < 0 || length > (1 << 20))
                break;
            std::string text(static_cast<size_t>(length), '\0');
            if (length > 0 && !ReadExactly(text.data(), text.size()))
                break;
            if (!Answer())
                break;
        }
        m_link.Close();
    }

    platform::TcpListener& m_listener;
    platform::TcpClient m_link;
    const uint8_t* m_script;
    size_t m_size;
    size_t m_read = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
}

// Plays arbitrary bytes as the editor's answers on the remote editor link:
// a peer on the loopback answers each message the link sends as the input
// says (any bytes, in one or two parts, then carrying on, closing or
// resetting the link). The link must acknowledge, drop stale bytes or end
// with a logged error, never hang or fail.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool configured = [] {
        platform::SetMessageBoxSink([](const char*, const char*) {});
        return true;
    }();
    (void)configured;
    static platform::TcpListener listener;
    if (!listener.IsOpen() && !listener.ListenOnLoopback(4))
        return 0;
    if (size > 1 << 16)
        return 0;

    {
        ScriptedPeer peer(listener, data, size);
        Ps2Server* link = Ps2Server::Instance();
        link->SetTimeouts(1000, kLinkReplyTimeoutMs);
        if (link->Connect(listener.Address().c_str()))
        {
            for (int i = 0; i < kLinkMessages && link->IsConnected(); ++i)
                link->Send("MSG " + std::to_string(i));
            link->Disconnect();
        }
        // Closes the socket before the peer is told to stop.
        Ps2Server::DestroyInstance();
    }
    return 0;
}
