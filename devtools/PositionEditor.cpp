/*
 * Turns mouse and key input into edits of one object and draws the handles for it. SetTarget
 * decides what is edited, a proxy or the target itself, and puts it in m_edited; while that is
 * null, input and drawing do nothing. With Ctrl held, OnInput runs the keys, the pick, the grab
 * and then a turn or a move, and writes rotation and position back last. Hit testing and drawing
 * share HandleRotation, GizmoScale and RingPoint, so a handle is grabbed where it is seen. The ray
 * picker is one static shared by all editors.
 */
#include "devtools/PositionEditor.h"

#include "app/input/InputController.h"
#include "app/input/InputMapperDefault.h"
#include "core/Color.h"
#include "core/Debug.h"
#include "core/MainProgram.h"
#include "core/MathUtil.h"
#include "core/Matrix3.h"
#include "core/MessageListener.h"
#include "core/MessageServer.h"
#include "core/Serializer.h"
#include "devtools/PositionEditorProxy.h"
#include "graphics/Camera.h"
#include "graphics/Immediate3DCache.h"
#include "graphics/RenderObject.h"
#include "graphics/RenderStateStack.h"
#include "graphics/RwGraphics.h"
#include "graphics/WireframeCone.h"
#include "graphics/WireframeCylinder.h"
#include "platform/os/VirtualKeys.h"
#include "platform/rw/RwCamera.h"
#include "platform/rw/RwMatrix.h"
#include "scene/GameElement.h"

#include <cmath>
#include <utility>

namespace
{
// The mouse belongs to no player.
constexpr int kAnyPlayer = -1;
// Bits of the held and pressed mouse-button actions.
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;
// Points this close to the camera plane or behind it have no place on the
// screen.
constexpr float kMinProjectedDepth = 1e-4f;

// Indexed by handle, so the order must match kHandleX, kHandleY and kHandleZ.
const Vector3 kAxes[PositionEditor::kHandleCount] = {
    Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f)};
// Handles are tested and drawn Z first, so that of several under the mouse
// the X handle, tested last, wins.
constexpr int kHandleOrder[PositionEditor::kHandleCount] = {PositionEditor::kHandleZ, PositionEditor::kHandleY,
                                                            PositionEditor::kHandleX};

PositionEditor::RayPicker& InstalledPicker()
{
    // Built on first use and empty until SetRayPicker fills it, so it must be tested before it is
    // called.
    static PositionEditor::RayPicker picker;
    return picker;
}

float InputValue(int action, int player)
{
    return InputController::Instance()->GetValue(action, player);
}

// Key actions take the key code in the argument that the mouse actions use for the player.
bool KeyPressed(int code)
{
    return InputValue(InputMapperDefault::kKeyPressed, code) != 0.0f;
}

bool KeyHeld(int code)
{
    return InputValue(InputMapperDefault::kKeyHeld, code) != 0.0f;
}

// Null when there is no current camera or it has no RwCamera yet; callers must test for it.
RwCamera* CurrentRwCamera()
{
    Camera* camera = RwGraphics::Instance()->GetCamera();
    return camera != nullptr ? camera->GetRwCamera() : nullptr;
}

// A position in fractions of the camera image. Points outside the view fall below 0 or above 1 and
// are still valid for distance tests.
struct ScreenPoint
{
    float x = 0.0f;
    float y = 0.0f;
};

// Fractions 0..1 of the camera from its top left; false for a point the
// camera cannot show on its screen (behind it).
bool ProjectToScreen(RwCamera* camera, const Vector3& point, ScreenPoint& screen)
{
    const RwV3d in{point.x, point.y, point.z};
    RwV3d out{};
    // The view matrix yields x and y still multiplied by depth under perspective, so they become
    // fractions only after the division below: (2, 1, 4) gives (0.5, 0.25), the middle across and
    // a quarter down.
    RwV3dTransformPoints(&out, &in, 1, RwCameraGetViewMatrix(camera));
    if (RwCameraGetProjection(camera) == rwPARALLEL)
    {
        screen = {out.x, out.y};
        return true;
    }
    // Written as a negated comparison so that a NaN depth is rejected too. It also keeps the
    // division below away from zero.
    if (!(out.z > kMinProjectedDepth))
        return false;
    screen = {out.x / out.z, out.y / out.z};
    return true;
}

// Projects p onto the line and clamps the foot to the segment. For p (0.5, 0.1) and a segment from
// (0, 0) to (1, 0), t is 0.5 and the distance 0.1.
float DistanceToSegment(const ScreenPoint& p, const ScreenPoint& start, const ScreenPoint& end)
{
    const float ex = end.x - start.x;
    const float ey = end.y - start.y;
    const float lengthSquared = ex * ex + ey * ey;
    // For a segment of no length t stays 0, which gives the distance to its start and avoids
    // dividing by zero.
    float t = 0.0f;
    if (lengthSquared > 0.0f)
        t = ((p.x - start.x) * ex + (p.y - start.y) * ey) / lengthSquared;
    if (t < 0.0f)
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    return std::hypot(p.x - (start.x + t * ex), p.y - (start.y + t * ey));
}

// A segment hit needs both ends on the screen.
bool SegmentNear(RwCamera* camera, const ScreenPoint& mouse, const Vector3& from, const Vector3& to, float limit)
{
    ScreenPoint a;
    ScreenPoint b;
    if (!ProjectToScreen(camera, from, a) || !ProjectToScreen(camera, to, b))
        return false;
    return DistanceToSegment(mouse, a, b) < limit;
}

// Point k of a circle in the local XY plane, turned by the rotation and moved to the centre. With
// kRingStep a hundredth of a full turn, k = 25 lies on local Y and k = 100 falls back on k = 0,
// closing the ring.
Vector3 RingPoint(const Vector3& centre, const Quaternion& rotation, float radius, int k)
{
    const float a = static_cast<float>(k) * PositionEditor::kRingStep;
    return centre + QuaternionRotateVector(rotation, Vector3(radius * std::cos(a), radius * std::sin(a), 0.0f));
}

// Keeps a rotation a rotation: a quaternion that has drifted from unit
// length would scale and shear the object.
Quaternion Normalised(const Quaternion& q)
{
    const float length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    // Zero and NaN lengths fail the first test and infinite ones the second; dividing by them
    // would spoil the object's rotation for good, as each turn builds on the last.
    if (!(length > 0.0f) || !std::isfinite(length))
        return kIdentityQuaternion;
    return Quaternion(q.w / length, q.x / length, q.y / length, q.z / length);
}
}

PositionEditor::PositionEditor()
{
    // Registers a plain pointer to this object, which the destructor has to take back before the
    // memory goes away.
    InputController::Instance()->PushInputListener(this);
}

PositionEditor::~PositionEditor()
{
    InputController::Instance()->UnregisterInputListener(this);
}

void PositionEditor::Serialize(Serializer& serializer, const char* section)
{
    // Only the speeds and the axis locks are listed. Target, mode, axes choice and drag state are
    // not part of the serialized data.
    serializer.BeginSection("Position Editor", section);
    serializer.Float("Move Speed", &moveSpeed);
    serializer.Float("Rotate Speed", &rotateSpeed);
    serializer.Bool("moveXAxis", &moveXAxis);
    serializer.Bool("moveYAxis", &moveYAxis);
    serializer.Bool("moveZAxis", &moveZAxis);
    serializer.EndSection();
}

// Replaces the picker for all editors. An empty one uninstalls it; whatever a picker refers to
// must live until it is replaced.
void PositionEditor::SetRayPicker(RayPicker picker)
{
    InstalledPicker() = std::move(picker);
}

bool PositionEditor::HasRayPicker()
{
    return static_cast<bool>(InstalledPicker());
}

void PositionEditor::DropProxy()
{
    // m_edited may point into the proxy, so it is cleared before the proxy is destroyed; otherwise
    // it would dangle.
    if (m_proxy && m_edited == m_proxy.get())
        m_edited = nullptr;
    m_proxy.reset();
    m_ownsProxy = false;
}

void PositionEditor::SetTarget(Object* target)
{
    // Keeps a working proxy, and any state it holds, when the same object is selected again.
    if (target == m_target)
        return;
    // The old proxy goes before the new target is stored, so no proxy is left attached to an
    // object that is no longer edited.
    DropProxy();
    m_target = target;
    m_edited = nullptr;
    if (target != nullptr)
    {
        const Factory<PositionEditorProxy>& registry = PositionEditorProxyRegistry();
        // Proxies are tried in registry order and the first that can handle the target and
        // attaches wins. Rejected ones are destroyed at the end of their pass.
        for (const auto& entry : registry.Entries())
        {
            std::unique_ptr<PositionEditorProxy> proxy(registry.Create(entry.first, true));
            if (!proxy)
                continue;
            // A proxy that could not attach has nothing to show or move: the
            // next kind gets its chance.
            if (proxy->CanHandle(target) && proxy->Attach(target))
            {
                m_proxy = std::move(proxy);
                m_edited = m_proxy.get();
                m_ownsProxy = true;
                break;
            }
        }
    }
    // Proxies come first, even for a target that is a RenderObject itself. If the cast fails too,
    // or the target is null, m_edited stays null and the editor is idle.
    if (m_edited == nullptr)
        m_edited = dynamic_cast<RenderObject*>(target);
}

void PositionEditor::Update(float seconds)
{
    if (m_ownsProxy && m_proxy)
        m_proxy->Update(seconds);
}

Quaternion PositionEditor::HandleRotation(int handle) const
{
    // Handles are modelled along local +Z, so Z needs no turn. A quarter turn about X takes +Z to
    // -Y, and one about Y takes +Z to +X.
    Quaternion turn = kIdentityQuaternion;
    if (handle == kHandleY)
        turn = QuaternionFromAxisAngle(kHalfPi, kAxes[kHandleX]);
    else if (handle == kHandleX)
        turn = QuaternionFromAxisAngle(kHalfPi, kAxes[kHandleY]);
    if (m_worldAxes || m_edited == nullptr)
        return turn;
    // The handle's turn is applied first and the object's rotation after it; swapping the factors
    // would tilt the handles away from the object's axes.
    return QuaternionMultiply(*m_edited->GetRotation(), turn);
}

// Unlike HandleRotation, this gives the positive axis for Y as well, although the Y arrow is drawn
// the other way. Move makes up for the difference.
Vector3 PositionEditor::HandleAxis(int handle) const
{
    if (handle < 0 || handle >= kHandleCount)
        return Vector3();
    if (m_worldAxes || m_edited == nullptr)
        return kAxes[handle];
    return QuaternionRotateVector(*m_edited->GetRotation(), kAxes[handle]);
}

Color PositionEditor::HandleColour(int handle, bool highlighted) const
{
    // Z brightens the first channel, Y the second and X the third. A highlighted Y handle is (0,
    // 1, 0) with world axes and (0.5, 1, 0.5) with the object's own.
    const float k = m_worldAxes ? 0.0f : kObjectAxesTint;
    const float intensity = highlighted ? kHighlightIntensity : kHandleIntensity;
    switch (handle)
    {
    case kHandleZ:
        return Color(intensity, k, k, 1.0f);
    case kHandleY:
        return Color(k, intensity, k, 1.0f);
    default:
        return Color(k, k, intensity, 1.0f);
    }
}

float PositionEditor::GizmoScale() const
{
    // Multiplied by the arrow or ring size: at a camera distance of 10, an arrow size of 0.3 gives
    // an arrow 3 units long.
    return m_edited != nullptr ? m_edited->GetCameraDistance() : 0.0f;
}

bool PositionEditor::IsOverHandle(int handle, float screenX, float screenY) const
{
    RwCamera* camera = CurrentRwCamera();
    if (m_edited == nullptr || camera == nullptr || handle < 0 || handle >= kHandleCount)
        return false;
    const ScreenPoint mouse{screenX, screenY};
    const Vector3 centre = *m_edited->GetPosition();
    const Quaternion rotation = HandleRotation(handle);
    if (m_mode == kRotateMode)
    {
        // The ring is tested as the same chain of short segments that RenderRings draws. A segment
        // with an end behind the camera is skipped, while the rest of the ring can still be hit.
        const float radius = GizmoScale() * m_ringSize;
        for (int k = 0; k < kRingSegments; ++k)
        {
            if (SegmentNear(camera, mouse, RingPoint(centre, rotation, radius, k),
                            RingPoint(centre, rotation, radius, k + 1), kRingHitDistance))
                return true;
        }
        return false;
    }
    // Only the line from the object to the tip counts; the cone's width adds nothing to the reach.
    // On an 800 by 600 camera the limit of 0.02 is 16 pixels across and 12 down.
    const float length = GizmoScale() * m_arrowSize;
    const Vector3 tip = centre + QuaternionRotateVector(rotation, Vector3(0.0f, 0.0f, length));
    return SegmentNear(camera, mouse, centre, tip, kArrowHitDistance);
}

int PositionEditor::FindHandle(float screenX, float screenY) const
{
    int found = kNoHandle;
    for (int handle : kHandleOrder)
    {
        // There is no early exit, because a later handle has to replace an earlier one. If all
        // three are hit, found goes from 2 to 1 to 0.
        if (IsOverHandle(handle, screenX, screenY))
            found = handle;
    }
    return found;
}

bool PositionEditor::MouseOnScreen(float& screenX, float& screenY)
{
    Camera* camera = RwGraphics::Instance()->GetCamera();
    if (camera == nullptr || camera->GetRwCamera() == nullptr)
        return false;
    const float width = camera->GetWidth();
    const float height = camera->GetHeight();
    // Guards the divisions below, for NaN as well as zero. On failure the caller's values are left
    // untouched.
    if (!(width > 0.0f) || !(height > 0.0f))
        return false;
    screenX = InputValue(InputMapperDefault::kMouseX, kAnyPlayer) / width;
    screenY = InputValue(InputMapperDefault::kMouseY, kAnyPlayer) / height;
    return true;
}

// Takes pixels, not the fractions that MouseOnScreen gives. The direction is not unit length: its
// part along the view axis is 1.
bool PositionEditor::PixelRay(float x, float y, Vector3& origin, Vector3& direction)
{
    Camera* camera = RwGraphics::Instance()->GetCamera();
    RwCamera* rwCamera = camera != nullptr ? camera->GetRwCamera() : nullptr;
    if (rwCamera == nullptr)
        return false;
    const float width = camera->GetWidth();
    const float height = camera->GetHeight();
    if (!(width > 0.0f) || !(height > 0.0f))
        return false;
    const RwV2d* window = RwCameraGetViewWindow(rwCamera);
    // Maps the pixel to -1..1 around the centre and scales it by the view window. With a width of
    // 800, x = 600 gives 0.5 times window->x, and x = 400 gives 0.
    const float nx = (x / width - 0.5f) * 2.0f * window->x;
    const float ny = (y / height - 0.5f) * 2.0f * window->y;
    RwGraphics* graphics = RwGraphics::Instance();
    const Matrix3 m = *graphics->GetCameraRotation();
    origin = *graphics->GetCameraPosition();
    // The camera's right vector points to the screen's left and its up
    // vector up, while pixel rows count downwards.
    direction = m * Vector3(0.0f, 0.0f, 1.0f) + m * Vector3(-1.0f, 0.0f, 0.0f) * nx +
                m * Vector3(0.0f, -1.0f, 0.0f) * ny;
    return true;
}

// Reads m_edited without a test, so the caller must have made sure there is one.
void PositionEditor::HandleKeys()
{
    using platform::vk::Letter;
    // Q is a toggle and therefore needs the pressed action; with the held one it would flip on
    // each update while the key is down.
    if (KeyPressed(Letter('Q')))
        m_worldAxes = !m_worldAxes;
    if (KeyPressed(Letter('W')))
        m_mode = kMoveMode;
    if (KeyPressed(Letter('E')))
        m_mode = kRotateMode;
    if (KeyPressed(Letter('R')))
        m_edited->SetRotation(kIdentityQuaternion);
}

void PositionEditor::Pick()
{
    const float x = InputValue(InputMapperDefault::kMouseX, kAnyPlayer);
    const float y = InputValue(InputMapperDefault::kMouseY, kAnyPlayer);
    Vector3 origin;
    Vector3 direction;
    GameElement* found = nullptr;
    // Calling an empty std::function throws, hence the test of the picker next to that of the ray.
    // Index 0 asks for the nearest element.
    if (PixelRay(x, y, origin, direction) && InstalledPicker())
        found = InstalledPicker()(origin, direction, 0);
    DebugPrintf("FindGameElement: %p\n", static_cast<void*>(found));
    if (found != nullptr)
        MainProgram::Instance()->SystemMessage("select gameelement", static_cast<Object*>(found));
}

// Called only when the button goes down, so the handle chosen here stays in charge for the whole
// drag, even if the mouse leaves it.
void PositionEditor::GrabHandle()
{
    m_selectedHandle = kNoHandle;
    float x = 0.0f;
    float y = 0.0f;
    if (MouseOnScreen(x, y))
        m_selectedHandle = FindHandle(x, y);
    // Set even if no handle was hit: such a drag moves or turns the object freely along the
    // screen.
    m_dragging = true;
}

void PositionEditor::Rotate(float seconds, float dx, float dy)
{
    const Quaternion current = *m_edited->GetRotation();
    if (m_selectedHandle != kNoHandle)
    {
        // With a ring grabbed only sideways movement counts. A dx of 10 over 0.02 seconds at speed
        // 1.2 turns by 0.24 radians.
        const Quaternion turn = QuaternionFromAxisAngle(seconds * dx * rotateSpeed, HandleAxis(m_selectedHandle));
        // The turn is the left factor because its axis is given in the world; it is applied after
        // the current rotation.
        m_edited->SetRotation(Normalised(QuaternionMultiply(turn, current)));
        return;
    }
    // Free turning follows the screen: sideways movement turns about the
    // camera's up axis, vertical movement about its right axis, both as
    // seen in the world.
    const Matrix3 camera = *RwGraphics::Instance()->GetCameraRotation();
    const Vector3 up = camera * Vector3(0.0f, 1.0f, 0.0f);
    const Vector3 right = camera * Vector3(1.0f, 0.0f, 0.0f);
    Quaternion rotation = QuaternionMultiply(QuaternionFromAxisAngle(seconds * dx * rotateSpeed, up), current);
    // dy grows downwards, so it is negated. The second turn multiplies the result of the first, so
    // both take effect in one update.
    rotation = QuaternionMultiply(QuaternionFromAxisAngle(seconds * -dy * rotateSpeed, right), rotation);
    m_edited->SetRotation(Normalised(rotation));
}

// Only computes the offset; OnInput applies the axis locks and stores the position.
Vector3 PositionEditor::Move(float seconds, float dx, float dy) const
{
    if (m_selectedHandle == kNoHandle)
    {
        const Matrix3 camera = *RwGraphics::Instance()->GetCameraRotation();
        const Vector3 up = camera * Vector3(0.0f, 1.0f, 0.0f);
        const Vector3 right = camera * Vector3(1.0f, 0.0f, 0.0f);
        // Both terms are negated so that the object follows the mouse: dy grows downwards while up
        // points up, and the camera's right vector points to the screen's left.
        return -(up * (dy * moveSpeed * seconds)) - (right * (dx * moveSpeed * seconds));
    }
    const float mouseLength = std::hypot(dx, dy);
    Camera* camera = RwGraphics::Instance()->GetCamera();
    RwCamera* rwCamera = CurrentRwCamera();
    // A still mouse would mean dividing by zero further down.
    if (!(mouseLength > 0.0f) || rwCamera == nullptr)
        return Vector3();
    // The arrow's direction on the screen, in pixels like the mouse: the
    // mouse moves the object by as much as it moves along the arrow.
    const Vector3 base = *m_edited->GetPosition();
    const float length = GizmoScale() * m_arrowSize;
    const Vector3 tip =
        base + QuaternionRotateVector(HandleRotation(m_selectedHandle), Vector3(0.0f, 0.0f, length));
    ScreenPoint from;
    ScreenPoint to;
    if (!ProjectToScreen(rwCamera, base, from) || !ProjectToScreen(rwCamera, tip, to))
        return Vector3();
    // Fractions are scaled to pixels because the two sides differ in length: on 800 by 600, (0.1,
    // 0.1) is (80, 60) and not a diagonal of 45 degrees.
    float sx = (to.x - from.x) * camera->GetWidth();
    float sy = (to.y - from.y) * camera->GetHeight();
    const float screenLength = std::hypot(sx, sy);
    // An arrow seen exactly end-on has no direction on the screen, so the mouse cannot move the
    // object along it.
    if (!(screenLength > 0.0f))
        return Vector3();
    sx /= screenLength;
    sy /= screenLength;
    // The part of the mouse movement that runs along the arrow. For a mouse step of (3, 4) and an
    // arrow pointing right it is 3, which at speed 6 over 0.02 seconds moves the object 0.36
    // units; a step across the arrow gives 0.
    const float along = (dx / mouseLength * sx + dy / mouseLength * sy) * mouseLength;
    Vector3 offset = HandleAxis(m_selectedHandle) * (along * moveSpeed * seconds);
    // The Y arrow is drawn along -Y.
    if (m_selectedHandle == kHandleY)
        offset = -offset;
    return offset;
}

// Returns true when there is nothing to edit or Ctrl is up, and false once the input has gone
// through the editor.
bool PositionEditor::OnInput(float seconds)
{
    if (m_edited != nullptr && KeyPressed('S'))
    {
        // The message goes to m_edited, so with a proxy in use the proxy gets it and not the
        // target. Objects that are no MessageListener are passed over.
        if (auto* listener = dynamic_cast<MessageListener*>(m_edited))
            MessageServer::Instance()->SendMessageTo(listener, kSKeyMessage, nullptr);
    }
    if (m_edited == nullptr || !KeyHeld(platform::vk::kControl))
        return true;

    HandleKeys();
    const float dx = InputValue(InputMapperDefault::kMouseDeltaX, kAnyPlayer);
    const float dy = InputValue(InputMapperDefault::kMouseDeltaY, kAnyPlayer);
    // The action value is a bit mask carried in a float: 3 means that both the left and the right
    // button are down.
    const int held = static_cast<int>(InputValue(InputMapperDefault::kButtonsHeld, kAnyPlayer));
    const int pressed = static_cast<int>(InputValue(InputMapperDefault::kButtonsPressed, kAnyPlayer));
    Vector3 offset;

    if ((pressed & kRightButton) != 0)
        Pick();
    // Selecting goes through the level state, which may hand over a new
    // target at once.
    if (m_edited == nullptr)
        return false;

    // Comes after the pick and before the drag, so that a press already works on the newly
    // selected object and its first update uses the handle just grabbed.
    if ((pressed & kLeftButton) != 0)
        GrabHandle();
    if ((held & kLeftButton) != 0)
    {
        if (m_mode == kRotateMode)
            Rotate(seconds, dx, dy);
        else
            offset = Move(seconds, dx, dy);
    }
    else
    {
        m_dragging = false;
        m_selectedHandle = kNoHandle;
    }

    // The locks act on world components, even when the object's own axes are in use: an offset of
    // (0.3, 0.4, 0) with moveYAxis off becomes (0.3, 0, 0). Turning is not affected.
    if (!moveXAxis)
        offset.x = 0.0f;
    if (!moveYAxis)
        offset.y = 0.0f;
    if (!moveZAxis)
        offset.z = 0.0f;
    // Storing the rotation again hands it to whatever the edited object
    // stands for.
    const Quaternion rotation = *m_edited->GetRotation();
    m_edited->SetRotation(rotation);
    // Runs on each update with Ctrl held, also with a zero offset, so the setters are called even
    // when nothing has moved.
    m_edited->SetPosition(*m_edited->GetPosition() + offset);
    return false;
}

void PositionEditor::Render()
{
    if (m_edited == nullptr)
        return;
    // The proxy is drawn before the camera test, since only the gizmo below depends on the camera.
    if (m_ownsProxy && m_proxy)
        m_proxy->Render();
    if (CurrentRwCamera() == nullptr)
        return;
    const float scale = GizmoScale();
    if (m_mode == kRotateMode)
    {
        RenderRings(scale * m_ringSize);
        return;
    }
    // The arrows stay visible inside and behind the object they move.
    RenderStateStack states;
    // Without depth testing the drawing order decides what is on top: X, drawn last, covers the
    // others, just as it wins in FindHandle.
    states.Set(rwRENDERSTATEZTESTENABLE, uintptr_t{0});
    states.Set(rwRENDERSTATEZWRITEENABLE, uintptr_t{0});
    RenderArrows(scale * m_arrowSize);
}

void PositionEditor::RenderArrows(float length)
{
    float mouseX = 0.0f;
    float mouseY = 0.0f;
    const bool mouse = MouseOnScreen(mouseX, mouseY);
    const Vector3 base = *m_edited->GetPosition();
    const Quaternion halfTurnY = QuaternionFromAxisAngle(kPi, kAxes[kHandleY]);
    for (int handle : kHandleOrder)
    {
        // A grabbed handle is the only one lit. With none grabbed, each handle under the mouse
        // lights up, so several can be bright where they overlap although a press takes just one.
        const bool highlighted = m_selectedHandle == handle ||
                                 (m_selectedHandle == kNoHandle && mouse && IsOverHandle(handle, mouseX, mouseY));
        const Color colour = HandleColour(handle, highlighted);
        const Quaternion rotation = HandleRotation(handle);
        // The direction as drawn, which for Y is -Y; HandleAxis would put the shaft on the
        // opposite side of its hit area.
        const Vector3 direction = QuaternionRotateVector(rotation, kAxes[kHandleZ]);

        // A cylinder without radius is a line; it is centred on its position.
        WireframeCylinder shaft;
        shaft.SetRadius(0.0f);
        shaft.SetLength(length);
        shaft.SetLongitudeCount(WireframeShape::kMinLongitudes);
        // Half the length out, so that the line starts at the object: for a length of 3 its centre
        // is at 1.5 and the head's apex at 3.
        shaft.SetPosition(base + direction * (0.5f * length));
        shaft.SetRotation(rotation);
        shaft.SetColor(colour);
        shaft.Render();

        // The head's apex sits on the tip and it opens back along the shaft.
        WireframeCone head;
        head.SetLength(kConeLengthPerArrow * length);
        head.SetAngle(kConeAngle);
        head.SetPosition(base + direction * length);
        head.SetRotation(QuaternionMultiply(rotation, halfTurnY));
        head.SetColor(colour);
        head.Render();
    }
}

void PositionEditor::RenderRings(float radius)
{
    float mouseX = 0.0f;
    float mouseY = 0.0f;
    const bool mouse = MouseOnScreen(mouseX, mouseY);
    const Vector3 centre = *m_edited->GetPosition();
    Immediate3DCache* cache = Immediate3DCache::Instance();
    for (int handle : kHandleOrder)
    {
        const bool highlighted = m_selectedHandle == handle ||
                                 (m_selectedHandle == kNoHandle && mouse && IsOverHandle(handle, mouseX, mouseY));
        const Quaternion rotation = HandleRotation(handle);
        cache->Begin(rwPRIMTYPEPOLYLINE, false);
        // One vertex more than there are segments, because a polyline closes only if its first
        // point is repeated at the end.
        RwIm3DVertex* vertices = cache->AllocVertices(kRingSegments + 1);
        if (vertices == nullptr)
        {
            // The batch has already been begun, so it is reset before leaving; the remaining rings
            // are skipped for this call.
            cache->Reset();
            return;
        }
        for (int k = 0; k <= kRingSegments; ++k)
        {
            const Vector3 point = RingPoint(centre, rotation, radius, k);
            // Clears the whole vertex first, so that the fields not set here hold no leftovers
            // from earlier use of the buffer.
            vertices[k] = RwIm3DVertex{};
            vertices[k].objVertex = RwV3d{point.x, point.y, point.z};
        }
        SetIm3DColour(vertices, HandleColour(handle, highlighted), kRingSegments + 1);
        // Untextured lines in one colour; depth testing stays as the scene has it.
        RenderStateStack states;
        states.Set(rwRENDERSTATESHADEMODE, uintptr_t{rwSHADEMODEFLAT});
        states.Set(rwRENDERSTATETEXTURERASTER, nullptr);
        // Each ring is flushed by itself inside the loop, after its render states are set and
        // before the next Begin.
        cache->Flush();
    }
}
