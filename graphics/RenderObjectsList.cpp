/*
 * Keeps a flat vector of borrowed pointers and hands position, rotation, drawing and updating on
 * to it. Add and Remove accept an Object and narrow it with dynamic_cast, so null or another kind
 * of object is refused with false. A transform reaches only the members present at the call; one
 * added later keeps its own until the next SetPosition or SetRotation.
 */
#include "graphics/RenderObjectsList.h"

#include "core/Serializer.h"

#include <algorithm>

PW_REGISTER_CLASS(RenderObjectRegistry, RenderObject, RenderObjectsList)

RenderObjectsList::RenderObjectsList()
{
    // No members exist yet, so this sets only the list's own transform.
    SetPosition(Vector3());
    SetRotation(Quaternion());
}

void RenderObjectsList::Serialize(Serializer& serializer, const char* name)
{
    // The section stays empty: members are neither written nor read here.
    serializer.BeginSection("RenderObjectsList", name);
    serializer.EndSection();
}

void RenderObjectsList::SetPosition(const Vector3& position)
{
    RenderObject::SetPosition(position);
    for (RenderObject* member : m_members)
        member->SetPosition(position);
}

void RenderObjectsList::SetRotation(const Quaternion& rotation)
{
    RenderObject::SetRotation(rotation);
    for (RenderObject* member : m_members)
        member->SetRotation(rotation);
}

void RenderObjectsList::Render()
{
    // A member must not change this list from its Render, as that would invalidate the loop's
    // iterators.
    for (RenderObject* member : m_members)
        member->Render();
}

void RenderObjectsList::Update(float seconds)
{
    for (RenderObject* member : m_members)
        member->Update(seconds);
}

bool RenderObjectsList::Add(Object* object)
{
    auto* member = dynamic_cast<RenderObject*>(object);
    // A list inside itself would pass every call around for ever.
    if (member == nullptr || member == this)
        return false;
    m_members.push_back(member);
    return true;
}

bool RenderObjectsList::Remove(Object* object)
{
    auto* member = dynamic_cast<RenderObject*>(object);
    if (member == nullptr)
        return false;
    // Removing A from A, B, A leaves B, A.
    const auto it = std::find(m_members.begin(), m_members.end(), member);
    if (it == m_members.end())
        return false;
    m_members.erase(it);
    return true;
}

void RenderObjectsList::Clear()
{
    m_members.clear();
}

int RenderObjectsList::Count() const
{
    return static_cast<int>(m_members.size());
}

Object* RenderObjectsList::GetAt(int index) const
{
    if (m_members.empty())
        return nullptr;
    // With three members, -4 gives the first and 3 gives null.
    if (index < 0)
        index = 0;
    if (index >= Count())
        return nullptr;
    return m_members[static_cast<size_t>(index)];
}
