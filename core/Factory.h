#pragma once

#include "core/Debug.h"

#include <map>
#include <string>

// A name-to-creator registry of one family. Filled by static registration
// (PW_REGISTER_CLASS) before main runs; keys compare byte by byte.
template <typename T>
class Factory
{
public:
    using Creator = T* (*)();
    using Map = std::map<std::string, Creator>;

    // A name that is already present gets the new creator.
    void Register(const std::string& name, Creator creator) { m_creators[name] = creator; }

    T* Create(const std::string& name, bool alert) const
    {
        const auto it = m_creators.find(name);
        if (it != m_creators.end())
            return it->second();
        if (alert)
            DebugAlert("Factory: could not create\n\"%s\"", name.c_str());
        return nullptr;
    }

    bool Contains(const std::string& name) const { return m_creators.count(name) != 0; }

    void Print(const char* title) const
    {
        if (title != nullptr)
            DebugPrintf("%s\n", title);
        else
            DebugPrintf("Factory Entries:\n");
        for (const auto& entry : m_creators)
            DebugPrintf("  %s\n", entry.first.c_str());
        DebugPrintf("\n");
    }

    const Map& Entries() const { return m_creators; }

private:
    Map m_creators;
};

// Registers Class under its own name in the registry that accessor() returns.
// The registry is built on first use, so the order of static initialisation
// between modules does not matter.
#define PW_REGISTER_CLASS(accessor, Base, Class)                                        \
    namespace                                                                            \
    {                                                                                    \
    const bool kRegistered##Class = (accessor().Register(#Class, []() -> Base* { return new Class(); }), true); \
    }
