#pragma once

#include "core/Factory.h"
#include "core/MessageListener.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "graphics/RenderObject.h"

#include <string>

// A scene object a level places and saves: it can be switched on and off,
// hidden, put in a numbered group, attached to another element by name and
// limited to a display distance from the camera.
class GameElement : public RenderObject, public MessageListener
{
public:
    // Bits of the serialized and the status flags.
    enum Flag
    {
        kEnabled = 1,
        kVisible = 2,
    };
    enum Priority
    {
        kPriorityLow = 0,
        kPriorityMed = 1,
        kPriorityHigh = 2,
    };
    // Message ids elements answer (below the message server's named ids).
    static constexpr int kResetMessage = 256;
    static constexpr int kShowGroupMessage = 257;
    static constexpr const char* kFindMessageName = "find game element";

    GameElement();
    ~GameElement() override;
    GameElement(const GameElement&) = delete;
    GameElement& operator=(const GameElement&) = delete;

    // The name the game-element registry creates this class under.
    virtual const char* GetClassName() const = 0;

    void Serialize(Serializer& serializer, const char* section) override;
    // Copies the saved flags into the run-time flags.
    virtual void Reset();
    virtual Vector3 GetWorldPosition() const;
    virtual Quaternion GetWorldRotation() const;
    // The parent's world transform; origin and identity when not parented or
    // when no element bears the parent name.
    virtual Vector3 GetParentPosition();
    virtual Quaternion GetParentRotation();
    virtual bool IsInDisplayDistance() const;
    // The run-time flags alone, apart from the parameters.
    virtual void SerializeState(Serializer& serializer, const char* section);
    // Message 257 with the element's group as decimal text enables and shows
    // it. Always answers null, so every element of a group hears it.
    void* HandleMessage(int messageId, void* parameter) override;

    int GetSerializedFlags() const { return m_serializedFlags; }
    void SetSerializedFlags(int flags) { m_serializedFlags = flags; }
    int GetStatusFlags() const { return m_statusFlags; }
    void SetStatusFlags(int flags) { m_statusFlags = flags; }
    int GetGroup() const { return m_group; }
    void SetGroup(int group) { m_group = group; }
    int GetPriority() const { return m_priority; }
    int GetDisplayDistance() const { return m_displayDistance; }
    void SetDisplayDistance(int distance) { m_displayDistance = distance; }
    bool IsParented() const { return m_isParented; }
    const std::string& GetParentName() const { return m_parentName; }
    void SetParent(bool parented, const std::string& parentName);
    // The parent found by name, kept until parameters are read again or the
    // parent is destroyed.
    GameElement* GetCachedParent() const { return m_parent; }
    bool IsWorldTransformValid() const { return m_worldTransformValid; }

    // Forgets every cached pointer to the element, so that children look
    // their parent up again; destruction does this by itself.
    static void ForgetParent(const GameElement* element);

protected:
    // Where a point and rotation local to the parent lie in the world.
    void FollowParent(const Vector3& localPosition, const Quaternion& localRotation, Vector3* worldPosition,
                      Quaternion* worldRotation);
    void SetWorldTransform(const Vector3& position, const Quaternion& rotation);

    int m_serializedFlags = kEnabled | kVisible;
    int m_statusFlags = kEnabled | kVisible;
    int m_group = 0;
    int m_priority = kPriorityHigh;
    int m_displayDistance = 0;
    bool m_worldTransformValid = false;
    Vector3 m_worldPosition;
    Quaternion m_worldRotation;
    bool m_isParented = false;
    std::string m_parentName;
    GameElement* m_parent = nullptr;

private:
    // Null when the lookup fails (logged).
    GameElement* FindParent();

    // Every live element, so that a destroyed parent can be forgotten.
    GameElement* m_previousLive = nullptr;
    GameElement* m_nextLive = nullptr;
};

// The registry of game elements, filled by
// PW_REGISTER_CLASS(GameElementRegistry, GameElement, Class).
Factory<GameElement>& GameElementRegistry();
