#pragma once

#include <string>

namespace platform
{
// Opens the address in the system's default web browser. False when there
// is no browser to ask (a headless run) or the system refused.
bool OpenWebAddress(const std::string& address);
}
