/*
 * Plays a keyframed camera path through a RenderWare interpolator. Update advances the time and
 * moves the interpolator, and Apply turns the pose of node 0 into the matrix of the given frame.
 * The path clump is used only for its frame matrix, which places the path. When the animation
 * cannot be read or the interpolator cannot be created, m_interpolator stays null and both steps
 * do nothing.
 */
#include "graphics/SplineCameraControl.h"

#include "core/Debug.h"
#include "core/Serializer.h"
#include "graphics/Clump.h"
#include "graphics/Frame.h"
#include "platform/rw/RtAnim.h"
#include "platform/rw/RwFrame.h"

PW_REGISTER_CLASS(CameraControlRegistry, CameraControl, SplineCameraControl)

SplineCameraControl::SplineCameraControl() : SplineCameraControl(kPathModel, kPathAnimation)
{
}

SplineCameraControl::SplineCameraControl(const char* model, const char* animation)
    : m_pathClump(std::make_unique<Clump>())
{
    m_pathClump->LoadClump(model, "", kClumpLoadBindPose);
    m_pathAnimation = RtAnimAnimationRead(animation);
    if (m_pathAnimation == nullptr)
        return;
    m_interpolator = RtAnimInterpolatorCreate(RtAnimAnimationGetNumNodes(m_pathAnimation), kRpHAnimStdKeyFrameStreamSize);
    if (m_interpolator == nullptr)
        return;
    RtAnimInterpolatorSetCurrentAnim(m_interpolator, m_pathAnimation);
    RtAnimInterpolatorSetCurrentTime(m_interpolator, 0.0f);
}

SplineCameraControl::~SplineCameraControl()
{
    // The interpolator refers to the animation, so it goes first.
    if (m_interpolator != nullptr)
        RtAnimInterpolatorDestroy(m_interpolator);
    if (m_pathAnimation != nullptr)
        RtAnimAnimationDestroy(m_pathAnimation);
}

void SplineCameraControl::Serialize(Serializer& serializer, const char* /*name*/)
{
    serializer.BeginSection("SplineCameraControl", GetName());
    serializer.Float("speed", &m_speed);
    serializer.EndSection();
}

void SplineCameraControl::Update(float seconds)
{
    if (m_interpolator == nullptr)
        return;
    const float duration = RtAnimAnimationGetDuration(m_pathAnimation);
    // The time stops growing once it has passed the end; Activate sets it back.
    if (m_time > duration)
        return;
    m_time += seconds * m_speed;
    // The step that overshoots is not passed on. With a duration of 5, going from 4.99 to 5.01
    // leaves the pose of 4.99 standing.
    if (m_time <= duration)
        RtAnimInterpolatorSetCurrentTime(m_interpolator, m_time);
}

bool SplineCameraControl::Activate()
{
    // Only the time is reset here; the interpolator follows at the next Update.
    m_time = 0.0f;
    return true;
}

Vector3* SplineCameraControl::GetPosition()
{
    DebugAlert("SplineCameraControl::GetPosition not implemented\n");
    m_position = Vector3();
    return &m_position;
}

Quaternion* SplineCameraControl::GetRotation()
{
    DebugAlert("SplineCameraControl::GetRotation not implemented\n");
    m_rotation = kIdentityQuaternion;
    return &m_rotation;
}

void SplineCameraControl::Apply(Frame& frame)
{
    RwFrame* target = frame.GetRwFrame();
    const RtAnimInterpFrame* node = m_interpolator != nullptr ? RtAnimInterpolatorGetInterpFrame(m_interpolator, 0)
                                                               : nullptr;
    if (target == nullptr || node == nullptr)
        return;
    RwMatrix* matrix = RwFrameGetMatrix(target);
    RtAnimInterpFrameToMatrix(node, matrix);
    // Post-concatenation applies the node's pose first and the path model's placement after it, so
    // moving the model moves the whole path.
    if (const RwMatrix* place = m_pathClump->GetFrameMatrix())
        RwMatrixTransform(matrix, place, rwCOMBINEPOSTCONCAT);
    // The frame's own matrix was written in place, so RenderWare must be told: its flags are
    // worked out again, and the frame is marked so that attached objects such as the camera
    // follow.
    RwMatrixUpdate(matrix);
    RwMatrixOptimize(matrix);
    RwFrameUpdateObjects(target);
}
