/*
 * Builds readable error text and runs the poll that bounds each socket wait of the client and the
 * listener.
 */
#include "platform/net/SocketWait.h"

#include <poll.h>

#include <cerrno>
#include <cstring>

namespace platform::netdetail
{
std::string ErrorText(const char* what, int code)
{
    std::string text = what;
    if (code != 0)
    {
        text += ": ";
        text += std::strerror(code);
    }
    return text;
}

NetResult WaitForSocket(int socket, short events, int timeoutMs, std::string& error)
{
    pollfd entry{};
    entry.fd = socket;
    entry.events = events;
    for (;;)
    {
        const int ready = ::poll(&entry, 1, timeoutMs < 0 ? 0 : timeoutMs);
        // Poll also reports errors and hang-ups here, so Ok means the socket needs attention; the
        // caller's next call on it yields the actual outcome.
        if (ready > 0)
            return NetResult::Ok;
        if (ready == 0)
        {
            error = ErrorText("timed out", 0);
            return NetResult::TimedOut;
        }
        if (errno != EINTR)
        {
            error = ErrorText("poll", errno);
            return NetResult::Failed;
        }
    }
}
}
