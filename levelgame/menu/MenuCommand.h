#pragma once

#include <cstdint>

class MenuItem;

// What a menu screen sends with every command of a script to its owner. A
// negative result stops the script: -1 makes a value button refuse the
// change, -2 makes it try the next value.
struct MenuCommand
{
    // The item whose handler runs the script; null for screen and group
    // scripts.
    MenuItem* item = nullptr;
    // Everything after the command name's first space; empty when there is
    // none. Valid only while the command is being sent.
    const char* argument = "";
    int result = 0;
};

// What the listener's answer means.
constexpr int kMenuCommandRefuse = -1;
constexpr int kMenuCommandSkip = -2;

// A listener's answer to a command as the message server carries it.
inline void* MenuCommandAnswer(int result)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(result));
}
