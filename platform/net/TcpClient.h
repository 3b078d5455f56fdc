#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform
{
// What a bounded wait on the connection ended with.
enum class NetResult
{
    Ok,
    // The peer closed its end (or reset the connection).
    Closed,
    TimedOut,
    // Not connected, or the socket reported an error.
    Failed,
};

// One TCP connection to an IPv4 peer. Every operation waits at most the time
// it is given, so a peer that stops answering can never hang the caller.
// Errors are described by LastError() for the caller to log; a broken
// connection never raises a signal.
class TcpClient
{
public:
    TcpClient() = default;
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    // address: dotted IPv4 text. Closes a connection already open first.
    bool Connect(const char* address, uint16_t port, int timeoutMs);
    bool IsOpen() const { return m_socket >= 0; }

    // Sends every byte or reports why not.
    NetResult SendAll(const void* data, size_t size, int timeoutMs);
    // Waits until some bytes arrive and stores at most size of them;
    // received holds how many (0 unless Ok).
    NetResult Receive(void* buffer, size_t size, int timeoutMs, size_t& received);
    // Takes whatever has already arrived without waiting, but no more than
    // limit bytes: a peer that keeps sending cannot hold the caller here.
    // Returns the number of bytes dropped (limit or more: the peer may have
    // sent more still), or -1 when the peer has closed.
    long DiscardPending(size_t limit = kUnlimited);

    static constexpr size_t kUnlimited = static_cast<size_t>(-1);

    void Close();
    // Closes so that the peer sees the connection reset rather than ended.
    void CloseWithReset();

    const std::string& LastError() const { return m_lastError; }

private:
    friend class TcpListener;
    // Takes over a connected non-blocking socket (closing the one held).
    void Adopt(int socket);

    NetResult WaitFor(short events, int timeoutMs);
    void SetError(const char* what, int code);

    int m_socket = -1;
    std::string m_lastError;
};
}
