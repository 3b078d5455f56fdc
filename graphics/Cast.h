#pragma once

#include "core/Singleton.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Object;

// One object listed in a cast. The object is not owned. The flag belongs to
// the cast's owner: the level marks the game elements it creates with it.
class CastMember
{
public:
    CastMember(Object* object, bool flag) : m_object(object), m_flag(flag) {}

    Object* GetObject() const { return m_object; }
    bool GetFlag() const { return m_flag; }
    // A copy of the object's current name; empty when it has none.
    std::string GetName() const;

private:
    Object* m_object;
    bool m_flag;
};

// A named group of objects a level works with, in the order they were added.
class Cast
{
public:
    Cast() = default;
    ~Cast();
    Cast(const Cast&) = delete;
    Cast& operator=(const Cast&) = delete;

    // Appends the object and gives it the name; the same object may be added
    // more than once.
    bool AddMember(Object* object, const char* name, bool flag);
    // Drops the first record of the object and clears the object's name;
    // the object itself is left alone. False when it is not a member.
    bool RemoveMember(Object* object);
    // The n-th member (from 0) whose object is named exactly name.
    CastMember* FindMember(const char* name, int n);
    void Dump() const;

    int GetMemberCount() const { return static_cast<int>(m_members.size()); }
    // Null outside 0..count-1.
    CastMember* GetMember(int index);

private:
    std::vector<CastMember*> m_members;
};

// The casts by name (byte-wise order) and the current cast.
class CastManager : public Singleton<CastManager>
{
public:
    CastManager() = default;
    ~CastManager() override;

    // A cast already stored under the name is replaced; it stays alive until
    // Clear, since its users may still hold it.
    Cast* CreateCast(const char* name);
    // Null when there is none; the lookup leaves an empty entry for the name,
    // which GetCastByIndex and Dump then count.
    Cast* GetCast(const char* name);
    // Makes the named cast current (null when absent) and returns the one
    // that was current before.
    Cast* SetCurrentCast(const char* name);
    Cast* GetCurrentCast() const { return m_current; }
    // The n-th entry in name order; null past the end or for an empty entry.
    Cast* GetCastByIndex(int n);
    // The name of the n-th entry; null past the end.
    const char* GetCastName(int n) const;
    int GetCastCount() const { return static_cast<int>(m_casts.size()); }
    void Dump() const;
    // Deletes every cast and empties the map; no cast is current after it.
    void Clear();

private:
    std::map<std::string, std::unique_ptr<Cast>> m_casts;
    // Casts replaced by CreateCast, freed by Clear.
    std::vector<std::unique_ptr<Cast>> m_replaced;
    Cast* m_current = nullptr;
};
