#include "platform/net/TcpClient.h"
#include "platform/net/TcpListener.h"

#include "FakeKit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
using platform::NetResult;
using platform::TcpClient;
using platform::TcpListener;

// Lays a message out as FakeKit::Serve reads it: length and type as two int32 in the machine's own
// byte order, then the text without a terminator. The length counts the text alone, so "first"
// gives 13 bytes with 5 in the length field; counting the header too would leave the kit waiting
// for 8 bytes that do not come.
std::vector<unsigned char> Frame(const std::string& text)
{
    std::vector<unsigned char> bytes(8 + text.size());
    const int32_t length = static_cast<int32_t>(text.size());
    // The kit stores the type but does not choose its answer by it, so the tests here do not
    // depend on this value.
    const int32_t type = 11;
    std::memcpy(bytes.data(), &length, 4);
    std::memcpy(bytes.data() + 4, &type, 4);
    std::memcpy(bytes.data() + 8, text.data(), text.size());
    return bytes;
}

// A port on which nothing listens: bound, then released.
uint16_t ClosedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // sin_port stays zero from the initialiser, which makes bind pick a free port. getsockname has
    // to read that port back before the socket is closed.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

TEST(TcpClientTest, SendsFramesAndReceivesTheReply)
{
    FakeKit kit;
    TcpClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", kit.Port(), 1000)) << client.LastError();
    EXPECT_TRUE(client.IsOpen());

    // Large enough that the socket buffer fills and the send has to wait.
    const std::string big(3 * 1024 * 1024, 'x');
    // One reply is read per frame before the next frame goes out. The big text, 3 MiB, stays below
    // the 8 MiB above which the kit drops the link without answering.
    for (const std::string& text : {std::string("first"), big})
    {
        const std::vector<unsigned char> frame = Frame(text);
        ASSERT_EQ(client.SendAll(frame.data(), frame.size(), 5000), NetResult::Ok) << client.LastError();
        unsigned char reply = 0;
        size_t received = 0;
        ASSERT_EQ(client.Receive(&reply, 1, 5000, received), NetResult::Ok) << client.LastError();
        EXPECT_EQ(received, 1u);
        EXPECT_EQ(reply, 0x5A);
    }
    // The kit stores a message before it acknowledges it, so with both replies received this copy
    // holds both messages and no further wait is needed.
    const std::vector<FakeKit::Message> messages = kit.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "first");
    EXPECT_EQ(messages[1].text.size(), big.size());
    EXPECT_EQ(messages[1].text, big);

    client.Close();
    EXPECT_FALSE(client.IsOpen());
    // Closing the client ends the kit's pending read, which takes it out of its loop and lets it
    // report the end.
    EXPECT_TRUE(kit.WaitForEnd());
}

TEST(TcpClientTest, ConnectFailuresAreReportedNotHung)
{
    struct Case
    {
        const char* name;
        const char* address;
        uint16_t port;
    };
    const Case cases[] = {
        {"refused", "127.0.0.1", ClosedPort()},
        {"not an address", "kit.local", 9},
        {"empty", "", 9},
        {"null", nullptr, 9},
        // Documentation range: no answer ever comes (or no route exists).
        {"unreachable", "192.0.2.1", 9},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        // A new client per case, so an error text left by the case before cannot satisfy the check
        // on LastError.
        TcpClient client;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(client.Connect(entry.address, entry.port, 200));
        // Ten times the 200 ms allowed for connecting: loose enough for a slow machine, yet it
        // still catches a connect that ignores its timeout.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_FALSE(client.IsOpen());
        EXPECT_FALSE(client.LastError().empty());
    }
}

TEST(TcpClientTest, SilentPeerTimesOutAndClosedPeerIsSeen)
{
    {
        FakeKit kit(FakeKit::Reply::Silent);
        TcpClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", kit.Port(), 1000));
        const std::vector<unsigned char> frame = Frame("hello");
        ASSERT_EQ(client.SendAll(frame.data(), frame.size(), 1000), NetResult::Ok);
        unsigned char reply = 0;
        // Starts at a value other than zero, so the check below shows that Receive also sets the
        // count when it times out.
        size_t received = 7;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(client.Receive(&reply, 1, 100, received), NetResult::TimedOut);
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));
        EXPECT_EQ(received, 0u);
        // 0 means nothing is waiting on a link that is still open; the ended link further down
        // gives -1.
        EXPECT_EQ(client.DiscardPending(), 0);
    }
    {
        // With closeAfter 1 the kit leaves its loop after storing the first message and before
        // acknowledging it, so the client finds the end of the link and no reply byte.
        FakeKit kit(FakeKit::Reply::Acknowledge, 1);
        TcpClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", kit.Port(), 1000));
        const std::vector<unsigned char> frame = Frame("bye");
        ASSERT_EQ(client.SendAll(frame.data(), frame.size(), 1000), NetResult::Ok);
        // The kit reports the end after closing its socket, so the Receive below does not race
        // with the close.
        ASSERT_TRUE(kit.WaitForEnd());
        unsigned char reply = 0;
        size_t received = 0;
        EXPECT_EQ(client.Receive(&reply, 1, 1000, received), NetResult::Closed);
        EXPECT_EQ(client.DiscardPending(), -1);
        // Writing into a closed link fails without a signal ending the test.
        // The first writes may still be taken: the peer's reset comes back
        // only once they reach it, later on a loaded machine.
        NetResult result = NetResult::Ok;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Any result other than Ok ends the loop, so a timeout here fails the check below just as
        // running out of time does.
        while (result == NetResult::Ok && std::chrono::steady_clock::now() < giveUp)
        {
            result = client.SendAll(frame.data(), frame.size(), 200);
            if (result == NetResult::Ok)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(result, NetResult::Closed);
    }
}

TEST(TcpClientTest, DiscardingStopsAtItsLimitAndLeavesTheRest)
{
    // The kit answers each message with 300 bytes sent at once.
    FakeKit kit(FakeKit::Reply::Garbage);
    TcpClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", kit.Port(), 1000));
    const std::vector<unsigned char> frame = Frame("hello");
    ASSERT_EQ(client.SendAll(frame.data(), frame.size(), 1000), NetResult::Ok);
    long first = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // DiscardPending gives 0 while the answer is still on its way, so it is asked again until
    // bytes turn up or two seconds have passed.
    while (first == 0 && std::chrono::steady_clock::now() < deadline)
        first = client.DiscardPending(100);
    EXPECT_EQ(first, 100);
    // 300 bytes sent less the 100 already dropped leaves 200, which the call without an argument
    // takes in one go.
    EXPECT_EQ(client.DiscardPending(), 200);
    EXPECT_EQ(client.DiscardPending(0), 0);
}

// A client that was never connected answers Failed, which is kept apart from Closed, the result
// for a link the peer has ended.
TEST(TcpClientTest, EveryOperationOnAClosedClientFails)
{
    TcpClient client;
    unsigned char byte = 1;
    size_t received = 0;
    EXPECT_EQ(client.SendAll(&byte, 1, 10), NetResult::Failed);
    EXPECT_EQ(client.Receive(&byte, 1, 10, received), NetResult::Failed);
    EXPECT_EQ(client.DiscardPending(), -1);
    client.Close();
    EXPECT_FALSE(client.IsOpen());
}

TEST(TcpListenerTest, AcceptsOnTheLoopbackAndHandsOverALiveLink)
{
    TcpListener listener;
    TcpClient accepted;
    EXPECT_EQ(listener.Accept(accepted, 10), NetResult::Failed) << "not listening yet";
    ASSERT_TRUE(listener.ListenOnLoopback(1)) << listener.LastError();
    ASSERT_NE(listener.Port(), 0);
    EXPECT_EQ(listener.Address(), "127.0.0.1:" + std::to_string(listener.Port()));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(listener.Accept(accepted, 50), NetResult::TimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
    EXPECT_FALSE(accepted.IsOpen());

    TcpClient client;
    // Connect can finish before Accept is called because the system completes the handshake and
    // queues the link, so one thread can play both ends.
    ASSERT_TRUE(client.Connect("127.0.0.1", listener.Port(), 1000));
    ASSERT_EQ(listener.Accept(accepted, 1000), NetResult::Ok);
    ASSERT_TRUE(accepted.IsOpen());

    // Both ways, with the accepted end waiting as the client's own does.
    const std::vector<unsigned char> frame = Frame("ping");
    ASSERT_EQ(client.SendAll(frame.data(), frame.size(), 1000), NetResult::Ok);
    std::vector<unsigned char> got(frame.size());
    size_t total = 0;
    // TCP keeps no message boundaries: the 12 bytes of this frame may arrive in several pieces, so
    // they are gathered until the buffer is full.
    while (total < got.size())
    {
        size_t received = 0;
        ASSERT_EQ(accepted.Receive(got.data() + total, got.size() - total, 1000, received), NetResult::Ok);
        total += received;
    }
    EXPECT_EQ(got, frame);
    unsigned char byte = 0;
    size_t received = 0;
    EXPECT_EQ(accepted.Receive(&byte, 1, 30, received), NetResult::TimedOut) << "nothing more was sent";
    const unsigned char answer = 0x5A;
    ASSERT_EQ(accepted.SendAll(&answer, 1, 1000), NetResult::Ok);
    ASSERT_EQ(client.Receive(&byte, 1, 1000, received), NetResult::Ok);
    EXPECT_EQ(byte, answer);

    // A reset is seen by the other end as the link gone.
    accepted.CloseWithReset();
    EXPECT_FALSE(accepted.IsOpen());
    // The reset gives the same result as the orderly close in the FakeKit test above, so callers
    // need not tell the two apart.
    EXPECT_EQ(client.Receive(&byte, 1, 1000, received), NetResult::Closed);

    listener.Close();
    EXPECT_FALSE(listener.IsOpen());
    EXPECT_EQ(listener.Accept(accepted, 10), NetResult::Failed);
}
}
