/*
 * Keeps a model's transform, animations and props, and passes them to the clump that draws it. The
 * setters store their values even without a clump; ApplyTransform hands over all three parts of
 * the transform at once. Animations are not owned: model and animation know each other, so joining
 * and leaving must be told to both sides. Props are owned and are drawn after the clump. Root
 * motion gathers in the locator until ApplyLocatorMotion moves the model by it.
 */
#include "framework/Model.h"

#include "core/MathUtil.h"
#include "core/Matrix3.h"
#include "framework/Animation.h"
#include "framework/Prop.h"
#include "graphics/BlendClump.h"
#include "platform/rw/RpHAnim.h"
#include "platform/rw/RwFrame.h"
#include "platform/rw/RwMatrix.h"

#include <algorithm>
#include <cmath>

namespace
{
// A new model faces the other way: half a turn about the vertical axis.
constexpr Quaternion kHalfTurnY(0.0f, 0.0f, 1.0f, 0.0f);

Quaternion HeadingRotation(float degrees)
{
    // A quaternion holds half the angle: 180 degrees gives cos 90 = 0 and sin 90 = 1, the same
    // turn as kHalfTurnY.
    const float half = degrees * kDegToRad * 0.5f;
    return Quaternion(std::cos(half), 0.0f, std::sin(half), 0.0f);
}
}

Model::Model() : m_orientation(kHalfTurnY)
{
}

Model::~Model()
{
    // The animations hold pointers to this model as their user, so they must be told before it
    // goes.
    LeaveAllAnimations();
    m_props.clear();
    m_clump.reset();
}

bool Model::Load(const char* dffFile, const char* textureFolder)
{
    // The old clump and animations go first, so they are lost even if the new file cannot be
    // loaded. Props and the stored transform stay.
    Unload();
    if (m_clump == nullptr)
        m_clump = std::make_unique<BlendClump>();
    return m_clump->LoadClump(dffFile, textureFolder, 0);
}

void Model::Unload()
{
    LeaveAllAnimations();
    m_clump.reset();
}

void Model::Reset()
{
    ResetTransform();
    m_locator.SetAnimation(nullptr);
    m_ended = false;
    m_motionScale = Vector3(1.0f, 1.0f, 1.0f);
}

void Model::UpdateClump(float seconds)
{
    if (m_clump != nullptr)
        m_clump->Update(seconds);
}

void Model::ResetTransform()
{
    m_position = Vector3();
    m_scale = Vector3(1.0f, 1.0f, 1.0f);
    // A reset model gets no rotation, unlike a new one, which starts with the half turn.
    m_orientation = kIdentityQuaternion;
    ApplyTransform(0.0f);
}

void Model::SetPosition(float x, float y, float z)
{
    m_position = Vector3(x, y, z);
    if (m_clump == nullptr)
        return;
    m_clump->SetPosition(m_position);
    // Zero seconds: the clump is updated for its new place without any time passing.
    UpdateClump(0.0f);
}

void Model::PlaceAt(float x, float y, float z)
{
    m_position = Vector3(x, y, z);
    m_orientation = kIdentityQuaternion;
    if (m_clump == nullptr)
        return;
    m_clump->SetPosition(m_position);
    m_clump->SetRotation(m_orientation);
    UpdateClump(0.0f);
}

void Model::SetOrientation(const Quaternion& orientation)
{
    m_orientation = orientation;
    if (m_clump == nullptr)
        return;
    m_clump->SetRotation(m_orientation);
    UpdateClump(0.0f);
}

void Model::Rotate(float degX, float degY, float degZ)
{
    // The three angles go to the Euler conversion in this order, as the
    // scene files and the games that call it expect.
    const Quaternion turn = QuaternionFromEuler(degX * kDegToRad, degY * kDegToRad, degZ * kDegToRad);
    // The order of the operands matters: the new turn is the first one and the orientation so far
    // the second.
    SetOrientation(QuaternionMultiply(turn, m_orientation));
}

void Model::SetScale(float x, float y, float z)
{
    m_scale = Vector3(x, y, z);
    if (m_clump == nullptr)
        return;
    m_clump->SetScale(m_scale);
    UpdateClump(0.0f);
}

void Model::ApplyTransform(float seconds)
{
    if (m_clump == nullptr)
        return;
    m_clump->SetPosition(m_position);
    m_clump->SetRotation(m_orientation);
    m_clump->SetScale(m_scale);
    UpdateClump(seconds);
}

void Model::ApplyLocatorMotion()
{
    if (m_locator.GetAnimation() == nullptr)
        return;
    // The motion is collected in the model's own axes, so it is turned first and scaled along the
    // outer axes after. With a half turn about y, a motion of 2 in z becomes -2, and a z scale of
    // 0.5 moves the model by -1.
    const Vector3 v = QuaternionToMatrix(m_orientation).MultiplyVector(m_locator.GetTranslation());
    m_position.x += v.x * m_motionScale.x;
    m_position.y += v.y * m_motionScale.y;
    m_position.z += v.z * m_motionScale.z;
    // Without this the same distance would be added again on the next call. It also happens for a
    // model without a clump.
    m_locator.ResetMotion();
    if (m_clump == nullptr)
        return;
    m_clump->SetPosition(m_position);
    UpdateClump(0.0f);
}

void Model::ShowWithHeading(const Vector3& position)
{
    m_orientation = HeadingRotation(m_heading);
    if (m_clump == nullptr)
        return;
    // Only the clump goes to the given place; m_position keeps its value, and the next SetPosition
    // or ApplyTransform puts the clump back under it.
    m_clump->SetPosition(position);
    m_clump->SetRotation(m_orientation);
    m_clump->SetScale(m_scale);
    UpdateClump(0.0f);
}

void Model::Render(int /*pass*/)
{
    if (m_clump == nullptr)
        return;
    Animation* added = nullptr;
    Animation* primary = nullptr;
    Animation* secondary = nullptr;
    for (Animation* animation : m_animations)
    {
        // Finds the two heaviest animations in one pass. Weights 0.3, 0.7 and 0.5, none of them
        // added, make 0.3 primary, then 0.7 primary with 0.3 second, and finally 0.5 second.
        const float weight = animation->GetWeight();
        if (weight <= 0.0f)
            continue;
        if (animation->IsAdded() && (added == nullptr || weight > added->GetWeight()))
        {
            added = animation;
            continue;
        }
        // Ties keep the earlier animation.
        if (primary == nullptr)
        {
            primary = animation;
        }
        else if (weight > primary->GetWeight())
        {
            secondary = primary;
            primary = animation;
        }
        else if (secondary == nullptr || weight > secondary->GetWeight())
        {
            secondary = animation;
        }
    }
    // With no primary animation the clump is given nothing new, and an added animation is not
    // applied by itself.
    if (primary != nullptr)
    {
        m_clump->SetAnimation(primary->GetIndex(), primary->GetTime());
        // A primary at full weight hides the second one. Otherwise the blend gets the primary's
        // own weight, 0.7 in a mix of 0.7 and 0.5.
        if (primary->GetWeight() < 1.0f && secondary != nullptr)
            m_clump->SetBlendAnimation(secondary->GetIndex(), secondary->GetTime(), primary->GetWeight());
        if (added != nullptr)
            m_clump->SetAddedAnimation(added->GetIndex(), added->GetTime());
    }
    m_clump->Render();
    for (const std::unique_ptr<Prop>& prop : m_props)
        prop->Render();
}

void Model::StartRootMotion(Animation* locatorAnimation)
{
    // Also drops motion left from the animation before. Null ends the tracking, and
    // ApplyLocatorMotion then does nothing.
    m_locator.SetAnimation(locatorAnimation);
    if (locatorAnimation != nullptr)
        locatorAnimation->Restart();
    m_ended = false;
}

bool Model::AddAnimation(Animation* animation)
{
    if (animation == nullptr)
        return false;
    // Duplicates are not filtered: an animation added twice is listed twice and needs two
    // RemoveAnimation calls.
    m_animations.push_back(animation);
    animation->AddUser(this);
    return true;
}

bool Model::RemoveAnimation(Animation* animation)
{
    const auto it = std::find(m_animations.begin(), m_animations.end(), animation);
    if (it == m_animations.end())
        return false;
    m_animations.erase(it);
    animation->RemoveUser(this);
    return true;
}

bool Model::HasAnimation(const Animation* animation) const
{
    return std::find(m_animations.begin(), m_animations.end(), animation) != m_animations.end();
}

void Model::ClearAnimations()
{
    LeaveAllAnimations();
}

void Model::ClearAnimationWeights()
{
    for (Animation* animation : m_animations)
        animation->SetWeight(0.0f);
}

void Model::LeaveAllAnimations()
{
    std::vector<Animation*> animations;
    // The member list is emptied before the animations are told, so a call back into this model
    // cannot disturb the loop.
    animations.swap(m_animations);
    for (Animation* animation : animations)
        animation->RemoveUser(this);
}

void Model::ForgetAnimation(const Animation* animation)
{
    // Removes every entry of the animation and, unlike RemoveAnimation, does not call RemoveUser.
    m_animations.erase(std::remove(m_animations.begin(), m_animations.end(), animation), m_animations.end());
}

void Model::AddProp(Prop* prop)
{
    // The model takes ownership, so a prop must be handed over once only and not deleted by the
    // caller.
    if (prop != nullptr)
        m_props.emplace_back(prop);
}

void Model::RemoveProp(Prop* prop)
{
    const auto it = std::find_if(m_props.begin(), m_props.end(),
                                 [prop](const std::unique_ptr<Prop>& held) { return held.get() == prop; });
    if (it != m_props.end())
        m_props.erase(it);
    else
        delete prop;  // handed over to be removed, so it goes either way
}

void Model::DeleteProps()
{
    m_props.clear();
}

Prop* Model::GetProp(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_props.size()))
        return nullptr;
    // The index is a place in the list: removing a prop moves those after it down by one.
    return m_props[static_cast<size_t>(index)].get();
}

bool Model::GetBoneMatrix(RwMatrix& out, int bone) const
{
    RpHAnimHierarchy* hierarchy = m_clump != nullptr ? m_clump->GetHierarchy() : nullptr;
    // Valid bones run from 0 to numNodes - 1. On failure out is left untouched.
    if (hierarchy == nullptr || bone < 0 || bone >= hierarchy->numNodes)
        return false;
    RwMatrix* matrices = RpHAnimHierarchyGetMatrixArray(hierarchy);
    if (matrices == nullptr)
        return false;
    out = matrices[bone];
    return true;
}

void Model::AttachToBone(Model& other, int bone, const Vector3& degrees)
{
    RwMatrix matrix;
    RwFrame* frame = other.GetFrame();
    if (frame == nullptr || !GetBoneMatrix(matrix, bone))
        return;
    const RwV3d xAxis{1.0f, 0.0f, 0.0f};
    const RwV3d yAxis{0.0f, 1.0f, 0.0f};
    const RwV3d zAxis{0.0f, 0.0f, 1.0f};
    // Each rotation is put in front of what the matrix already holds, so the offset works in the
    // bone's own axes: about z first, then y, then x, and the bone's matrix last.
    RwMatrixRotate(&matrix, &xAxis, degrees.x, rwCOMBINEPRECONCAT);
    RwMatrixRotate(&matrix, &yAxis, degrees.y, rwCOMBINEPRECONCAT);
    RwMatrixRotate(&matrix, &zAxis, degrees.z, rwCOMBINEPRECONCAT);
    // Replaces the whole transform of the other model's frame; its stored position and orientation
    // do not change.
    RwFrameTransform(frame, &matrix, rwCOMBINEREPLACE);
}

int Model::GetHierarchyFlags() const
{
    RpHAnimHierarchy* hierarchy = m_clump != nullptr ? m_clump->GetHierarchy() : nullptr;
    return hierarchy != nullptr ? RpHAnimHierarchyGetFlags(hierarchy) : 0;
}

RwFrame* Model::GetFrame() const
{
    return m_clump != nullptr ? m_clump->GetFrame() : nullptr;
}
