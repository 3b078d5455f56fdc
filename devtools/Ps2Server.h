#pragma once

#include "core/Singleton.h"
#include "platform/net/TcpClient.h"

#include <cstddef>
#include <cstdint>
#include <string>

class Object;

// The socket end of the remote editor link: a TCP client to the editor on the
// console development kit. Each message is a little-endian header {text
// length, type 11} and the text without a terminating zero; the kit answers
// every message with one byte. Each exchange blocks the calling frame, but
// never longer than the timeouts: a kit that stops answering, closes the
// link or resets it ends the connection with a logged error instead.
class Ps2Server : public Singleton<Ps2Server>
{
public:
    static constexpr uint16_t kPort = 9010;
    static constexpr int32_t kMessageType = 11;
    // Lines of an uploaded object are read into a buffer of this size.
    static constexpr int kLineBufferSize = 4096;
    // Unasked bytes from the kit dropped before one message at most; more
    // than that ends the link.
    static constexpr size_t kMaxStaleBytes = 16 * 1024;
    static constexpr int kDefaultConnectTimeoutMs = 3000;
    static constexpr int kDefaultReplyTimeoutMs = 5000;
    // The file the objects browser keeps its copied settings in; an upload
    // leaves it alone.
    static constexpr const char* kScratchFile = "__temp__.txt";
    // The file the object's settings text passes through on its way up.
    static constexpr const char* kUploadFile = "__upload__.txt";

    Ps2Server() = default;
    ~Ps2Server() override = default;

    // address: dotted IPv4, optionally followed by ":port" where the kit is
    // reached through a forwarder; the kit's own port otherwise.
    bool Connect(const char* address);
    bool Connect(const char* address, uint16_t port);
    // One message; false when not connected or when the exchange failed
    // (which also ends the connection).
    bool Send(const std::string& text);
    // Sends "KILL" when connected and closes the socket; always true.
    bool Disconnect();
    // "OBJECT", the name, each line of the object's settings text,
    // "OBJECT END"; false when not connected or when an exchange failed.
    bool SendObject(Object* object);

    bool IsConnected() const { return m_connected; }

    // How long a connection attempt, and the sending of one message with the
    // wait for its acknowledgement, may take.
    void SetTimeouts(int connectMs, int replyMs);

private:
    // One logged attempt to reach the kit at address and port (shown is the
    // address as given); an address with a bad port is refused in its place.
    bool Attempt(const char* shown, const char* address, uint16_t port, bool badPort);
    void DropConnection(const char* what);
    // The upload's messages around the settings text in the upload file.
    bool SendSettingsText(const char* name);

    bool m_connected = false;
    int m_connectTimeoutMs = kDefaultConnectTimeoutMs;
    int m_replyTimeoutMs = kDefaultReplyTimeoutMs;
    platform::TcpClient m_client;
};
