#pragma once

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "platform/rw/RwTypes.h"

struct RwFrame;

// Places things through one renderer frame that it does not own. Angles are
// radians; combine is the renderer's: replace, pre- or post-concatenate.
class Frame
{
public:
    Frame() = default;
    explicit Frame(RwFrame* frame) : m_frame(frame) {}

    void SetRwFrame(RwFrame* frame) { m_frame = frame; }
    RwFrame* GetRwFrame() const { return m_frame; }

    // Every operation does nothing without a frame.
    void Reset();
    void Translate(const Vector3& offset, RwOpCombineType combine);
    void SetTranslation(const Vector3& position);
    void Rotate(const Vector3& axis, float radians, RwOpCombineType combine);
    void SetRotation(const Vector3& axis, float radians);
    // Replaces the matrix with the rotation about the quaternion's axis.
    void SetRotation(const Quaternion& rotation);
    void Scale(float x, float y, float z, RwOpCombineType combine);
    void SetScale(float x, float y, float z);
    // Logs the world and modelling matrices and the parent and root frames.
    void Dump(const char* name) const;

private:
    RwFrame* m_frame = nullptr;
};
