/*
 * Runs a TCP connection on a non-blocking socket: each transfer is tried at once, and poll is
 * entered when the system reports that it would block. SendAll and Receive turn their time limit
 * into a deadline and pass the remainder to each wait. Failures are put into m_lastError, and the
 * waits write there directly. A failed Connect closes its socket, but a failed send or receive
 * leaves it open, so the owner must call Close, connect again or destroy the object.
 */
#include "platform/net/TcpClient.h"
#include "platform/net/SocketWait.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace platform
{
namespace
{
using NetClock = std::chrono::steady_clock;

// Drops fractions of a millisecond and turns a passed deadline into 0, which makes the next wait a
// single check without blocking.
int MillisecondsLeft(NetClock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - NetClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// These codes mean the connection itself has gone, which callers see as Closed; other codes become
// Failed.
bool IsPeerGone(int code)
{
    return code == EPIPE || code == ECONNRESET || code == ENOTCONN;
}
}

TcpClient::~TcpClient()
{
    Close();
}

void TcpClient::SetError(const char* what, int code)
{
    m_lastError = netdetail::ErrorText(what, code);
}

void TcpClient::Close()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}

void TcpClient::CloseWithReset()
{
    if (m_socket >= 0)
    {
        // Lingering switched on with zero seconds makes close drop unsent data and send a reset
        // instead of the normal ending.
        const linger reset{1, 0};
        ::setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
    }
    Close();
}

void TcpClient::Adopt(int socket)
{
    Close();
    m_lastError.clear();
    m_socket = socket;
}

bool TcpClient::Connect(const char* address, uint16_t port, int timeoutMs)
{
    Close();
    m_lastError.clear();

    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    if (address == nullptr || inet_pton(AF_INET, address, &peer.sin_addr) != 1)
    {
        SetError("not a dotted IPv4 address", 0);
        return false;
    }

    // Non-blocking from the start: connect, send and receive all wait in
    // poll with the caller's time limit.
    const int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (handle < 0)
    {
        SetError("socket", errno);
        return false;
    }
    // Stored before connecting, because WaitFor and Close work on the member rather than on the
    // local handle.
    m_socket = handle;

    if (::connect(handle, reinterpret_cast<const sockaddr*>(&peer), sizeof(peer)) != 0)
    {
        // A non-blocking connect normally reports EINPROGRESS; the attempt goes on in the
        // background and the socket turns writable when it ends.
        if (errno != EINPROGRESS)
        {
            SetError("connect", errno);
            Close();
            return false;
        }
        const NetResult waited = WaitFor(POLLOUT, timeoutMs);
        if (waited != NetResult::Ok)
        {
            // The wait has already described either outcome; just the timeout's text is replaced,
            // to say which step ran out of time.
            if (waited == NetResult::TimedOut)
                SetError("connect timed out", 0);
            Close();
            return false;
        }
        int code = 0;
        socklen_t length = sizeof(code);
        // Writable says that the attempt ended, not that it succeeded; SO_ERROR holds its result.
        // If getsockopt itself fails, code is still 0 and errno explains why.
        if (::getsockopt(handle, SOL_SOCKET, SO_ERROR, &code, &length) != 0 || code != 0)
        {
            SetError("connect", code != 0 ? code : errno);
            Close();
            return false;
        }
    }
    return true;
}

NetResult TcpClient::WaitFor(short events, int timeoutMs)
{
    return netdetail::WaitForSocket(m_socket, events, timeoutMs, m_lastError);
}

NetResult TcpClient::SendAll(const void* data, size_t size, int timeoutMs)
{
    if (m_socket < 0)
    {
        SetError("not connected", 0);
        return NetResult::Failed;
    }
    // One deadline covers the whole call, so partial sends do not renew the limit: with 1000 ms
    // given and 300 used, the next wait gets at most 700.
    const NetClock::time_point deadline = NetClock::now() + std::chrono::milliseconds(timeoutMs);
    const char* bytes = static_cast<const char*>(data);
    size_t sent = 0;
    while (sent < size)
    {
        // MSG_NOSIGNAL: a peer that has gone away gives EPIPE, not SIGPIPE.
        const ssize_t count = ::send(m_socket, bytes + sent, size - sent, MSG_NOSIGNAL);
        if (count > 0)
        {
            // The system may take fewer bytes than offered, so the next round continues behind
            // those it took.
            sent += static_cast<size_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            const NetResult waited = WaitFor(POLLOUT, MillisecondsLeft(deadline));
            if (waited != NetResult::Ok)
                return waited;
            continue;
        }
        const int code = count < 0 ? errno : 0;
        SetError("send", code);
        return IsPeerGone(code) ? NetResult::Closed : NetResult::Failed;
    }
    return NetResult::Ok;
}

NetResult TcpClient::Receive(void* buffer, size_t size, int timeoutMs, size_t& received)
{
    received = 0;
    if (m_socket < 0)
    {
        SetError("not connected", 0);
        return NetResult::Failed;
    }
    const NetClock::time_point deadline = NetClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        // Reading comes before waiting, so bytes that have already arrived are returned even with
        // a time limit of 0.
        const ssize_t count = ::recv(m_socket, buffer, size, 0);
        if (count > 0)
        {
            received = static_cast<size_t>(count);
            return NetResult::Ok;
        }
        if (count == 0)
        {
            SetError("closed by the peer", 0);
            return NetResult::Closed;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
        {
            const NetResult waited = WaitFor(POLLIN, MillisecondsLeft(deadline));
            if (waited != NetResult::Ok)
                return waited;
            continue;
        }
        // Kept in a local because building the message may change errno, and the code is needed
        // again for the result.
        const int code = errno;
        SetError("recv", code);
        return IsPeerGone(code) ? NetResult::Closed : NetResult::Failed;
    }
}

long TcpClient::DiscardPending(size_t limit)
{
    if (m_socket < 0)
        return -1;
    long dropped = 0;
    char scratch[512];
    for (;;)
    {
        // Each read is capped by what remains of the limit: a limit of 1000 with plenty waiting
        // takes 512, then 488, then stops.
        const size_t left = limit - static_cast<size_t>(dropped);
        if (left == 0)
            return dropped;
        const ssize_t count = ::recv(m_socket, scratch, std::min(sizeof(scratch), left), 0);
        if (count > 0)
        {
            dropped += count;
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        // Nothing more is waiting, which is the normal end here and not an error.
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return dropped;
        if (count < 0)
            SetError("recv", errno);
        else
            SetError("closed by the peer", 0);
        return -1;
    }
}
}
