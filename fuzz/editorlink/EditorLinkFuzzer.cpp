#include "devtools/Ps2Server.h"
#include "platform/os/MessageBox.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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

// What the peer does after reading one message: the low two bits of a
// script step.
enum PeerAction
{
    kPeerReplies = 0,
    kPeerRepliesAndCloses = 1,
    kPeerRepliesAndResets = 2,
    kPeerRepliesInTwoParts = 3,
};

// One listening socket on the loopback for the whole run.
class LinkListener
{
public:
    LinkListener()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(m_socket, 4);
        socklen_t length = sizeof(address);
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_address = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }
    ~LinkListener() { ::close(m_socket); }
    LinkListener(const LinkListener&) = delete;
    LinkListener& operator=(const LinkListener&) = delete;

    int Socket() const { return m_socket; }
    const std::string& Address() const { return m_address; }

private:
    int m_socket = -1;
    std::string m_address;
};

// The editor's end, playing a script from the input: for every message it
// reads, the next step says which bytes go back and how the link goes on.
// Once the script is used up it acknowledges each message with one byte.
class ScriptedPeer
{
public:
    ScriptedPeer(const LinkListener& listener, const uint8_t* script, size_t size)
        : m_listener(listener.Socket()), m_script(script), m_size(size)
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
    bool WaitReadable(int fd)
    {
        pollfd entry{fd, POLLIN, 0};
        while (!m_stop)
        {
            if (::poll(&entry, 1, 5) > 0)
                return true;
        }
        return false;
    }

    bool ReadExactly(int fd, void* buffer, size_t size)
    {
        char* bytes = static_cast<char*>(buffer);
        size_t done = 0;
        while (done < size)
        {
            if (!WaitReadable(fd))
                return false;
            const ssize_t count = ::recv(fd, bytes + done, size - done, 0);
            if (count <= 0)
                return false;
            done += static_cast<size_t>(count);
        }
        return true;
    }

    uint8_t Next() { return m_read < m_size ? m_script[m_read++] : 0; }

    // A step: action and size byte, then the reply's bytes, repeated sixteen
    // times over when bit 2 is set so replies can outgrow any small buffer.
    bool Answer(int fd)
    {
        if (m_read >= m_size)
        {
            const unsigned char acknowledgement = 1;
            return ::send(fd, &acknowledgement, 1, MSG_NOSIGNAL) == 1;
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
        size_t first = action == kPeerRepliesInTwoParts ? reply.size() / 2 : reply.size();
        if (first > 0)
            ::send(fd, reply.data(), first, MSG_NOSIGNAL);
        if (action == kPeerRepliesInTwoParts)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (reply.size() > first)
                ::send(fd, reply.data() + first, reply.size() - first, MSG_NOSIGNAL);
        }
        if (action == kPeerRepliesAndResets)
        {
            const linger reset{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
        }
        return action != kPeerRepliesAndCloses && action != kPeerRepliesAndResets;
    }

    void Serve()
    {
        if (!WaitReadable(m_listener))
            return;
        const int fd = ::accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            return;
        for (;;)
        {
            unsigned char header[8];
            if (!ReadExactly(fd, header, sizeof(header)))
                break;
            int32_t length = 0;
            std::memcpy(&length, header, sizeof(length));
            if (length < 0 || length > (1 << 20))
                break;
            std::string text(static_cast<size_t>(length), '\0');
            if (length > 0 && !ReadExactly(fd, text.data(), text.size()))
                break;
            if (!Answer(fd))
                break;
        }
        ::close(fd);
    }

    int m_listener;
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
    static const LinkListener listener;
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
