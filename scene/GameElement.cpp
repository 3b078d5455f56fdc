/*
 * Holds what placed elements share: saved flags and their run-time copy, a parent found by name,
 * and a world transform. Reading parameters drops the cached parent and calls Reset; the parent is
 * looked up again through the current game state when its transform is next needed. Live elements
 * form a linked list, which lets a destroyed element be cleared from every child that cached it.
 */
#include "scene/GameElement.h"

#include "core/Debug.h"
#include "core/GameState.h"
#include "core/MainProgram.h"
#include "core/Matrix3.h"
#include "core/MessageServer.h"
#include "core/Serializer.h"
#include "graphics/RwGraphics.h"
#include "scene/GameElementSettings.h"

#include <cstdio>

namespace
{
// Head of the list, with the most recently constructed element first.
GameElement* g_firstLive = nullptr;
}

Factory<GameElement>& GameElementRegistry()
{
    // Built on the first call, so classes can register during static initialisation whatever the
    // order of their source files.
    static Factory<GameElement> registry;
    return registry;
}

GameElement::GameElement()
{
    m_nextLive = g_firstLive;
    if (g_firstLive != nullptr)
        g_firstLive->m_previousLive = this;
    g_firstLive = this;
}

GameElement::~GameElement()
{
    // An element without a predecessor is the head, so the head moves on instead.
    if (m_previousLive != nullptr)
        m_previousLive->m_nextLive = m_nextLive;
    else
        g_firstLive = m_nextLive;
    if (m_nextLive != nullptr)
        m_nextLive->m_previousLive = m_previousLive;
    // Children hold plain pointers, which would dangle after this. The element is already
    // unlinked, so the walk does not visit it.
    ForgetParent(this);
}

void GameElement::ForgetParent(const GameElement* element)
{
    for (GameElement* live = g_firstLive; live != nullptr; live = live->m_nextLive)
        if (live->m_parent == element)
            live->m_parent = nullptr;
}

void GameElement::Serialize(Serializer& serializer, const char* section)
{
    serializer.BeginSection("GameElement", section);
    // The two bits travel as separate booleans and the flags are rebuilt from them alone, so other
    // bits do not survive this call, even when writing.
    bool enabled = (m_serializedFlags & kEnabled) != 0;
    bool visible = (m_serializedFlags & kVisible) != 0;
    serializer.Bool("Enabled", &enabled);
    serializer.Bool("Visible", &visible);
    m_serializedFlags = (enabled ? kEnabled : 0) | (visible ? kVisible : 0);
    serializer.Int("group", &m_group);
    serializer.Int("displayDistance", &m_displayDistance);
    serializer.Hint("combobox [Low][Med][High]", nullptr);
    serializer.Int("priority", &m_priority);
    // The parent name belongs to the section only while parented, so a toggle alters the list of
    // fields and is reported as a change.
    const bool wasParented = m_isParented;
    serializer.Bool("is parented", &m_isParented);
    if (m_isParented != wasParented)
        serializer.Hint("changed", nullptr);
    if (m_isParented)
        serializer.String("parent name", &m_parentName);
    // The name may now be a different one, so the old pointer must not answer for it.
    if (serializer.IsReading())
        m_parent = nullptr;
    serializer.EndSection();
    // Reset is virtual: a class that overrides it decides whether a read touches the run-time
    // flags.
    if (serializer.IsReading())
        Reset();
}

void GameElement::SerializeState(Serializer& serializer, const char* section)
{
    serializer.BeginSection("GameElement", section);
    serializer.Int("statusFlags", &m_statusFlags);
    serializer.EndSection();
}

void GameElement::Reset()
{
    m_statusFlags = m_serializedFlags;
}

void GameElement::SetParent(bool parented, const std::string& parentName)
{
    m_isParented = parented;
    m_parentName = parentName;
    m_parent = nullptr;
}

Vector3 GameElement::GetWorldPosition() const
{
    // Until SetWorldTransform has been called, the element's own position stands in.
    return m_worldTransformValid ? m_worldPosition : *GetPosition();
}

Quaternion GameElement::GetWorldRotation() const
{
    return m_worldTransformValid ? m_worldRotation : *GetRotation();
}

GameElement* GameElement::FindParent()
{
    // The cached pointer is not checked against the name, so code that changes m_parentName must
    // also clear m_parent, as SetParent does.
    if (m_parent != nullptr)
        return m_parent;
    GameState* state = MainProgram::Instance()->GetCurrentState();
    MessageServer* server = MessageServer::Instance();
    if (state != nullptr && server->IsCreated())
    {
        const int messageId = server->GetMessageId(kFindMessageName);
        // The reply is a void pointer cast without adjustment, so the receiver must answer with a
        // GameElement pointer, not one to another base such as MessageListener.
        m_parent = static_cast<GameElement*>(
            server->SendMessageTo(state, messageId, const_cast<char*>(m_parentName.c_str())));
    }
    // An element never follows itself: its placement would be laid on top
    // of itself again at every update and run away.
    if (m_parent == this)
        m_parent = nullptr;
    // A failure is not cached: each later call searches and logs again.
    if (m_parent == nullptr)
        DebugError("Could not find parent object: %s\n", m_parentName.c_str());
    return m_parent;
}

Vector3 GameElement::GetParentPosition()
{
    if (!m_isParented)
        return Vector3();
    GameElement* parent = FindParent();
    return parent != nullptr ? parent->GetWorldPosition() : Vector3();
}

Quaternion GameElement::GetParentRotation()
{
    if (!m_isParented)
        return Quaternion();
    GameElement* parent = FindParent();
    return parent != nullptr ? parent->GetWorldRotation() : Quaternion();
}

bool GameElement::IsInDisplayDistance() const
{
    const Vector3 point = m_worldTransformValid ? m_worldPosition : *GetPosition();
    return GameElementSettings::IsWithin(m_displayDistance, RwGraphics::Instance()->GetCameraDistance(point));
}

void* GameElement::HandleMessage(int messageId, void* parameter)
{
    if (messageId != kShowGroupMessage || parameter == nullptr)
        return nullptr;
    int group = 0;
    // Only the run-time flags change; the saved ones keep their values. Text that does not begin
    // with a number is ignored.
    if (std::sscanf(static_cast<const char*>(parameter), "%d", &group) == 1 && group == m_group)
        m_statusFlags |= kEnabled | kVisible;
    return nullptr;
}

void GameElement::FollowParent(const Vector3& localPosition, const Quaternion& localRotation,
                               Vector3* worldPosition, Quaternion* worldRotation)
{
    // The parent's rotation turns the local offset before its position is added. A parent at (10,
    // 0, 0) with no rotation puts a local (0, 0, 2) at (10, 0, 2).
    const Vector3 parentPosition = GetParentPosition();
    const Quaternion parentRotation = GetParentRotation();
    *worldPosition = parentPosition + QuaternionToMatrix(parentRotation) * localPosition;
    *worldRotation = QuaternionMultiply(parentRotation, localRotation);
}

void GameElement::SetWorldTransform(const Vector3& position, const Quaternion& rotation)
{
    m_worldPosition = position;
    m_worldRotation = rotation;
    // Nothing in this class clears this again, so the stored transform answers from now on.
    m_worldTransformValid = true;
}
