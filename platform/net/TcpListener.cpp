/*
 * Opens a listening socket on the loopback and turns incoming connections into TcpClients.
 * ListenOnLoopback must succeed before Accept, which waits in poll, takes one connection and gives
 * its socket to the client object, which then owns it.
 */
#include "platform/net/TcpListener.h"
#include "platform/net/SocketWait.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace platform
{
TcpListener::~TcpListener()
{
    Close();
}

void TcpListener::SetError(const char* what, int code)
{
    m_lastError = netdetail::ErrorText(what, code);
}

void TcpListener::Close()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    m_port = 0;
}

bool TcpListener::ListenOnLoopback(int backlog)
{
    Close();
    m_lastError.clear();
    const int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0)
    {
        SetError("socket", errno);
        return false;
    }
    sockaddr_in address{};
    // The port stays 0, which asks the system for a free one; getsockname then writes the chosen
    // port back into address.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(handle, backlog) != 0 ||
        ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        // The error is recorded before the close, which could overwrite errno.
        SetError("listen", errno);
        ::close(handle);
        return false;
    }
    // The members are set once every step has succeeded, so a failed start leaves IsOpen false and
    // Port 0.
    m_socket = handle;
    m_port = ntohs(address.sin_port);
    return true;
}

std::string TcpListener::Address() const
{
    return "127.0.0.1:" + std::to_string(m_port);
}

NetResult TcpListener::Accept(TcpClient& into, int timeoutMs)
{
    if (m_socket < 0)
    {
        SetError("not listening", 0);
        return NetResult::Failed;
    }
    const NetResult waited = netdetail::WaitForSocket(m_socket, POLLIN, timeoutMs, m_lastError);
    if (waited != NetResult::Ok)
        return waited;
    // Non-blocking, as the client's own sockets are: every wait is a poll
    // with the caller's time limit.
    const int handle = ::accept4(m_socket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (handle < 0)
    {
        SetError("accept", errno);
        return NetResult::Failed;
    }
    // The client keeps its old connection until a new one has really been accepted.
    into.Adopt(handle);
    return NetResult::Ok;
}
}
