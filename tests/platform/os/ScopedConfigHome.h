#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// Points the user's configuration folder ($XDG_CONFIG_HOME, where the stored
// window positions of the developer dialogs live) at a folder of the test's
// own while it lives, and puts back what was set before. Tests then neither
// read the developer's own stored values nor leave any of theirs behind.
class ScopedConfigHome
{
public:
    explicit ScopedConfigHome(const std::string& folder)
    {
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            m_old = old;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }

    ~ScopedConfigHome()
    {
        if (m_old)
            setenv("XDG_CONFIG_HOME", m_old->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    ScopedConfigHome(const ScopedConfigHome&) = delete;
    ScopedConfigHome& operator=(const ScopedConfigHome&) = delete;

private:
    std::optional<std::string> m_old;
};
