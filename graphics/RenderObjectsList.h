#pragma once

#include "graphics/Container.h"
#include "graphics/RenderObject.h"

#include <vector>

// A render object made of other render objects (not owned): every render
// object call is passed on to the members in list order. A copy shares the
// members.
class RenderObjectsList : public RenderObject, public Container
{
public:
    RenderObjectsList();
    RenderObjectsList(const RenderObjectsList&) = default;
    RenderObjectsList& operator=(const RenderObjectsList&) = default;
    ~RenderObjectsList() override = default;

    void Serialize(Serializer& serializer, const char* name) override;

    // Members take the list's position and rotation as their own (they are
    // not offset).
    void SetPosition(const Vector3& position) override;
    void SetRotation(const Quaternion& rotation) override;
    void Render() override;
    void Update(float seconds) override;

    // Only render objects other than the list itself are accepted; one may
    // be added more than once.
    bool Add(Object* object) override;
    // Removes the first entry of the object.
    bool Remove(Object* object) override;
    void Clear() override;
    int Count() const override;
    // A negative index gives the first member.
    Object* GetAt(int index) const override;

private:
    std::vector<RenderObject*> m_members;
};
