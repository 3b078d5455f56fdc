#pragma once

#include "platform/net/TcpClient.h"

#include <string>

// What the client and the listener share: how a system error is described,
// and a bounded wait on one socket.
namespace platform::netdetail
{
// "what" alone when code is 0, else "what: <the system's text for code>".
std::string ErrorText(const char* what, int code);

// Waits at most timeoutMs (not at all when negative) for events on the socket,
// waiting on through interruptions. TimedOut or Failed set error.
NetResult WaitForSocket(int socket, short events, int timeoutMs, std::string& error);
}
