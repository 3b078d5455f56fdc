/*
 * Steers a camera with the mouse. Activate subscribes to the input controller, OnInput turns mouse
 * movement and held buttons into changes of position and angles, and Apply writes these into a
 * frame. While an orbit target is in use, OnInput changes the position alone and leaves the angles
 * as they are. Angles are radians throughout.
 */
#include "graphics/FreeCameraControl.h"

#include "app/input/InputController.h"
#include "app/input/InputMapperDefault.h"
#include "core/Debug.h"
#include "core/Serializer.h"
#include "graphics/Frame.h"
#include "graphics/RenderObject.h"

#include <cmath>

PW_REGISTER_CLASS(CameraControlRegistry, CameraControl, FreeCameraControl)

namespace
{
// Mouse buttons in the held-buttons action.
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;
// The same number as kShiftKey, but this is a bit in the held-buttons mask and that is a key code.
constexpr int kMiddleButton = 16;
// Virtual-key code of Shift.
constexpr int kShiftKey = 16;
// Every player: the mouse belongs to no one.
constexpr int kAnyPlayer = -1;

const Vector3 kAxisX(1.0f, 0.0f, 0.0f);
const Vector3 kAxisY(0.0f, 1.0f, 0.0f);
const Vector3 kAxisZ(0.0f, 0.0f, 1.0f);
}

// OnInput reads the target's position through this pointer, so it must be set to null before the
// target is deleted.
RenderObject* FreeCameraControl::s_orbitTarget = nullptr;

FreeCameraControl::~FreeCameraControl()
{
    // A camera deleted while still listening would be called after its end.
    if (m_active)
        Deactivate();
}

void FreeCameraControl::Serialize(Serializer& serializer, const char* /*name*/)
{
    serializer.BeginSection("Free Camera", GetName());
    serializer.Vector("Position", &m_position);
    serializer.Hint("angle", "");
    serializer.Float("Angle X", &m_angleX);
    serializer.Hint("angle", "");
    serializer.Float("Angle Y", &m_angleY);
    serializer.Hint("angle", "");
    serializer.Float("Angle Z", &m_angleZ);
    serializer.Float("Move Speed", &m_moveSpeed);
    serializer.Float("Rotation Speed", &m_rotationSpeed);
    serializer.EndSection();
}

// Nothing moves here; the mouse is handled in OnInput.
void FreeCameraControl::Update(float /*seconds*/)
{
}

bool FreeCameraControl::Activate()
{
    // A second Activate must not register the same listener twice.
    if (!m_active)
        InputController::Instance()->RegisterInputListener(this);
    m_active = true;
    return true;
}

bool FreeCameraControl::Deactivate()
{
    InputController::Instance()->UnregisterInputListener(this);
    m_active = false;
    return true;
}

Quaternion* FreeCameraControl::GetRotation()
{
    DebugAlert("NOT IMPLEMENTED");
    m_rotation = kIdentityQuaternion;
    return &m_rotation;
}

void FreeCameraControl::SetAngles(float x, float y, float z)
{
    m_angleX = x;
    m_angleY = y;
    m_angleZ = z;
}

void FreeCameraControl::Apply(Frame& frame)
{
    // The first call replaces last frame's matrix; the others add to it in the order Z, X, Y. The
    // translation comes last so that the rotations turn the camera about itself and not its
    // position about the origin.
    frame.SetRotation(kAxisZ, m_angleZ);
    frame.Rotate(kAxisX, m_angleX, rwCOMBINEPOSTCONCAT);
    frame.Rotate(kAxisY, m_angleY, rwCOMBINEPOSTCONCAT);
    frame.Translate(m_position, rwCOMBINEPOSTCONCAT);
}

bool FreeCameraControl::OnInput(float seconds)
{
    InputController* input = InputController::Instance();
    const float dx = static_cast<float>(static_cast<int>(input->GetValue(InputMapperDefault::kMouseDeltaX, kAnyPlayer)));
    const float dy = static_cast<float>(static_cast<int>(input->GetValue(InputMapperDefault::kMouseDeltaY, kAnyPlayer)));
    const int buttons = static_cast<int>(input->GetValue(InputMapperDefault::kButtonsHeld, kAnyPlayer));
    const int shiftPressed = static_cast<int>(input->GetValue(InputMapperDefault::kKeyPressed, kShiftKey));

    if (shiftPressed == 0 && s_orbitTarget != nullptr)
    {
        // The offset from the target is split into a unit direction and a distance, so that
        // turning and zooming can change one without the other.
        const Vector3 target = *s_orbitTarget->GetPosition();
        Vector3 direction = m_position - target;
        float distance = direction.Length();
        if (distance > 0.0f)
            direction = direction / distance;
        // The right button wins over the left. Turning keeps the direction's length, so the
        // distance holds: 0.02 seconds, a movement of 10 and the default speed 0.5 give 0.1
        // radians.
        if ((buttons & kRightButton) != 0)
        {
            direction = QuaternionRotateVector(
                QuaternionFromAxisAngle(seconds * dy * m_rotationSpeed, kAxisX), direction);
            direction = QuaternionRotateVector(
                QuaternionFromAxisAngle(seconds * dx * m_rotationSpeed, kAxisY), direction);
        }
        else if ((buttons & kLeftButton) != 0)
        {
            // With the default speed 100, the same movement adds 0.02 * 10 * 100 = 20 units.
            distance += seconds * dy * m_moveSpeed;
        }
        m_position = target + direction * distance;
        return true;
    }

    // One button acts per call, in the order right, left, middle.
    if ((buttons & kRightButton) != 0)
    {
        // The z axis turned by angle X and then angle Y; with both at zero it is (0, 0, 1). Angle
        // Z is absent because a roll about the view axis does not change it.
        const Vector3 view(std::sin(m_angleY) * std::cos(m_angleX), -std::sin(m_angleX),
                           std::cos(m_angleY) * std::cos(m_angleX));
        m_position -= view * (seconds * m_moveSpeed * dy);
    }
    else if ((buttons & kLeftButton) != 0)
    {
        m_angleY -= seconds * dx * m_rotationSpeed;
        m_angleX += seconds * dy * m_rotationSpeed;
    }
    else if ((buttons & kMiddleButton) != 0)
    {
        // Sliding needs the camera's own up and right, which a roll does change, so all three
        // angles go in here, unlike in the view vector above.
        const Quaternion q = QuaternionMultiply(QuaternionMultiply(QuaternionFromAxisAngle(m_angleY, kAxisY),
                                                                   QuaternionFromAxisAngle(m_angleX, kAxisX)),
                                                QuaternionFromAxisAngle(m_angleZ, kAxisZ));
        const Vector3 up = QuaternionRotateVector(q, kAxisY);
        const Vector3 right = QuaternionRotateVector(q, kAxisX);
        m_position -= up * (seconds * m_moveSpeed * dy);
        m_position -= right * (seconds * m_moveSpeed * dx);
    }
    return true;
}
