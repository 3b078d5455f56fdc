/*
 * Passes placement calls on to a RenderWare frame, converting vectors and angles on the way. The
 * Set forms call the general ones with rwCOMBINEREPLACE, which discards the whole matrix and not
 * just the matching part: SetTranslation after SetRotation loses the rotation. To combine several,
 * begin with one Set call and concatenate the rest. The Set forms also leave the check for a
 * missing frame to the general ones.
 */
#include "graphics/Frame.h"

#include "core/Debug.h"
#include "core/MathUtil.h"
#include "platform/rw/RwFrame.h"

#include <cstdint>

namespace
{
RwV3d ToRw(const Vector3& v)
{
    return RwV3d{v.x, v.y, v.z};
}

void DumpMatrix(const RwMatrix* m)
{
    DebugPrintf("    right: %f %f %f\n", static_cast<double>(m->right.x), static_cast<double>(m->right.y),
                static_cast<double>(m->right.z));
    DebugPrintf("       up: %f %f %f\n", static_cast<double>(m->up.x), static_cast<double>(m->up.y),
                static_cast<double>(m->up.z));
    DebugPrintf("       at: %f %f %f\n", static_cast<double>(m->at.x), static_cast<double>(m->at.y),
                static_cast<double>(m->at.z));
    DebugPrintf("      pos: %f %f %f\n", static_cast<double>(m->pos.x), static_cast<double>(m->pos.y),
                static_cast<double>(m->pos.z));
}
}

void Frame::Reset()
{
    if (m_frame != nullptr)
        RwFrameSetIdentity(m_frame);
}

void Frame::Translate(const Vector3& offset, RwOpCombineType combine)
{
    if (m_frame == nullptr)
        return;
    const RwV3d v = ToRw(offset);
    RwFrameTranslate(m_frame, &v, combine);
}

void Frame::SetTranslation(const Vector3& position)
{
    Translate(position, rwCOMBINEREPLACE);
}

void Frame::Rotate(const Vector3& axis, float radians, RwOpCombineType combine)
{
    if (m_frame == nullptr)
        return;
    const RwV3d v = ToRw(axis);
    // RwFrameRotate takes degrees, so pi / 2 is passed on as 90.
    RwFrameRotate(m_frame, &v, radians * kRadToDeg, combine);
}

void Frame::SetRotation(const Vector3& axis, float radians)
{
    Rotate(axis, radians, rwCOMBINEREPLACE);
}

void Frame::SetRotation(const Quaternion& rotation)
{
    float angle = 0.0f;
    Vector3 axis;
    QuaternionToAxisAngle(rotation, angle, axis);
    // A rotation by zero has no axis of its own, so a fixed unit axis is used. The call is still
    // needed, because it replaces the old matrix with the identity.
    if (angle != 0.0f)
        SetRotation(axis, angle);
    else
        SetRotation(Vector3(1.0f, 0.0f, 0.0f), 0.0f);
}

void Frame::Scale(float x, float y, float z, RwOpCombineType combine)
{
    if (m_frame == nullptr)
        return;
    const RwV3d v{x, y, z};
    RwFrameScale(m_frame, &v, combine);
}

void Frame::SetScale(float x, float y, float z)
{
    Scale(x, y, z, rwCOMBINEREPLACE);
}

void Frame::Dump(const char* name) const
{
    DebugPrintf("Frame %s\n", name != nullptr ? name : "");
    if (m_frame == nullptr)
        return;
    DebugPrintf("  LTM\n");
    DumpMatrix(RwFrameGetLTM(m_frame));
    DebugPrintf("  Matrix\n");
    DumpMatrix(RwFrameGetMatrix(m_frame));
    // Addresses are printed so that frames can be matched between dumps; a frame without a parent
    // shows 0.
    DebugPrintf("  parent: %llx\n",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(RwFrameGetParent(m_frame))));
    DebugPrintf("  root: %llx\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(RwFrameGetRoot(m_frame))));
}
