/*
 * Sends each message box to the installed sink, or to DefaultSink when there is none. DefaultSink
 * asks IsHeadless on each box and either records it and prints it to stderr, or shows a modal SDL
 * box. Boxes taken by an installed sink do not reach the record list.
 */
#include "platform/os/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform
{
namespace
{
MessageBoxSink g_sink = nullptr;

// Built on first use, so a box shown during static initialisation already finds the list.
std::vector<MessageBoxRecord>& Records()
{
    static std::vector<MessageBoxRecord> records;
    return records;
}

bool EnvironmentIs(const char* name, const char* value)
{
    const char* set = std::getenv(name);
    return set != nullptr && std::strcmp(set, value) == 0;
}

bool EnvironmentSet(const char* name)
{
    const char* set = std::getenv(name);
    return set != nullptr && set[0] != '\0';
}

void DefaultSink(const char* caption, const char* text)
{
    if (IsHeadless())
    {
        Records().push_back({caption, text});
        std::fprintf(stderr, "[%s] %s\n", caption, text);
        return;
    }
    // If SDL cannot show the box, its text still reaches stderr, but it is not recorded.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, nullptr) != 0)
        std::fprintf(stderr, "[%s] %s\n(message box failed: %s)\n", caption, text, SDL_GetError());
}
}

void ShowMessageBox(const char* caption, const char* text)
{
    // A sink is never handed null, and the records build std::string from these pointers, which
    // null would break.
    const char* safeCaption = caption != nullptr ? caption : "";
    const char* safeText = text != nullptr ? text : "";
    if (g_sink != nullptr)
        g_sink(safeCaption, safeText);
    else
        DefaultSink(safeCaption, safeText);
}

void SetMessageBoxSink(MessageBoxSink sink)
{
    g_sink = sink;
}

bool IsHeadless()
{
    if (EnvironmentIs("PURRWOOF_HEADLESS", "1"))
        return true;
    if (EnvironmentIs("SDL_VIDEODRIVER", "offscreen") || EnvironmentIs("SDL_VIDEODRIVER", "dummy"))
        return true;
    return !EnvironmentSet("DISPLAY") && !EnvironmentSet("WAYLAND_DISPLAY");
}

// This is the live list, not a copy: later boxes and ClearRecordedMessageBoxes change what the
// caller sees.
const std::vector<MessageBoxRecord>& RecordedMessageBoxes()
{
    return Records();
}

void ClearRecordedMessageBoxes()
{
    Records().clear();
}
}
