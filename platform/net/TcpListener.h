#pragma once

#include "platform/net/TcpClient.h"

#include <cstdint>
#include <string>

namespace platform
{
// A TCP listening socket on the loopback (127.0.0.1), on a port the system
// picks: the other end of a link for programs that play a peer on the same
// machine. Accepted connections are handed over as TcpClients.
class TcpListener
{
public:
    TcpListener() = default;
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Closes a listener already open first. False, with LastError(), when
    // the system refuses.
    bool ListenOnLoopback(int backlog);
    bool IsOpen() const { return m_socket >= 0; }
    uint16_t Port() const { return m_port; }
    // "127.0.0.1:<port>".
    std::string Address() const;

    // Waits at most timeoutMs for a connection and hands it to into (closing
    // what into held). TimedOut when none came; Failed when not listening or
    // the system refuses.
    NetResult Accept(TcpClient& into, int timeoutMs);

    void Close();

    const std::string& LastError() const { return m_lastError; }

private:
    void SetError(const char* what, int code);

    int m_socket = -1;
    uint16_t m_port = 0;
    std::string m_lastError;
};
}
