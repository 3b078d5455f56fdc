#include "platform/os/WebBrowser.h"

#include "platform/os/MessageBox.h"

#include <SDL.h>

namespace platform
{
bool OpenWebAddress(const std::string& address)
{
    // Nobody would see the page, and a test must not start a browser.
    if (IsHeadless())
        return false;
    return SDL_OpenURL(address.c_str()) == 0;
}
}
