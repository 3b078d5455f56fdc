#pragma once

#include "core/Vector3.h"

#include <memory>

class Model;

// A small model (hat, collar) carried on a bone of another model.
class Prop
{
public:
    Prop(const char* dffFile, const char* textureFolder, Model* parent, int bone);
    Prop(const Prop&) = delete;
    Prop& operator=(const Prop&) = delete;
    virtual ~Prop();

    // The turn, in degrees about x, then y, then z, at the bone.
    void SetAngles(const Vector3& degrees) { m_angles = degrees; }
    const Vector3& GetAngles() const { return m_angles; }
    // Moves the prop onto its bone as the parent is posed now, then draws it.
    void Render();

    Model* GetModel() const { return m_model.get(); }
    Model* GetParent() const { return m_parent; }
    int GetBone() const { return m_bone; }

private:
    std::unique_ptr<Model> m_model;
    Model* m_parent;
    int m_bone;
    Vector3 m_angles;
};
