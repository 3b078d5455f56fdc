/*
 * Groups objects into named casts and finds them by name or position. CastManager maps a name to a
 * Cast, and a Cast keeps one CastMember record for each AddMember call. Names are read from the
 * objects, not from the records, so renaming an object changes what FindMember finds in every cast
 * that lists it.
 */
#include "graphics/Cast.h"

#include "core/Debug.h"
#include "core/Object.h"
#include "core/StartupHooks.h"

#include <cstring>

std::string CastMember::GetName() const
{
    const char* name = m_object != nullptr ? m_object->GetName() : nullptr;
    return name != nullptr ? std::string(name) : std::string();
}

Cast::~Cast()
{
    for (CastMember* member : m_members)
        delete member;
}

bool Cast::AddMember(Object* object, const char* name, bool flag)
{
    // The cast owns this record, not the object; RemoveMember or the destructor frees it.
    m_members.push_back(new CastMember(object, flag));
    if (object != nullptr)
        object->SetName(name);
    return true;
}

bool Cast::RemoveMember(Object* object)
{
    for (auto it = m_members.begin(); it != m_members.end(); ++it)
    {
        if ((*it)->GetObject() == object)
        {
            // erase drops only the pointer, so the record is deleted first. The iterator is
            // invalid afterwards, hence the return at once.
            delete *it;
            m_members.erase(it);
            if (object != nullptr)
                object->SetName(nullptr);
            return true;
        }
    }
    return false;
}

CastMember* Cast::FindMember(const char* name, int n)
{
    if (name == nullptr)
        return nullptr;
    // Counts the matches passed so far: with members door, key, door, n = 1 skips the first door
    // and returns the third member.
    int seen = 0;
    for (CastMember* member : m_members)
    {
        const Object* object = member->GetObject();
        const char* memberName = object != nullptr ? object->GetName() : nullptr;
        if (memberName != nullptr && std::strcmp(memberName, name) == 0)
        {
            if (seen == n)
                return member;
            ++seen;
        }
    }
    return nullptr;
}

CastMember* Cast::GetMember(int index)
{
    if (index < 0 || index >= GetMemberCount())
        return nullptr;
    return m_members[static_cast<size_t>(index)];
}

void Cast::Dump() const
{
    DebugPrintf("    Cast Members:\n");
    for (const CastMember* member : m_members)
        DebugPrintf("      %s\n", member->GetName().c_str());
}

CastManager::~CastManager()
{
    Clear();
}

Cast* CastManager::CreateCast(const char* name)
{
    // A null name shares the entry of the empty name. If the replaced cast was current, it stays
    // current until SetCurrentCast or Clear.
    std::unique_ptr<Cast>& slot = m_casts[name != nullptr ? name : ""];
    if (slot != nullptr)
        m_replaced.push_back(std::move(slot));
    slot = std::make_unique<Cast>();
    return slot.get();
}

Cast* CastManager::GetCast(const char* name)
{
    return m_casts[name != nullptr ? name : ""].get();
}

Cast* CastManager::SetCurrentCast(const char* name)
{
    Cast* previous = m_current;
    m_current = GetCast(name);
    return previous;
}

Cast* CastManager::GetCastByIndex(int n)
{
    if (n < 0 || n >= GetCastCount())
        return nullptr;
    auto it = m_casts.begin();
    std::advance(it, n);
    return it->second.get();
}

const char* CastManager::GetCastName(int n) const
{
    if (n < 0 || n >= GetCastCount())
        return nullptr;
    auto it = m_casts.begin();
    std::advance(it, n);
    return it->first.c_str();
}

void CastManager::Dump() const
{
    DebugPrintf("Casts:\n");
    for (const auto& entry : m_casts)
    {
        DebugPrintf("  %s\n", entry.first.c_str());
        // An entry left by a lookup of a missing name has no cast to list.
        if (entry.second != nullptr)
            entry.second->Dump();
    }
}

void CastManager::Clear()
{
    m_casts.clear();
    m_replaced.clear();
    // Would otherwise point at a freed cast.
    m_current = nullptr;
}

namespace
{

// Calling Instance at start-up is enough to bring the manager into being.
void CreateCastManager(const StartupContext& /*context*/)
{
    CastManager::Instance();
}

} // namespace

PW_REGISTER_STARTUP_STEP(CastManager, CreateCastManager)
