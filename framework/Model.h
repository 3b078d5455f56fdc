#pragma once

#include "core/Color.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "framework/Locator.h"

#include <memory>
#include <vector>

class Animation;
class BlendClump;
class Prop;
struct RwFrame;
struct RwMatrix;

// A 3D model of the handheld layer: a blending clump placed by position,
// orientation and scale (angles in degrees), showing the registered
// animations that carry weight, moved by root motion through its locator,
// and carrying props on its bones.
class Model
{
public:
    Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;
    // Deletes the clump and the props; the animations only leave the list.
    virtual ~Model();

    // Transform, locator, end flag and motion scale back to their start.
    virtual void Reset();
    // Forgets the animations and deletes the clump.
    virtual void Unload();
    // Pushes position, orientation and scale and advances the clump.
    virtual void ApplyTransform(float seconds);
    virtual void Render(int pass = 0);

    // Unloads, then loads the clump; false when it has no skeleton or
    // could not be read (a missing file leaves the stand-in model).
    bool Load(const char* dffFile, const char* textureFolder);
    void ResetTransform();
    void SetPosition(float x, float y, float z);
    // Position with the identity orientation.
    void PlaceAt(float x, float y, float z);
    void SetOrientation(const Quaternion& orientation);
    // Turns by the angles (degrees) on top of the present orientation.
    void Rotate(float degX, float degY, float degZ);
    void SetScale(float x, float y, float z);
    // Only the heading (degrees) changes; callers build their turn from it.
    void Turn(float degrees) { m_heading += degrees; }
    void SetHeading(float degrees) { m_heading = degrees; }
    float GetHeading() const { return m_heading; }
    void SetMotionScale(float x, float y, float z) { m_motionScale = Vector3(x, y, z); }
    const Vector3& GetMotionScale() const { return m_motionScale; }
    // Moves the model by the root motion its locator collected, turned by
    // the orientation and scaled by the motion scale.
    void ApplyLocatorMotion();
    // Shows the model at position, turned about the vertical axis by the
    // heading (which becomes the orientation); the position is not stored.
    void ShowWithHeading(const Vector3& position);
    // On the ground of the top-down maps: (x, 0, z), turned by the heading.
    void ApplyGroundTransform() { ShowWithHeading(Vector3(m_position.x, 0.0f, m_position.z)); }

    // An animation starts: the locator follows the root motion of its
    // locator animation (restarted) or detaches without one, and the end
    // flag clears.
    void StartRootMotion(Animation* locatorAnimation);

    bool AddAnimation(Animation* animation);
    bool RemoveAnimation(Animation* animation);
    bool HasAnimation(const Animation* animation) const;
    bool HasAnimations() const { return !m_animations.empty(); }
    void ClearAnimations();
    void ClearAnimationWeights();
    const std::vector<Animation*>& GetAnimations() const { return m_animations; }

    // The model owns its props. A prop handed to RemoveProp is deleted,
    // whether or not it was added.
    void AddProp(Prop* prop);
    void RemoveProp(Prop* prop);
    void DeleteProps();
    Prop* GetProp(int index) const;
    int GetPropCount() const { return static_cast<int>(m_props.size()); }

    // The bone's world matrix as last posed; false when there is no such bone.
    bool GetBoneMatrix(RwMatrix& out, int bone) const;
    // Puts the other model's clump on the bone, turned by degrees about x,
    // then y, then z in the bone's own space.
    void AttachToBone(Model& other, int bone, const Vector3& degrees);
    int GetHierarchyFlags() const;
    RwFrame* GetFrame() const;
    BlendClump* GetClump() const { return m_clump.get(); }

    // Lighting of the scene that shows the model; this renderer lights
    // models by its own lights, so the values are taken and not used.
    void SetLightMask(int /*mask*/) {}
    void SetMaterialColors(const Color& /*emissive*/, const Color& /*ambient*/, const Color& /*diffuse*/,
                           const Color& /*specular*/)
    {
    }

    // Set by a caller that cuts the playing animation short; cleared by
    // Reset and whenever a new animation starts.
    void SetEndFlag(bool ended) { m_ended = ended; }
    bool IsEndFlagSet() const { return m_ended; }

    const Vector3& GetPosition() const { return m_position; }
    const Quaternion& GetOrientation() const { return m_orientation; }
    const Vector3& GetScale() const { return m_scale; }
    Locator& GetLocator() { return m_locator; }

private:
    friend class Animation;

    // The animation went away: every entry of it leaves the list.
    void ForgetAnimation(const Animation* animation);
    void LeaveAllAnimations();
    void UpdateClump(float seconds);

    Vector3 m_position;
    Quaternion m_orientation;
    Vector3 m_scale{1.0f, 1.0f, 1.0f};
    std::unique_ptr<BlendClump> m_clump;
    float m_heading = 0.0f;
    Locator m_locator;
    Vector3 m_motionScale{1.0f, 1.0f, 1.0f};
    bool m_ended = false;
    std::vector<std::unique_ptr<Prop>> m_props;
    std::vector<Animation*> m_animations;
};
