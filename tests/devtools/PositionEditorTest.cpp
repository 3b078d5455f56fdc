#include "devtools/PositionEditor.h"

#include "PositionEditorTestSupport.h"
#include "core/GameState.h"
#include "core/MainProgram.h"
#include "core/MathUtil.h"
#include "core/MessageListener.h"
#include "devtools/LightProxyObject.h"
#include "graphics/AmbientLight.h"
#include "graphics/Camera.h"
#include "graphics/DirectionalLight.h"
#include "graphics/Immediate3DCache.h"
#include "graphics/PointLight.h"
#include "graphics/RenderWareMath.h"
#include "graphics/RwGraphics.h"
#include "graphics/SoftSpotLight.h"
#include "graphics/SpotLight.h"
#include "graphics/WireframeCone.h"
#include "graphics/WireframeCylinder.h"
#include "graphics/WireframeSphere.h"
#include "platform/rw/RwCamera.h"
#include "platform/rw/RwMatrix.h"
#include "platform/rw/RwRecordingBackend.h"
#include "platform/rw/RwRenderState.h"
#include "scene/GameElement.h"
#include "tests/graphics/VertexExtent.h"
#include "tests/scene/SceneText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kViewSize = 200;
constexpr float kStep = 0.1f;
using platform::vk::Letter;

// A placeable object that also hears engine messages, as game elements do.
class ListeningMarker : public RenderObject, public MessageListener
{
public:
    void Render() override {}
    void Update(float) override {}
    void* HandleMessage(int messageId, void* parameter) override
    {
        messages.emplace_back(messageId, parameter);
        return nullptr;
    }
    std::vector<std::pair<int, void*>> messages;
};

// An object the level cannot place by itself, with its own proxy kind
// registered after the light proxy in name order.
class Beacon : public Object
{
public:
    Vector3 place;
    bool placeable = true;
};

class BeaconProxy : public PositionEditorProxy
{
public:
    bool CanHandle(Object* object) override { return dynamic_cast<Beacon*>(object) != nullptr; }
    bool Attach(Object* object) override
    {
        m_beacon = static_cast<Beacon*>(object);
        m_position = m_beacon->place;
        return m_beacon->placeable;
    }
    void SetPosition(const Vector3& position) override
    {
        m_position = position;
        m_beacon->place = position;
    }
    void Render() override {}
    void Update(float) override {}

private:
    Beacon* m_beacon = nullptr;
};

class PickedElement : public GameElement
{
public:
    const char* GetClassName() const override { return "PickedElement"; }
    void Render() override {}
    void Update(float) override {}
};

// The level state's stand-in: it records the developer commands it gets.
class SelectionRecorderState : public GameState
{
public:
    bool Init() override { return true; }
    bool Exit() override { return true; }
    bool Update(float) override { return true; }
    bool Render() override { return true; }
    void* HandleMessage(int, void*) override { return nullptr; }
    int SystemMessage(const char* command, void* data, void*) override
    {
        commands.emplace_back(command, data);
        return 1;
    }
    static inline std::vector<std::pair<std::string, void*>> commands;
};

class InputProbe : public InputListener
{
public:
    bool OnInput(float) override
    {
        ++calls;
        return true;
    }
    int calls = 0;
};

Vector3 Rotated(const Quaternion& q, const Vector3& v)
{
    return QuaternionRotateVector(q, v);
}

void ExpectVectorNear(const Vector3& got, const Vector3& expected, float tolerance, const std::string& what)
{
    EXPECT_NEAR(got.x, expected.x, tolerance) << what;
    EXPECT_NEAR(got.y, expected.y, tolerance) << what;
    EXPECT_NEAR(got.z, expected.z, tolerance) << what;
}

void ExpectRotationNear(const Quaternion& got, const Quaternion& expected, const std::string& what)
{
    // q and -q are the same rotation.
    const float sign = got.w * expected.w + got.x * expected.x + got.y * expected.y + got.z * expected.z < 0 ? -1 : 1;
    EXPECT_NEAR(got.w, sign * expected.w, 1e-4f) << what;
    EXPECT_NEAR(got.x, sign * expected.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, sign * expected.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, sign * expected.z, 1e-4f) << what;
}

float Length(const Quaternion& q)
{
    return std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
}

// Draws go to a recording backend through a square camera of 200 pixels at
// the origin looking along +z, seeing 1 unit either side at distance 1: a
// point (x, y, z) in front of it is at screen fractions
// (0.5 - x / 2z, 0.5 - y / 2z). Input runs through the controller as in
// the game.
class PositionEditorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        auto backend = std::make_unique<RwRecordingBackend>();
        m_backend = backend.get();
        RwSetBackend(std::move(backend));
        RwRenderStatesReset();
        Immediate3DCache::Instance()->Init();
        ASSERT_TRUE(m_camera.Create(kViewSize, kViewSize, true, false, 0, 0));
        m_camera.SetViewWindow(1.0f, 1.0f);
        m_camera.SetClipPlanes(1.0f, 1000.0f);
        RwGraphics::Instance()->SetCamera(&m_camera, false);
        m_input = std::make_unique<EditorInput>();
        m_editor = std::make_unique<PositionEditor>();
        SelectionRecorderState::commands.clear();
        m_backend->ClearRecord();
    }

    void TearDown() override
    {
        m_editor.reset();
        m_input.reset();
        PositionEditor::SetRayPicker(nullptr);
        MainProgram::DestroyInstance();
        RwGraphics::Instance()->SetCamera(nullptr, false);
        m_camera.Destroy();
        Immediate3DCache::Instance()->Exit();
        RwRenderStatesReset();
        RwSetBackend(nullptr);
    }

    void PlaceCamera(const Vector3& position, const Quaternion& rotation)
    {
        SetRwFrameTransform(position, rotation, m_camera.GetFrame());
    }

    void Step(const EditorFrame& frame) { m_input->Step(frame, kStep); }

    // Ctrl held, the left button pressed at a pixel, then dragged by (dx, dy)
    // in the next frame.
    void Drag(int x, int y, int dx, int dy)
    {
        Step({{kCtrlKey}, x, y, 0, 0, kLeftMouse});
        Step({{kCtrlKey}, x + dx, y + dy, dx, dy, kLeftMouse});
    }

    void EnterRotateMode() { Step({{kCtrlKey, Letter('E')}, 0, 0, 0, 0, 0}); }

    RwRecordingBackend* m_backend = nullptr;
    Camera m_camera;
    std::unique_ptr<EditorInput> m_input;
    std::unique_ptr<PositionEditor> m_editor;
};

PW_REGISTER_CLASS(PositionEditorProxyRegistry, PositionEditorProxy, BeaconProxy)
PW_REGISTER_CLASS(GameStateRegistry, GameState, SelectionRecorderState)
}

TEST_F(PositionEditorTest, StartsInMoveModeOnWorldAxesAndKeepsItsParametersInSettings)
{
    EXPECT_EQ(m_editor->GetMode(), PositionEditor::kMoveMode);
    EXPECT_EQ(m_editor->GetSelectedHandle(), PositionEditor::kNoHandle);
    EXPECT_TRUE(m_editor->UsesWorldAxes());
    EXPECT_FALSE(m_editor->IsDragging());
    EXPECT_EQ(m_editor->GetEditedObject(), nullptr);

    m_editor->moveSpeed = 2.5f;
    m_editor->rotateSpeed = 0.75f;
    m_editor->moveYAxis = false;
    const std::string text = WriteSettings(*m_editor, "Position Editor");
    EXPECT_NE(text.find("Position Editor"), std::string::npos) << text;
    for (const char* key : {"\"Move Speed\"", "\"Rotate Speed\"", "\"moveXAxis\"", "\"moveYAxis\"", "\"moveZAxis\""})
        EXPECT_NE(text.find(key), std::string::npos) << key << " in " << text;
    // Closed, so settings written after it do not land inside it.
    EXPECT_EQ(std::count(text.begin(), text.end(), '{'), std::count(text.begin(), text.end(), '}')) << text;

    PositionEditor reread;
    EXPECT_FLOAT_EQ(reread.moveSpeed, 6.0f);
    EXPECT_FLOAT_EQ(reread.rotateSpeed, 1.2f);
    ReadSettings(reread, "Position Editor", text);
    EXPECT_FLOAT_EQ(reread.moveSpeed, 2.5f);
    EXPECT_FLOAT_EQ(reread.rotateSpeed, 0.75f);
    EXPECT_TRUE(reread.moveXAxis);
    EXPECT_FALSE(reread.moveYAxis);
    EXPECT_TRUE(reread.moveZAxis);
}

TEST_F(PositionEditorTest, TakesTheInputOnlyWhileCtrlIsHeldOverAnEditedObject)
{
    // Listeners asked before this one can stop it; it joins at the end of
    // the chain, so it is asked first.
    InputProbe probe;
    InputController::Instance()->RegisterInputListener(&probe);
    ListeningMarker marker;
    struct Case
    {
        const char* name;
        Object* target;
        std::vector<int> keys;
        bool passedOn;
    };
    const Case cases[] = {
        {"nothing to edit", nullptr, {kCtrlKey}, true},
        {"no Ctrl", &marker, {}, true},
        {"Ctrl over an object", &marker, {kCtrlKey}, false},
    };
    for (const Case& c : cases)
    {
        m_editor->SetTarget(c.target);
        probe.calls = 0;
        Step({c.keys, 10, 10, 0, 0, 0});
        EXPECT_EQ(probe.calls, c.passedOn ? 1 : 0) << c.name;
    }

    m_editor.reset();
    probe.calls = 0;
    Step({{kCtrlKey}, 10, 10, 0, 0, 0});
    EXPECT_EQ(probe.calls, 1) << "a destroyed editor has left the chain";
    InputController::Instance()->UnregisterInputListener(&probe);
}

TEST_F(PositionEditorTest, TargetIsEditedDirectlyOrThroughTheFirstProxyThatTakesIt)
{
    ListeningMarker marker;
    PointLight lamp;
    AmbientLight ambient;
    Beacon beacon;
    beacon.place = Vector3(1, 2, 3);
    Beacon fixedBeacon;
    fixedBeacon.placeable = false;
    Object plain;
    struct Case
    {
        const char* name;
        Object* target;
        bool proxied;
        bool edited;
    };
    const Case cases[] = {
        {"render object", &marker, false, true},
        {"point light", &lamp, true, true},
        {"beacon: the light proxy declines, the next kind takes it", &beacon, true, true},
        {"beacon its proxy cannot attach to", &fixedBeacon, false, false},
        {"ambient light: nothing to place", &ambient, false, false},
        {"plain object", &plain, false, false},
        {"nothing", nullptr, false, false},
    };
    for (const Case& c : cases)
    {
        m_editor->SetTarget(c.target);
        EXPECT_EQ(m_editor->GetTarget(), c.target) << c.name;
        EXPECT_EQ(m_editor->OwnsProxy(), c.proxied) << c.name;
        RenderObject* edited = m_editor->GetEditedObject();
        EXPECT_EQ(edited != nullptr, c.edited) << c.name;
        if (!c.proxied)
        {
            EXPECT_EQ(edited, c.edited ? dynamic_cast<RenderObject*>(c.target) : nullptr) << c.name;
        }
    }

    m_editor->SetTarget(&lamp);
    RenderObject* proxy = m_editor->GetEditedObject();
    ASSERT_NE(dynamic_cast<LightProxyObject*>(proxy), nullptr);
    m_editor->SetTarget(&lamp);
    EXPECT_EQ(m_editor->GetEditedObject(), proxy) << "the same target keeps its proxy";

    m_editor->SetTarget(&beacon);
    ASSERT_NE(dynamic_cast<BeaconProxy*>(m_editor->GetEditedObject()), nullptr);
    EXPECT_EQ(*m_editor->GetEditedObject()->GetPosition(), Vector3(1, 2, 3));

    // Moving on from an object placed directly to one with nothing to
    // place, the editor lets go of the first rather than moving it on.
    m_editor->SetTarget(&marker);
    m_editor->SetTarget(&plain);
    EXPECT_EQ(m_editor->GetEditedObject(), nullptr);
}

TEST_F(PositionEditorTest, ArrowUnderTheMousePrefersXOverYAndYOverZ)
{
    // Arrows 3 long (0.3 of the camera distance 10). From (0, 6, 8) on the
    // screen: X runs left from (0.5, 0.125) to (0.3125, 0.125), Y down to
    // (0.5, 0.3125) and Z, pointing away, down to (0.5, 0.2273) over Y.
    // From (6, 0, 8): X runs left from (0.125, 0.5) off the screen, Y down to
    // (0.125, 0.6875), Z right to (0.2273, 0.5).
    ListeningMarker marker;
    m_editor->SetTarget(&marker);
    struct Case
    {
        Vector3 position;
        float x;
        float y;
        int handle;
    };
    const Case cases[] = {
        {{0, 6, 8}, 0.5f, 0.2f, PositionEditor::kHandleY},    // Y and Z
        {{0, 6, 8}, 0.5f, 0.27f, PositionEditor::kHandleY},   // past the tip of Z
        {{0, 6, 8}, 0.49f, 0.13f, PositionEditor::kHandleX},  // all three
        {{0, 6, 8}, 0.4f, 0.125f, PositionEditor::kHandleX},
        {{0, 6, 8}, 0.4f, 0.15f, PositionEditor::kNoHandle},  // 0.025 off X: just missed
        {{0, 6, 8}, 0.6f, 0.6f, PositionEditor::kNoHandle},
        {{6, 0, 8}, 0.2f, 0.5f, PositionEditor::kHandleZ},
        {{6, 0, 8}, 0.125f, 0.6f, PositionEditor::kHandleY},
        {{6, 0, 8}, 0.05f, 0.5f, PositionEditor::kHandleX},
        {{6, 0, 8}, 0.13f, 0.51f, PositionEditor::kHandleX},  // all three at the base
        {{6, 0, 8}, 0.125f, 0.72f, PositionEditor::kNoHandle}, // 0.0325 past the tip of Y
        {{6, 0, 8}, 0.125f, 0.70f, PositionEditor::kHandleY},  // 0.0125 past it: the reach rounds the tip
        // Behind the camera nothing can be grabbed, not even where dividing
        // by the negative depth would mirror the arrows to, nor at the
        // screen's corner.
        {{0, 6, -8}, 0.6f, 0.875f, PositionEditor::kNoHandle},
        {{0, 6, -8}, 0.01f, 0.01f, PositionEditor::kNoHandle},
    };
    for (const Case& c : cases)
    {
        marker.SetPosition(c.position);
        EXPECT_EQ(m_editor->FindHandle(c.x, c.y), c.handle)
            << "(" << c.x << ", " << c.y << ") with the object at " << c.position.x << ", " << c.position.y << ", "
            << c.position.z;
    }
}

TEST_F(PositionEditorTest, RingUnderTheMousePrefersXOverYAndYOverZ)
{
    // Rings of radius 2 (0.2 of the camera distance 10) about (0, 0, 10): Z
    // is a circle of radius 0.1 about the screen's centre, Y is seen edge on
    // as a level line through the centre from 0.398 to 0.602, X as an
    // upright one.
    ListeningMarker marker;
    marker.SetPosition({0, 0, 10});
    m_editor->SetTarget(&marker);
    EnterRotateMode();
    ASSERT_EQ(m_editor->GetMode(), PositionEditor::kRotateMode);
    struct Case
    {
        float x;
        float y;
        int handle;
    };
    const Case cases[] = {
        {0.5f, 0.5f, PositionEditor::kHandleX},     // X and Y
        {0.45f, 0.5f, PositionEditor::kHandleY},
        {0.6f, 0.5f, PositionEditor::kHandleY},     // Y and Z
        {0.5707f, 0.5707f, PositionEditor::kHandleZ},
        {0.5f, 0.45f, PositionEditor::kHandleX},
        {0.515f, 0.53f, PositionEditor::kNoHandle}, // inside the circle, 0.015 from the upright line
        {0.3f, 0.3f, PositionEditor::kNoHandle},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_editor->FindHandle(c.x, c.y), c.handle) << "(" << c.x << ", " << c.y << ")";
}

TEST_F(PositionEditorTest, NoHandleIsFoundWithoutAnObjectOrOutsideTheThree)
{
    // The Z arrow from (6, 0, 8) runs right to (0.2273, 0.5).
    EXPECT_EQ(m_editor->FindHandle(0.2f, 0.5f), PositionEditor::kNoHandle) << "nothing edited";
    ListeningMarker marker;
    marker.SetPosition({6, 0, 8});
    m_editor->SetTarget(&marker);
    ASSERT_EQ(m_editor->FindHandle(0.2f, 0.5f), PositionEditor::kHandleZ);
    for (bool worldAxes : {true, false})
    {
        for (int handle : {PositionEditor::kNoHandle, PositionEditor::kHandleCount})
        {
            EXPECT_FALSE(m_editor->IsOverHandle(handle, 0.2f, 0.5f)) << handle;
            EXPECT_EQ(m_editor->HandleAxis(handle), Vector3()) << handle;
        }
        Step({{kCtrlKey, Letter('Q')}, 0, 0, 0, 0, 0});
        Step({{kCtrlKey}, 0, 0, 0, 0, 0});
        ASSERT_EQ(m_editor->UsesWorldAxes(), !worldAxes);
    }
}

TEST_F(PositionEditorTest, WithoutACameraNothingIsGrabbedOrPicked)
{
    ListeningMarker marker;
    marker.SetPosition({6, 0, 8});
    m_editor->SetTarget(&marker);
    int asked = 0;
    PositionEditor::SetRayPicker([&](const Vector3&, const Vector3&, int) {
        ++asked;
        return nullptr;
    });
    RwGraphics::Instance()->SetCamera(nullptr, false);
    // Pixel (40, 100) is on the Z arrow when the camera is there.
    Step({{kCtrlKey}, 40, 100, 0, 0, kLeftMouse | kRightMouse});
    EXPECT_EQ(m_editor->GetSelectedHandle(), PositionEditor::kNoHandle);
    EXPECT_TRUE(m_editor->IsDragging());
    EXPECT_EQ(m_editor->FindHandle(0.2f, 0.5f), PositionEditor::kNoHandle);
    EXPECT_EQ(asked, 0);
    Vector3 origin;
    Vector3 direction;
    EXPECT_FALSE(PositionEditor::PixelRay(40.0f, 100.0f, origin, direction));
}

TEST_F(PositionEditorTest, LeftButtonGrabsTheHandleForTheDragAndReleasingLetsGo)
{
    ListeningMarker marker;
    marker.SetPosition({0, 6, 8});
    m_editor->SetTarget(&marker);
    // Pixel (80, 25) is on the X arrow.
    Step({{kCtrlKey}, 80, 25, 0, 0, kLeftMouse});
    EXPECT_EQ(m_editor->GetSelectedHandle(), PositionEditor::kHandleX);
    EXPECT_TRUE(m_editor->IsDragging());
    // The handle stays grabbed while the mouse leaves it.
    Step({{kCtrlKey}, 150, 150, 0, 0, kLeftMouse});
    EXPECT_EQ(m_editor->GetSelectedHandle(), PositionEditor::kHandleX);
    Step({{kCtrlKey}, 150, 150, 0, 0, 0});
    EXPECT_EQ(m_editor->GetSelectedHandle(), PositionEditor::kNoHandle);
    EXPECT_FALSE(m_editor->IsDragging());
    // A press off every handle drags freely.
    Step({{kCtrlKey}, 150, 150, 0, 0, kLeftMouse});
    EXPECT_EQ(m_editor->GetSelectedHandle(), PositionEditor::kNoHandle);
    EXPECT_TRUE(m_editor->IsDragging());
}

TEST_F(PositionEditorTest, DraggingAnArrowMovesAlongItsAxisByTheMouseMovementAlongTheArrow)
{
    // Move speed 6 and steps of 0.1 s: a mouse movement of 10 pixels along
    // an arrow moves the object 6 units. +X runs to the screen's left, the Y
    // arrow points along -Y (down the screen), Z away from the camera.
    struct Case
    {
        const char* name;
        Vector3 start;
        int x;
        int y;
        int dx;
        int dy;
        Vector3 end;
    };
    const Case cases[] = {
        {"X with the arrow", {0, 6, 8}, 80, 25, -10, 0, {6, 6, 8}},
        {"X against the arrow", {0, 6, 8}, 80, 25, 10, 0, {-6, 6, 8}},
        {"X across the arrow", {0, 6, 8}, 80, 25, 0, 10, {0, 6, 8}},
        {"X at a slant", {0, 6, 8}, 80, 25, -6, 8, {3.6f, 6, 8}},
        {"X without movement", {0, 6, 8}, 80, 25, 0, 0, {0, 6, 8}},
        {"X by a single pixel", {0, 6, 8}, 80, 25, -1, 0, {0.6f, 6, 8}},
        {"Y down the screen", {6, 0, 8}, 25, 120, 0, 10, {6, -6, 8}},
        {"Z to the right", {6, 0, 8}, 40, 100, 10, 0, {6, 0, 14}},
        {"free, right", {6, 0, 8}, 180, 180, 10, 0, {0, 0, 8}},
        {"free, down", {6, 0, 8}, 180, 180, 0, 10, {6, -6, 8}},
    };
    ListeningMarker marker;
    m_editor->SetTarget(&marker);
    for (const Case& c : cases)
    {
        marker.SetPosition(c.start);
        Drag(c.x, c.y, c.dx, c.dy);
        ExpectVectorNear(*marker.GetPosition(), c.end, 1e-3f, c.name);
        EXPECT_EQ(*marker.GetRotation(), kIdentityQuaternion) << c.name;
        Step({{kCtrlKey}, 0, 0, 0, 0, 0});
    }
}

TEST_F(PositionEditorTest, ArrowDragMeasuresAlongTheArrowInPixelsOnAWideView)
{
    // A view of 200 x 100 pixels, undistorted: 100 pixels per unit at
    // distance 1 both ways. Turned an eighth about Z, the object's X arrow
    // from (0, 0, 10) runs up and left at 45 degrees in pixels (through
    // pixel (89, 39)), though not in fractions of the view.
    m_camera.Destroy();
    ASSERT_TRUE(m_camera.Create(200, 100, true, false, 0, 0));
    m_camera.SetViewWindow(1.0f, 1.0f);
    RwGraphics::Instance()->SetCamera(&m_camera, false);
    ListeningMarker marker;
    const Quaternion eighth = QuaternionFromAxisAngle(kPi / 4.0f, {0, 0, 1});
    marker.SetRotation(eighth);
    m_editor->SetTarget(&marker);
    Step({{kCtrlKey, Letter('Q')}, 0, 0, 0, 0, 0});
    struct Case
    {
        const char* name;
        int dx;
        int dy;
        float along;
    };
    const Case cases[] = {
        {"along the arrow", -10, -10, 6.0f * std::sqrt(200.0f) * kStep},
        {"across the arrow", 10, -10, 0.0f},
    };
    for (const Case& c : cases)
    {
        marker.SetPosition({0, 0, 10});
        Drag(89, 39, c.dx, c.dy);
        ASSERT_EQ(m_editor->GetSelectedHandle(), PositionEditor::kHandleX) << c.name;
        ExpectVectorNear(*marker.GetPosition(), Vector3(0, 0, 10) + Rotated(eighth, {1, 0, 0}) * c.along, 1e-3f,
                         c.name);
        Step({{kCtrlKey}, 0, 0, 0, 0, 0});
    }
}

TEST_F(PositionEditorTest, AParallelViewGrabsAndDragsTheArrowsWhereItShowsThem)
{
    // A parallel view 5 units either side: the X arrow, 3 long from
    // (0, 0, 10), runs left from the centre to 0.2 of the width, with no
    // shrinking by depth (in perspective it would end at 0.47).
    RwCameraSetProjection(m_camera.GetRwCamera(), rwPARALLEL);
    m_camera.SetViewWindow(5.0f, 5.0f);
    ListeningMarker marker;
    marker.SetPosition({0, 0, 10});
    m_editor->SetTarget(&marker);
    EXPECT_EQ(m_editor->FindHandle(0.25f, 0.5f), PositionEditor::kHandleX);
    EXPECT_EQ(m_editor->FindHandle(0.5f, 0.75f), PositionEditor::kHandleY);
    EXPECT_EQ(m_editor->FindHandle(0.15f, 0.5f), PositionEditor::kNoHandle) << "past the tip";

    // 10 pixels along the arrow move the object 6 units, as in perspective.
    Drag(50, 100, -10, 0);
    ASSERT_EQ(m_editor->GetSelectedHandle(), PositionEditor::kHandleX);
    ExpectVectorNear(*marker.GetPosition(), {6, 0, 10}, 1e-3f, "dragged along X");
}

TEST_F(PositionEditorTest, AxesSwitchedOffKeepTheirWorldCoordinate)
{
    // A camera turned about all three axes: a free move changes all three
    // world coordinates unless they are switched off.
    const Quaternion turn = QuaternionFromEuler(0.5f, 1.0f, 0.9f);
    PlaceCamera({0, 0, 0}, turn);
    const Vector3 start = Rotated(turn, {0, 0, 10});
    const int dx = 7;
    const int dy = 5;
    const Vector3 free = -(Rotated(turn, {0, 1, 0}) * (dy * 6.0f * kStep)) - (Rotated(turn, {1, 0, 0}) * (dx * 6.0f * kStep));
    ASSERT_GT(std::fabs(free.x), 0.5f);
    ASSERT_GT(std::fabs(free.y), 0.5f);
    ASSERT_GT(std::fabs(free.z), 0.5f);
    struct Case
    {
        bool x;
        bool y;
        bool z;
    };
    const Case cases[] = {{true, true, true}, {true, false, true}, {false, true, true}, {true, true, false},
                          {false, false, false}};
    ListeningMarker marker;
    m_editor->SetTarget(&marker);
    for (const Case& c : cases)
    {
        m_editor->moveXAxis = c.x;
        m_editor->moveYAxis = c.y;
        m_editor->moveZAxis = c.z;
        marker.SetPosition(start);
        Drag(190, 190, dx, dy);
        const Vector3 moved = *marker.GetPosition() - start;
        const std::string name = std::string("axes ") + (c.x ? "x" : "-") + (c.y ? "y" : "-") + (c.z ? "z" : "-");
        ExpectVectorNear(moved, {c.x ? free.x : 0.0f, c.y ? free.y : 0.0f, c.z ? free.z : 0.0f}, 1e-3f, name);
        Step({{kCtrlKey}, 0, 0, 0, 0, 0});
    }
}

TEST_F(PositionEditorTest, ObjectAxesTurnTheArrowsWithTheObject)
{
    // Turned a quarter about Z, the object's X axis is the world's Y: its X
    // arrow points up the screen from the centre.
    ListeningMarker marker;
    marker.SetPosition({0, 0, 10});
    marker.SetRotation(QuaternionFromAxisAngle(kHalfPi, {0, 0, 1}));
    m_editor->SetTarget(&marker);
    EXPECT_EQ(m_editor->FindHandle(0.5f, 0.42f), PositionEditor::kNoHandle) << "no world arrow points up the screen";
    // On the world's axes the turned object moves along the world's X.
    ExpectVectorNear(m_editor->HandleAxis(PositionEditor::kHandleX), {1, 0, 0}, 1e-5f, "world X axis");
    Drag(84, 100, -10, 0);
    ExpectVectorNear(*marker.GetPosition(), {6, 0, 10}, 1e-3f, "dragged left along the world's X");
    Step({{kCtrlKey}, 0, 0, 0, 0, 0});
    marker.SetPosition({0, 0, 10});
    Step({{kCtrlKey, Letter('Q')}, 0, 0, 0, 0, 0});
    ASSERT_FALSE(m_editor->UsesWorldAxes());
    EXPECT_EQ(m_editor->FindHandle(0.5f, 0.42f), PositionEditor::kHandleX);
    ExpectVectorNear(m_editor->HandleAxis(PositionEditor::kHandleX), {0, 1, 0}, 1e-5f, "X axis");
    ExpectVectorNear(m_editor->HandleAxis(PositionEditor::kHandleY), {-1, 0, 0}, 1e-5f, "Y axis");

    Drag(100, 84, 0, -10);
    ExpectVectorNear(*marker.GetPosition(), {0, 6, 10}, 1e-3f, "dragged up along the object's X");
}

TEST_F(PositionEditorTest, KeysWithCtrlSwitchAxesAndModesAndResetOnlyTheRotation)
{
    ListeningMarker marker;
    marker.SetPosition({1, 2, 30});
    const Quaternion turned = QuaternionFromAxisAngle(0.8f, {0, 1, 0});
    marker.SetRotation(turned);
    m_editor->SetTarget(&marker);

    Step({{Letter('Q'), Letter('E'), Letter('R')}, 0, 0, 0, 0, 0});
    EXPECT_TRUE(m_editor->UsesWorldAxes()) << "without Ctrl the keys are not the editor's";
    EXPECT_EQ(m_editor->GetMode(), PositionEditor::kMoveMode);
    EXPECT_EQ(*marker.GetRotation(), turned);
    Step({{}, 0, 0, 0, 0, 0});

    struct Case
    {
        int key;
        bool worldAxes;
        int mode;
    };
    const Case cases[] = {
        {Letter('Q'), false, PositionEditor::kMoveMode},
        {Letter('E'), false, PositionEditor::kRotateMode},
        {Letter('Q'), true, PositionEditor::kRotateMode},
        {Letter('W'), true, PositionEditor::kMoveMode},
    };
    for (const Case& c : cases)
    {
        Step({{kCtrlKey, c.key}, 0, 0, 0, 0, 0});
        EXPECT_EQ(m_editor->UsesWorldAxes(), c.worldAxes) << static_cast<char>(c.key);
        EXPECT_EQ(m_editor->GetMode(), c.mode) << static_cast<char>(c.key);
        // Held on into the next frame, a key is no longer pressed.
        Step({{kCtrlKey, c.key}, 0, 0, 0, 0, 0});
        EXPECT_EQ(m_editor->UsesWorldAxes(), c.worldAxes) << static_cast<char>(c.key) << " held";
    }
    EXPECT_EQ(*marker.GetRotation(), turned);

    Step({{kCtrlKey, Letter('R')}, 0, 0, 0, 0, 0});
    EXPECT_EQ(*marker.GetRotation(), kIdentityQuaternion);
    EXPECT_EQ(*marker.GetPosition(), Vector3(1, 2, 30));
}

TEST_F(PositionEditorTest, DraggingARingTurnsAboutItsAxis)
{
    // Rotate speed 1.2 and steps of 0.1 s: 10 pixels sideways turn 1.2 rad.
    ListeningMarker marker;
    m_editor->SetTarget(&marker);
    EnterRotateMode();
    struct Case
    {
        const char* name;
        int x;
        int y;
        Vector3 axis;
    };
    const Case cases[] = {
        {"X", 100, 90, {1, 0, 0}},
        {"Y", 90, 100, {0, 1, 0}},
        {"Z", 114, 114, {0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        marker.SetPosition({0, 0, 10});
        marker.SetRotation(kIdentityQuaternion);
        Drag(c.x, c.y, 10, 3);
        ExpectRotationNear(*marker.GetRotation(), QuaternionFromAxisAngle(1.2f, c.axis), c.name);
        EXPECT_EQ(*marker.GetPosition(), Vector3(0, 0, 10)) << c.name;
        Step({{kCtrlKey}, 0, 0, 0, 0, 0});
    }

    // On the object's axes the ring turns the object about its own axis.
    // Turned a quarter about X, its Z ring is seen edge on like the world's
    // Y ring.
    const Quaternion quarterX = QuaternionFromAxisAngle(kHalfPi, {1, 0, 0});
    marker.SetRotation(quarterX);
    Step({{kCtrlKey, Letter('Q')}, 0, 0, 0, 0, 0});
    Drag(90, 100, 10, 0);
    ExpectRotationNear(*marker.GetRotation(), QuaternionMultiply(quarterX, QuaternionFromAxisAngle(1.2f, {0, 0, 1})),
                       "own Z");
}

TEST_F(PositionEditorTest, FreeTurningFollowsTheScreenAxesOfATurnedCamera)
{
    // The camera turned an eighth about Y: sideways mouse movement turns
    // about its up axis, vertical movement about its right axis, as seen in
    // the world.
    const Quaternion turn = QuaternionFromAxisAngle(kPi / 4.0f, {0, 1, 0});
    PlaceCamera({0, 0, 0}, turn);
    ListeningMarker marker;
    m_editor->SetTarget(&marker);
    EnterRotateMode();
    struct Case
    {
        const char* name;
        int dx;
        int dy;
        Quaternion expected;
    };
    const Case cases[] = {
        {"sideways", 10, 0, QuaternionFromAxisAngle(1.2f, Rotated(turn, {0, 1, 0}))},
        {"down", 0, 10, QuaternionFromAxisAngle(-1.2f, Rotated(turn, {1, 0, 0}))},
    };
    for (const Case& c : cases)
    {
        marker.SetPosition(Rotated(turn, {0, 0, 10}));
        marker.SetRotation(kIdentityQuaternion);
        Drag(190, 10, c.dx, c.dy);
        ASSERT_EQ(m_editor->GetSelectedHandle(), PositionEditor::kNoHandle) << c.name;
        ExpectRotationNear(*marker.GetRotation(), c.expected, c.name);
        Step({{kCtrlKey}, 0, 0, 0, 0, 0});
    }
}

TEST_F(PositionEditorTest, TurningLeavesAUnitRotationEvenFromADriftedOne)
{
    // A rotation that has drifted from unit length would scale the object;
    // each turn brings it back. One of no length at all (a zeroed setting)
    // turns as no turn would, rather than becoming no number.
    ListeningMarker marker;
    m_editor->SetTarget(&marker);
    EnterRotateMode();
    const auto turned = [&](const Quaternion& start, int x) {
        marker.SetPosition({0, 0, 10});
        marker.SetRotation(start);
        Drag(x, 100, 4, 2);
        const Quaternion result = *marker.GetRotation();
        Step({{kCtrlKey}, 0, 0, 0, 0, 0});
        return result;
    };
    for (int x : {90, 190})
    {
        const std::string how = x == 90 ? "ring" : "free";
        for (const Quaternion& drifted : {Quaternion(1.02f, 0.0f, 0.0f, 0.0f), Quaternion(0.51f, 0.51f, 0.51f, 0.51f)})
            EXPECT_NEAR(Length(turned(drifted, x)), 1.0f, 1e-5f) << how;
        ExpectRotationNear(turned(Quaternion(0.0f, 0.0f, 0.0f, 0.0f), x), turned(kIdentityQuaternion, x),
                           how + " from zero");
    }
}

TEST_F(PositionEditorTest, SKeyMessagesTheEditedObjectWithOrWithoutCtrl)
{
    ListeningMarker marker;
    m_editor->SetTarget(&marker);
    struct Case
    {
        std::vector<int> keys;
        size_t messages;
    };
    const Case cases[] = {{{Letter('S')}, 1}, {{kCtrlKey, Letter('S')}, 1}, {{kCtrlKey}, 0}, {{}, 0}};
    for (const Case& c : cases)
    {
        marker.messages.clear();
        Step({{}, 0, 0, 0, 0, 0});
        Step({c.keys, 0, 0, 0, 0, 0});
        ASSERT_EQ(marker.messages.size(), c.messages) << testing::PrintToString(c.keys);
        if (c.messages == 1)
        {
            EXPECT_EQ(marker.messages[0].first, PositionEditor::kSKeyMessage);
            EXPECT_EQ(marker.messages[0].second, nullptr);
        }
    }
}

TEST_F(PositionEditorTest, CtrlRightClickPicksAlongThePixelRayAndSelectsWhatTheLevelFinds)
{
    MainProgram::Instance()->SetProject("SelectionRecorderState");
    MainProgram::Instance()->Update(0.0f);
    ListeningMarker marker;
    marker.SetPosition({0, 0, 30});
    m_editor->SetTarget(&marker);
    PickedElement element;
    struct Ray
    {
        Vector3 origin;
        Vector3 direction;
        int n;
    };
    std::vector<Ray> rays;
    GameElement* answer = &element;
    PositionEditor::SetRayPicker([&](const Vector3& origin, const Vector3& direction, int n) {
        rays.push_back({origin, direction, n});
        return answer;
    });

    PlaceCamera({1, 2, 3}, kIdentityQuaternion);
    // Pixel (150, 50): a quarter of the screen right of and above the centre,
    // half the view window.
    Step({{kCtrlKey}, 150, 50, 0, 0, kRightMouse});
    ASSERT_EQ(rays.size(), 1u);
    ExpectVectorNear(rays[0].origin, {1, 2, 3}, 1e-5f, "origin");
    ExpectVectorNear(rays[0].direction, {-0.5f, 0.5f, 1.0f}, 1e-5f, "direction");
    EXPECT_EQ(rays[0].n, 0) << "the nearest";
    ASSERT_EQ(SelectionRecorderState::commands.size(), 1u);
    EXPECT_EQ(SelectionRecorderState::commands[0].first, "select gameelement");
    EXPECT_EQ(SelectionRecorderState::commands[0].second, static_cast<Object*>(&element));

    // Held on, the button is no longer pressed; without Ctrl the click is
    // not the editor's; nothing found selects nothing.
    Step({{kCtrlKey}, 150, 50, 0, 0, kRightMouse});
    Step({{}, 150, 50, 0, 0, 0});
    Step({{}, 150, 50, 0, 0, kRightMouse});
    EXPECT_EQ(rays.size(), 1u);
    // A left press grabs a handle and picks nothing.
    Step({{kCtrlKey}, 150, 50, 0, 0, 0});
    Step({{kCtrlKey}, 150, 50, 0, 0, kLeftMouse});
    EXPECT_EQ(rays.size(), 1u);
    answer = nullptr;
    Step({{kCtrlKey}, 150, 50, 0, 0, 0});
    Step({{kCtrlKey}, 150, 50, 0, 0, kRightMouse});
    EXPECT_EQ(rays.size(), 2u);
    EXPECT_EQ(SelectionRecorderState::commands.size(), 1u);

    // With no level running there is nobody to ask.
    PositionEditor::SetRayPicker(nullptr);
    EXPECT_FALSE(PositionEditor::HasRayPicker());
    Step({{kCtrlKey}, 150, 50, 0, 0, 0});
    Step({{kCtrlKey}, 150, 50, 0, 0, kRightMouse});
    EXPECT_EQ(SelectionRecorderState::commands.size(), 1u);
}

TEST_F(PositionEditorTest, PixelRayPassesThroughWhatThePixelShows)
{
    // Whatever the camera's place and view window, the point the ray reaches
    // at depth 1 is seen at the pixel it was made for.
    const Quaternion turn = QuaternionFromEuler(0.2f, -0.6f, 0.4f);
    PlaceCamera({3, -1, 2}, turn);
    m_camera.SetViewWindow(0.8f, 0.8f);
    for (const auto& pixel : {std::pair{30.0f, 170.0f}, std::pair{100.0f, 100.0f}, std::pair{199.0f, 0.0f}})
    {
        Vector3 origin;
        Vector3 direction;
        ASSERT_TRUE(PositionEditor::PixelRay(pixel.first, pixel.second, origin, direction));
        const Vector3 seen = origin + direction * 5.0f;
        RwV3d in{seen.x, seen.y, seen.z};
        RwV3d out{};
        RwV3dTransformPoints(&out, &in, 1, RwCameraGetViewMatrix(m_camera.GetRwCamera()));
        EXPECT_NEAR(out.x / out.z * kViewSize, pixel.first, 1e-2f);
        EXPECT_NEAR(out.y / out.z * kViewSize, pixel.second, 1e-2f);
    }
}

TEST_F(PositionEditorTest, ArrowsDrawOverTheSceneAndLeaveTheDepthStatesAsTheyWere)
{
    ListeningMarker marker;
    m_editor->Render();
    EXPECT_TRUE(m_backend->draws.empty()) << "nothing to edit, nothing drawn";

    marker.SetPosition({0, 0, 10});
    m_editor->SetTarget(&marker);
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, reinterpret_cast<void*>(uintptr_t{1}));
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, reinterpret_cast<void*>(uintptr_t{1}));
    m_editor->Render();
    // Per arrow, Z first: the shaft, then the head.
    ASSERT_EQ(m_backend->draws.size(), 6u);
    const Vector3 directions[3] = {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}};
    for (size_t arrow = 0; arrow < 3; ++arrow)
    {
        const auto& shaft = m_backend->draws[2 * arrow];
        const auto& head = m_backend->draws[2 * arrow + 1];
        for (const auto* draw : {&shaft, &head})
        {
            EXPECT_EQ(draw->states.Get(rwRENDERSTATEZTESTENABLE), 0) << arrow;
            EXPECT_EQ(draw->states.Get(rwRENDERSTATEZWRITEENABLE), 0) << arrow;
        }
        // The shaft runs 3 from the object; the head's apex is at the tip
        // and its base ring 0.6 back towards the object.
        const Vector3 tip = Vector3(0, 0, 10) + directions[arrow] * 3.0f;
        const VertexExtent shaftExtent = MeasureVertices(shaft.vertices3D);
        ExpectVectorNear(shaftExtent.low + shaftExtent.high, Vector3(0, 0, 20) + directions[arrow] * 3.0f, 1e-4f,
                         "shaft middle");
        ExpectVectorNear(shaftExtent.high - shaftExtent.low,
                         {std::fabs(directions[arrow].x) * 3, std::fabs(directions[arrow].y) * 3,
                          std::fabs(directions[arrow].z) * 3},
                         1e-4f, "shaft length");
        ExpectVectorNear({head.vertices3D[0].objVertex.x, head.vertices3D[0].objVertex.y, head.vertices3D[0].objVertex.z},
                         tip, 1e-4f, "apex");
        const RwV3d rim = head.vertices3D[1].objVertex;
        EXPECT_NEAR((Vector3(rim.x, rim.y, rim.z) - tip).Dot(directions[arrow]), -0.6f, 1e-4f) << "head opens back";
    }
    EXPECT_EQ(RwRenderStatesCurrent().Get(rwRENDERSTATEZTESTENABLE), 1);
    EXPECT_EQ(RwRenderStatesCurrent().Get(rwRENDERSTATEZWRITEENABLE), 1);
}

TEST_F(PositionEditorTest, RingsAreDrawnWithTheScenesDepthTestingAroundTheObject)
{
    ListeningMarker marker;
    marker.SetPosition({0, 0, 10});
    m_editor->SetTarget(&marker);
    EnterRotateMode();
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, reinterpret_cast<void*>(uintptr_t{1}));
    m_editor->Render();
    ASSERT_EQ(m_backend->draws.size(), 3u);
    const Vector3 normals[3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    for (size_t ring = 0; ring < 3; ++ring)
    {
        const auto& draw = m_backend->draws[ring];
        EXPECT_EQ(draw.states.Get(rwRENDERSTATEZTESTENABLE), 1);
        ASSERT_EQ(draw.vertices3D.size(), 101u);
        for (const RwIm3DVertex& v : draw.vertices3D)
        {
            const Vector3 offset = Vector3(v.objVertex.x, v.objVertex.y, v.objVertex.z) - Vector3(0, 0, 10);
            EXPECT_NEAR(offset.Length(), 2.0f, 1e-4f) << ring;
            EXPECT_NEAR(offset.Dot(normals[ring]), 0.0f, 1e-4f) << ring;
        }
        const RwV3d first = draw.vertices3D.front().objVertex;
        const RwV3d last = draw.vertices3D.back().objVertex;
        EXPECT_NEAR(first.x, last.x, 1e-4f) << "closed";
        EXPECT_NEAR(first.y, last.y, 1e-4f) << "closed";
    }
}

TEST_F(PositionEditorTest, DirectionalLightIsEditedAsACylinderOfRadius7AndLength20InItsColour)
{
    DirectionalLight sun;
    sun.SetColor(Color(1.0f, 0.5f, 0.0f), 0.4f);
    m_editor->SetTarget(&sun);
    m_editor->Update(kStep);
    m_editor->Render();
    ASSERT_EQ(m_backend->draws.size(), 7u) << "the proxy first, then three arrows";
    const auto& cylinder = m_backend->draws[0];
    const VertexExtent extent = MeasureVertices(cylinder.vertices3D);
    ExpectVectorNear(extent.low, {-7, -7, -10}, 1e-2f, "low");
    ExpectVectorNear(extent.high, {7, 7, 10}, 1e-2f, "high");
    EXPECT_EQ(cylinder.vertices3D[0].color, PackColour(Color(1.0f, 0.5f, 0.0f)));

    // Turning the proxy turns the light.
    const Quaternion quarterY = QuaternionFromAxisAngle(kHalfPi, {0, 1, 0});
    m_editor->GetEditedObject()->SetRotation(quarterY);
    EXPECT_EQ(sun.GetRotation(), quarterY);
}

TEST(LightProxyObjectTest, TakesEveryLightButAmbientLight)
{
    DirectionalLight sun;
    PointLight lamp;
    SpotLight spot;
    SoftSpotLight softSpot;
    AmbientLight ambient;
    WireframeSphere sphere;
    Object plain;
    struct Case
    {
        const char* name;
        Object* object;
        bool handled;
    };
    const Case cases[] = {{"directional", &sun, true}, {"point", &lamp, true},   {"spot", &spot, true},
                          {"soft spot", &softSpot, true}, {"ambient", &ambient, false}, {"sphere", &sphere, false},
                          {"plain", &plain, false},      {"nothing", nullptr, false}};
    LightProxyObject proxy;
    for (const Case& c : cases)
        EXPECT_EQ(proxy.CanHandle(c.object), c.handled) << c.name;
    EXPECT_FALSE(proxy.Attach(&plain));
    EXPECT_EQ(proxy.GetShownShape(), nullptr);
    // Ambient light is a light, but one without a shape to show.
    EXPECT_FALSE(proxy.Attach(&ambient));
    EXPECT_EQ(proxy.GetShownShape(), nullptr);

    // A refused attach lets go of the shape shown before: the proxy then
    // places and reads back only its own position and rotation.
    ASSERT_TRUE(proxy.Attach(&lamp));
    ASSERT_NE(proxy.GetShownShape(), nullptr);
    EXPECT_FALSE(proxy.Attach(&plain));
    EXPECT_EQ(proxy.GetShownShape(), nullptr);
    const Quaternion turn = QuaternionFromAxisAngle(0.2f, {0, 1, 0});
    proxy.SetPosition({7, 8, 9});
    proxy.SetRotation(turn);
    EXPECT_EQ(*proxy.GetPosition(), Vector3(7, 8, 9));
    EXPECT_EQ(*proxy.GetRotation(), turn);
    EXPECT_EQ(lamp.GetPosition(), Vector3(0, 0, 0));
}

TEST(LightProxyObjectTest, ShowsEachKindOfLightAsItsShapeAndFollowsIt)
{
    DirectionalLight sun;
    PointLight lamp;
    lamp.SetRadius(4.0f);
    SpotLight spot;
    spot.SetRadius(6.0f);
    spot.SetConeAngle(0.4f);
    const Quaternion tilt = QuaternionFromAxisAngle(0.5f, {1, 0, 0});
    struct Case
    {
        const char* name;
        Light* light;
        Vector3 expectedPosition; // a directional light has none
        std::function<void(WireframeShape*)> check;
    };
    const Case cases[] = {
        {"directional", &sun, {0, 0, 0},
         [](WireframeShape* shape) {
             auto* cylinder = dynamic_cast<WireframeCylinder*>(shape);
             ASSERT_NE(cylinder, nullptr);
             EXPECT_FLOAT_EQ(cylinder->GetRadius(), 7.0f);
             EXPECT_FLOAT_EQ(cylinder->GetLength(), 20.0f);
         }},
        {"point", &lamp, {1, 2, 3},
         [](WireframeShape* shape) {
             auto* sphere = dynamic_cast<WireframeSphere*>(shape);
             ASSERT_NE(sphere, nullptr);
             EXPECT_FLOAT_EQ(sphere->GetRadius(), 4.0f);
         }},
        {"spot", &spot, {1, 2, 3},
         [](WireframeShape* shape) {
             auto* cone = dynamic_cast<WireframeCone*>(shape);
             ASSERT_NE(cone, nullptr);
             EXPECT_FLOAT_EQ(cone->GetLength(), 6.0f);
             EXPECT_FLOAT_EQ(cone->GetAngle(), 0.4f);
         }},
    };
    for (const Case& c : cases)
    {
        c.light->SetColor(Color(0.25f, 0.5f, 1.0f), 2.0f);
        c.light->SetPosition({1, 2, 3});
        c.light->SetRotation(tilt);
        // As attached, before any update, the shape already shows the light:
        // the first frame is drawn before the next update.
        LightProxyObject proxy;
        ASSERT_TRUE(proxy.Attach(c.light)) << c.name;
        WireframeShape* shape = proxy.GetShownShape();
        ASSERT_NE(shape, nullptr) << c.name;
        c.check(shape);
        EXPECT_EQ(shape->GetColor(), Color(0.25f, 0.5f, 1.0f)) << c.name;
        EXPECT_EQ(*shape->GetPosition(), c.expectedPosition) << c.name;
        EXPECT_EQ(*proxy.GetPosition(), c.expectedPosition) << c.name;
        EXPECT_EQ(*shape->GetRotation(), tilt) << c.name;

        // The light changed elsewhere: the shape follows at the next update.
        c.light->SetColor(Color(1.0f, 0.0f, 0.0f), 1.0f);
        c.light->SetRotation(kIdentityQuaternion);
        proxy.Update(kStep);
        EXPECT_EQ(shape->GetColor(), Color(1.0f, 0.0f, 0.0f)) << c.name;
        EXPECT_EQ(*proxy.GetRotation(), kIdentityQuaternion) << c.name;
    }

    lamp.SetRadius(9.0f);
    LightProxyObject proxy;
    ASSERT_TRUE(proxy.Attach(&lamp));
    lamp.SetRadius(2.5f);
    proxy.Update(kStep);
    EXPECT_FLOAT_EQ(static_cast<WireframeSphere*>(proxy.GetShownShape())->GetRadius(), 2.5f);
}

TEST(LightProxyObjectTest, PlacingTheProxyPlacesTheLightAndReadsBackTheShape)
{
    PointLight lamp;
    SpotLight spot;
    LightProxyObject proxy;
    ASSERT_TRUE(proxy.Attach(&lamp));
    const Quaternion tilt = QuaternionFromAxisAngle(0.3f, {0, 0, 1});
    proxy.SetPosition({4, 5, 6});
    proxy.SetRotation(tilt);
    EXPECT_EQ(lamp.GetPosition(), Vector3(4, 5, 6));
    EXPECT_EQ(lamp.GetRotation(), tilt);
    EXPECT_EQ(proxy.GetPosition(), proxy.GetShownShape()->GetPosition());
    EXPECT_EQ(proxy.GetRotation(), proxy.GetShownShape()->GetRotation());
    EXPECT_EQ(*proxy.GetPosition(), Vector3(4, 5, 6));
    EXPECT_EQ(*proxy.GetRotation(), tilt);

    // Attaching anew drops the earlier shape, whichever kind it was: only
    // the new light's shape is drawn.
    DirectionalLight sun;
    struct Step
    {
        const char* name;
        Light* light;
        std::function<bool(WireframeShape*)> isKind;
    };
    const Step steps[] = {
        {"spot after point", &spot, [](WireframeShape* shape) { return dynamic_cast<WireframeCone*>(shape) != nullptr; }},
        {"directional after spot", &sun,
         [](WireframeShape* shape) { return dynamic_cast<WireframeCylinder*>(shape) != nullptr; }},
        {"point after directional", &lamp,
         [](WireframeShape* shape) { return dynamic_cast<WireframeSphere*>(shape) != nullptr; }},
    };
    auto backend = std::make_unique<RwRecordingBackend>();
    RwRecordingBackend* recorder = backend.get();
    RwSetBackend(std::move(backend));
    Immediate3DCache::Instance()->Init();
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(proxy.Attach(step.light));
        EXPECT_TRUE(step.isKind(proxy.GetShownShape()));
        const size_t before = recorder->draws.size();
        proxy.Render();
        EXPECT_EQ(recorder->draws.size(), before + 1);
    }
    Immediate3DCache::Instance()->Exit();
    RwSetBackend(nullptr);
}
