/*
 * Checks the two camera controls: one flown or orbited with the mouse, one that follows a recorded
 * path. Input goes from a scripted mouse through the InputController to activated cameras, or
 * straight into OnInput, and changes the camera's position and angles; Apply then writes the pose
 * to a Frame. The path camera instead moves its time in Update, and Apply shows the pose for that
 * time. The input controller and the orbit target are shared by everything in the process, so the
 * free camera fixture sets them up and clears them around each test. Both controls also save their
 * settings as text and read them back.
 */
#include "ClumpScene.h"

#include "app/input/InputController.h"
#include "app/input/InputMapper.h"
#include "app/input/InputMapperDefault.h"
#include "core/AsciiSerializer.h"
#include "core/FileSystem.h"
#include "graphics/Frame.h"
#include "graphics/Clump.h"
#include "graphics/FreeCameraControl.h"
#include "graphics/SplineCameraControl.h"
#include "tests/core/TempFolder.h"

#include <cmath>
#include <map>
#include <memory>
#include <utility>

namespace
{
// Serves the mouse actions and Shift with values the test sets.
class MouseScript : public InputMapper
{
public:
    bool StartMapping(const char*) override { return false; }
    bool StopMapping(const char*) override { return false; }
    // For the key action the second argument carries a key code instead of a player, and 16 is
    // Shift. Anything the test has not set reads 0, as if the mouse were at rest.
    float GetValue(int action, int player) override
    {
        if (action == InputMapperDefault::kKeyPressed)
            return player == 16 ? shift : 0.0f;
        const auto found = values.find(action);
        return found != values.end() ? found->second : 0.0f;
    }
    void Update(float) override {}
    bool AnyActive() override { return false; }

    void Set(float dx, float dy, int buttons)
    {
        values[InputMapperDefault::kMouseDeltaX] = dx;
        values[InputMapperDefault::kMouseDeltaY] = dy;
        // The held buttons are one bit mask: 1 is left, 2 right and 16 middle, so 3 means left and
        // right together. Such small whole numbers pass through a float unchanged.
        values[InputMapperDefault::kButtonsHeld] = static_cast<float>(buttons);
    }

    // Values stay until the next Set, so repeated updates see the same movement again and each
    // adds the same amount.
    std::map<int, float> values;
    float shift = 0.0f;
};

// Owns a bare RenderWare frame for the length of a test. Copying is ruled out because two holders
// would destroy the same frame.
class RwFrameHolder
{
public:
    RwFrameHolder() : frame(RwFrameCreate()) {}
    ~RwFrameHolder() { RwFrameDestroy(frame); }
    RwFrameHolder(const RwFrameHolder&) = delete;
    RwFrameHolder& operator=(const RwFrameHolder&) = delete;
    RwFrame* frame;
};

void ExpectVector(const Vector3& actual, const Vector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

// The settings text of one control, written under the given section name.
std::string WriteSettings(const TempFolder& folder, CameraControl& control, const char* name)
{
    File* out = FileSystem::Instance()->OpenWriteText(folder.Disk("camera.txt"));
    // This function returns a string, so it cannot use the ASSERT macros, which return without a
    // value.
    EXPECT_NE(out, nullptr);
    {
        // The inner braces end the serializer's life before the file is closed, so it cannot touch
        // the file afterwards.
        AsciiSerializer writer(out, true);
        control.Serialize(writer, name);
    }
    FileSystem::Instance()->Close(out);
    return folder.Read("camera.txt");
}

// Reads the text back into a control as the level settings do: under the
// name the block was written with, which may differ from the control's own
// name in letter case.
void ReadSettings(const TempFolder& folder, CameraControl& control, const std::string& text, const char* name)
{
    folder.Write("camera.txt", text);
    File* in = FileSystem::Instance()->OpenReadText(folder.Disk("camera.txt"));
    // Ends only this function and not the calling test, but still marks that test as failed.
    ASSERT_NE(in, nullptr);
    {
        AsciiSerializer reader(in, false);
        control.Serialize(reader, name);
    }
    FileSystem::Instance()->Close(in);
}
}

class FreeCameraTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Dropping any instance left from before gives each test a new controller, whose only
        // mapper here is the scripted mouse.
        InputController::DestroyInstance();
        InputController::Instance()->RegisterInputMapper(&mouse_);
    }
    void TearDown() override
    {
        // The orbit target is static and would go on pointing at a Clump that was local to the
        // finished test, so it is cleared before another camera can use it.
        FreeCameraControl::SetOrbitTarget(nullptr);
        // The controller holds a pointer to the mouse, so the mouse is taken off before the
        // fixture that contains it goes away.
        InputController::Instance()->UnregisterInputMapper(&mouse_);
        InputController::DestroyInstance();
    }
    MouseScript mouse_;
};

TEST_F(FreeCameraTest, ANewCameraPutsTheFrameAtItsStartWithoutRotation)
{
    // The registry creates the control by name, and the caller owns the result.
    std::unique_ptr<CameraControl> camera(CameraControlRegistry().Create("FreeCameraControl", false));
    ASSERT_NE(camera, nullptr);
    RwFrameHolder holder;
    Frame frame(holder.frame);
    camera->Apply(frame);
    // Points into the frame itself, so later calls of Apply show through it without fetching it
    // again.
    const RwMatrix* m = RwFrameGetMatrix(holder.frame);
    EXPECT_NEAR(m->pos.x, 0.0f, 1e-6f);
    EXPECT_NEAR(m->pos.y, 2.0f, 1e-6f);
    EXPECT_NEAR(m->pos.z, 0.0f, 1e-6f);
    ExpectVector({m->right.x, m->right.y, m->right.z}, {1, 0, 0}, "right");
    ExpectVector({m->up.x, m->up.y, m->up.z}, {0, 1, 0}, "up");
    ExpectVector({m->at.x, m->at.y, m->at.z}, {0, 0, 1}, "at");

    // A quarter turn about y faces the camera sideways and keeps its place.
    auto* free = static_cast<FreeCameraControl*>(camera.get());
    free->SetAngles(0.0f, 1.5707963f, 0.0f);
    free->SetPosition(Vector3(1, 2, 3));
    free->Apply(frame);
    // Only the axis matters here, so the check accepts a turn to either side.
    EXPECT_NEAR(std::fabs(m->at.x), 1.0f, 1e-5f);
    EXPECT_NEAR(m->pos.z, 3.0f, 1e-5f);
}

TEST_F(FreeCameraTest, FlyModeFollowsTheFirstHeldButton)
{
    struct Case
    {
        const char* what;
        float dx;
        float dy;
        int buttons;
        Vector3 position; // from (0, 2, 0), all angles 0
        float angleX;
        float angleY;
    };
    // Amounts are movement x 0.1 s x speed, with the default speeds of 100 for moving and 0.5 for
    // turning. The right button with 3 gives 30 units back. The left button with 10 and 4 turns y
    // by -0.5 and x by 0.2. The middle button with 2 and 1 slides 20 left and 10 down, so y goes
    // from 2 to -8. With left and right both held, right wins and the angles stay.
    const Case cases[] = {
        {"right moves back along the view", 0, 3, 2, {0, 2, -30}, 0, 0},
        {"left turns", 10, 4, 1, {0, 2, 0}, 0.2f, -0.5f},
        {"left and right: only the right movement", 10, 3, 3, {0, 2, -30}, 0, 0},
        {"middle slides down and left", 2, 1, 16, {-20, -8, 0}, 0, 0},
        {"no button: nothing", 5, 5, 0, {0, 2, 0}, 0, 0},
    };
    for (const Case& c : cases)
    {
        FreeCameraControl camera;
        mouse_.Set(c.dx, c.dy, c.buttons);
        // OnInput is called directly, so the camera needs no Activate here. It returns true even
        // when no button is held.
        EXPECT_TRUE(camera.OnInput(0.1f));
        ExpectVector(*camera.GetPosition(), c.position, c.what);
        EXPECT_NEAR(camera.GetAngleX(), c.angleX, 1e-5f) << c.what;
        EXPECT_NEAR(camera.GetAngleY(), c.angleY, 1e-5f) << c.what;
    }
}

// The frame Apply sets and the axes the mouse moves along must agree at any
// pose, rolled included: the right button flies along the view, the middle
// slides along the picture's own right and up.
TEST_F(FreeCameraTest, MovesFollowTheAxesTheFrameShows)
{
    RwFrameHolder holder;
    Frame frame(holder.frame);
    const RwMatrix* m = RwFrameGetMatrix(holder.frame);
    struct Pose
    {
        float x, y, z;
    };
    for (const Pose& pose : {Pose{0.0f, 0.0f, 1.5707963f}, Pose{0.3f, -0.7f, 0.4f}, Pose{-1.1f, 2.0f, -0.6f}})
    {
        SCOPED_TRACE(testing::Message() << pose.x << " " << pose.y << " " << pose.z);
        FreeCameraControl camera;
        const Vector3 start(1.0f, -2.0f, 3.0f);
        camera.SetPosition(start);
        camera.SetAngles(pose.x, pose.y, pose.z);
        // The frame still holds the previous pose: Apply sets it afresh.
        camera.Apply(frame);
        ExpectVector({m->pos.x, m->pos.y, m->pos.z}, start, "pos");
        // The axes are copied from the frame before the mouse moves, so the camera's movement is
        // judged by what the picture shows and not by a second calculation from the angles.
        const Vector3 right(m->right.x, m->right.y, m->right.z);
        const Vector3 up(m->up.x, m->up.y, m->up.z);
        const Vector3 at(m->at.x, m->at.y, m->at.z);

        mouse_.Set(0, 3, 2);
        camera.OnInput(0.1f);
        ExpectVector(*camera.GetPosition(), start - at * 30.0f, "right button");

        // Back to the start, so the middle button's movement is measured alone. The angles are
        // unchanged, which keeps the copied axes valid.
        camera.SetPosition(start);
        mouse_.Set(2, 1, 16);
        camera.OnInput(0.1f);
        ExpectVector(*camera.GetPosition(), start - up * 10.0f - right * 20.0f, "middle button");
    }
    // A quarter roll turns the picture's right to the world's up.
    FreeCameraControl rolled;
    // A roll turns about the view direction, so right and up change while the view stays on z.
    rolled.SetAngles(0.0f, 0.0f, 1.5707963f);
    rolled.Apply(frame);
    ExpectVector({m->right.x, m->right.y, m->right.z}, {0, 1, 0}, "rolled right");
    ExpectVector({m->at.x, m->at.y, m->at.z}, {0, 0, 1}, "rolled at");
}

// Close to the target the way to it is still a unit direction, and a camera
// right on the target stays there rather than turning into no number.
TEST_F(FreeCameraTest, OrbitingCloseToTheTargetKeepsItsDirection)
{
    Clump target;
    target.SetPosition(Vector3(0, 0, 5));
    FreeCameraControl::SetOrbitTarget(&target);
    struct Case
    {
        const char* what;
        Vector3 start;
        float dx, dy;
        int buttons;
        Vector3 expected;
    };
    // With the left button the distance grows by movement x 0.1 x 100: from 0.5 out, 10 more gives
    // 10.5, which is z 15.5. A direction left at its length of 0.5 would be scaled wrongly, giving
    // a different place. On the target itself there is no direction to divide by its length, so
    // the position must stay as it was for both buttons.
    const Case cases[] = {
        {"half a unit out, pulled back", {0, 0, 5.5f}, 0, 1, 1, {0, 0, 15.5f}},
        {"a tenth out, sideways", {0.1f, 0, 5}, 0, 2, 1, {20.1f, 0, 5}},
        {"on the target, left", {0, 0, 5}, 0, 1, 1, {0, 0, 5}},
        {"on the target, right", {0, 0, 5}, 10, 4, 2, {0, 0, 5}},
    };
    for (const Case& c : cases)
    {
        FreeCameraControl camera;
        camera.SetPosition(c.start);
        mouse_.Set(c.dx, c.dy, c.buttons);
        camera.OnInput(0.1f);
        ExpectVector(*camera.GetPosition(), c.expected, c.what);
    }
}

namespace
{
// Counts the frames it is called in.
class CountingListener : public InputListener
{
public:
    bool OnInput(float) override
    {
        ++calls;
        return true;
    }
    int calls = 0;
};
}

// The free camera handles the mouse and passes the frame on, orbiting or not.
TEST_F(FreeCameraTest, ListenersAfterTheCameraStillHearTheFrame)
{
    FreeCameraControl camera;
    // The camera is activated before the counting listener is registered, so it stands ahead of it
    // and could stop the frame from reaching it.
    camera.Activate();
    CountingListener after;
    InputController::Instance()->RegisterInputListener(&after);
    Clump target;
    FreeCameraControl::SetOrbitTarget(&target);
    mouse_.Set(0, 1, 1);
    // The first update runs the orbiting path and the second, with the target cleared, the flying
    // one. Each must let the listener be called, which makes two calls.
    InputController::Instance()->Update(0.1f);
    FreeCameraControl::SetOrbitTarget(nullptr);
    InputController::Instance()->Update(0.1f);
    EXPECT_EQ(after.calls, 2);
    // The controller keeps a pointer to this local listener, so it has to be taken off before the
    // function ends.
    InputController::Instance()->UnregisterInputListener(&after);
    camera.Deactivate();
}

TEST_F(FreeCameraTest, ActivatingTwiceListensOnceAndAfterAPauseAgain)
{
    FreeCameraControl camera;
    EXPECT_TRUE(camera.Activate());
    EXPECT_TRUE(camera.Activate());
    mouse_.Set(0, 1, 1);
    InputController::Instance()->Update(0.1f);
    // One call adds 1 x 0.1 x 0.5 = 0.05. A camera registered twice would have been called twice
    // and stand at 0.1.
    EXPECT_NEAR(camera.GetAngleX(), 0.05f, 1e-6f);
    EXPECT_TRUE(camera.Deactivate());
    InputController::Instance()->Update(0.1f);
    // The mouse still reports the same movement, so an unchanged angle shows that the camera is no
    // longer called.
    EXPECT_NEAR(camera.GetAngleX(), 0.05f, 1e-6f);
    // Switched back on, it listens again.
    EXPECT_TRUE(camera.Activate());
    InputController::Instance()->Update(0.1f);
    EXPECT_NEAR(camera.GetAngleX(), 0.1f, 1e-6f);
}

TEST_F(FreeCameraTest, ActivatedCamerasListenEveryFrameAndOrbitATarget)
{
    FreeCameraControl camera;
    camera.SetPosition(Vector3(0, 0, 10));
    mouse_.Set(0, 1, 1); // left button held
    // The camera has a position and the mouse is moving, but without Activate no input reaches it.
    InputController::Instance()->Update(0.1f);
    ExpectVector(*camera.GetPosition(), {0, 0, 10}, "not listening yet");
    EXPECT_TRUE(camera.Activate());
    InputController::Instance()->Update(0.1f);
    EXPECT_NEAR(camera.GetAngleX(), 0.05f, 1e-6f);
    EXPECT_TRUE(camera.Deactivate());
    InputController::Instance()->Update(0.1f);
    EXPECT_NEAR(camera.GetAngleX(), 0.05f, 1e-6f);

    // Orbit: the left button changes the distance to the target ...
    FreeCameraControl orbiting;
    Clump target;
    target.SetPosition(Vector3(0, 0, 5));
    FreeCameraControl::SetOrbitTarget(&target);
    orbiting.SetPosition(Vector3(0, 0, 10));
    mouse_.Set(0, 2, 1);
    // The camera starts 5 units from the target, and 2 x 0.1 x 100 adds 20, so it ends 25 away, at
    // z 30.
    orbiting.OnInput(0.1f);
    ExpectVector(*orbiting.GetPosition(), {0, 0, 30}, "further away"); // 5 + 0.1 x 2 x 100 from it
    // ... the right button turns about the target, keeping the distance.
    const float angle = 0.1f * 10.0f * 0.5f;
    mouse_.Set(10, 0, 2);
    orbiting.OnInput(0.1f);
    // The angle is 0.5 radians on a circle of radius 25 about (0, 0, 5); the sine gives x and the
    // cosine the way along z.
    ExpectVector(*orbiting.GetPosition(), {25.0f * std::sin(angle), 0, 5 + 25.0f * std::cos(angle)}, "turned");
    // Orbiting moves the position and leaves the camera's own y angle alone, unlike turning in
    // flight.
    EXPECT_EQ(orbiting.GetAngleY(), 0.0f);
    // Shift pressed this frame flies instead.
    mouse_.shift = 1.0f;
    mouse_.Set(10, 0, 1);
    orbiting.OnInput(0.1f);
    // The left button turns again as in flight, by -10 x 0.1 x 0.5, although the orbit target is
    // still set.
    EXPECT_NEAR(orbiting.GetAngleY(), -0.5f, 1e-6f);
}

TEST_F(FreeCameraTest, TheRotationIsNotOfferedAndTheDestructorStopsListening)
{
    LogCapture log;
    {
        FreeCameraControl camera;
        // Asking for the rotation gives the identity and writes a message to the log, which is
        // checked after the block.
        EXPECT_EQ(*camera.GetRotation(), kIdentityQuaternion);
        // Left active at the end of the block, so only the destructor can take the camera off the
        // controller. If it did not, the update below would call a destroyed object.
        camera.Activate();
    }
    EXPECT_TRUE(log.Contains("NOT IMPLEMENTED")) << log.Text();
    mouse_.Set(1, 1, 1);
    InputController::Instance()->Update(0.1f); // the deleted camera is not called
}

TEST_F(FreeCameraTest, SettingsListThePoseAndSpeedsAndReadBack)
{
    TempFolder folder;
    FreeCameraControl camera;
    camera.SetName("Cameras|Free Camera");
    camera.SetPosition({1.0f, 2.0f, 3.0f});
    camera.SetAngles(0.5f, -0.25f, 0.125f);
    const std::string text = WriteSettings(folder, camera, "Cameras|Free Camera");
    // The text is compared whole, so the order of the entries, the indentation and the six
    // decimals are part of what is tested. The speeds were not set and show their defaults, on
    // which the movement sums of the other tests rest.
    EXPECT_EQ(text, "[Free Camera] \"Cameras|Free Camera\"\n"
                    "{\n"
                    "    \"Position\" 1.000000 2.000000 3.000000\n"
                    "    \"Angle X\" 0.500000\n"
                    "    \"Angle Y\" -0.250000\n"
                    "    \"Angle Z\" 0.125000\n"
                    "    \"Move Speed\" 100.000000\n"
                    "    \"Rotation Speed\" 0.500000\n"
                    "}\n\n");

    // A member whose name differs from the block in letter case only.
    FreeCameraControl other;
    other.SetName("cameras|free camera");
    // The block is looked up by the name it was written with, and the differing letter case of the
    // control's own name must not keep the values from being read.
    ReadSettings(folder, other, text, "Cameras|Free Camera");
    ExpectVector(*other.GetPosition(), {1.0f, 2.0f, 3.0f}, "position");
    EXPECT_FLOAT_EQ(other.GetAngleX(), 0.5f);
    EXPECT_FLOAT_EQ(other.GetAngleY(), -0.25f);
    EXPECT_FLOAT_EQ(other.GetAngleZ(), 0.125f);
}

class SplineCameraTest : public ClumpScene
{
protected:
    // A path of one node from (0, 0, 0) at 0 s to (10, 0, 0) at 2 s, turning a
    // quarter about y, placed by a model whose root sits at (0, 0, 5).
    void WritePath()
    {
        RpClump* model = RtSampleBuildProp(nullptr);
        // The path's positions are relative to this root, so z reads 5 in the checks although the
        // path itself stays at z 0.
        const RwV3d place{0, 0, 5};
        RwFrameTranslate(RpClumpGetFrame(model), &place, rwCOMBINEREPLACE);
        ASSERT_TRUE(WriteKit("Showroom/bikeCAM.dff",
                             [model](RwStream* s) { return RpClumpStreamWrite(model, s) != nullptr; }));
        // Writing leaves the model with the caller, so it is destroyed here once it is in the
        // file; the animation is treated the same way below.
        RpClumpDestroy(model);
        RtAnimAnimation* path = RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, 2, 0, 2.0f);
        path->frames[0] = {-1, 0.0f, {{0, 0, 0}, 1}, {0, 0, 0}};
        path->frames[1] = {0, 2.0f, RtQuatRotation({0, 1, 0}, 90.0f), {10, 0, 0}};
        ASSERT_TRUE(WriteKit("Showroom/bikeCAM.anm",
                             [path](RwStream* s) { return RtAnimAnimationStreamWrite(path, s) != nullptr; }));
        RtAnimAnimationDestroy(path);
    }

    // Applies the camera's pose to the scene camera's frame and returns where that frame stands in
    // the world. It reads the LTM, which RenderWare brings up to date on request, so a pose just
    // set is already included.
    RwV3d PositionAfterApply(SplineCameraControl& camera)
    {
        Frame frame(camera_.GetFrame());
        camera.Apply(frame);
        return RwFrameGetLTM(camera_.GetFrame())->pos;
    }
};

TEST_F(SplineCameraTest, FollowsThePathAtItsSpeedAndHoldsItsLastPose)
{
    WritePath();
    SplineCameraControl camera(folder_.Engine("Showroom/bikeCAM.dff").c_str(),
                               folder_.Engine("Showroom/bikeCAM.anm").c_str());
    ASSERT_TRUE(camera.HasPath()) << log_.Text();
    EXPECT_TRUE(camera.Activate());
    ExpectNear(PositionAfterApply(camera), {0, 0, 5}, "start");

    struct Step
    {
        float seconds;
        float speed;
        RwV3d position;
    };
    // The path covers 10 units in 2 seconds, so x is 5 times the path time. The steps add 0.5 x 1,
    // 0.25 x 2 and 0.9 x 1 for times of 0.5, 1.0 and 1.9, giving 2.5, 5 and 9.5. The next would
    // reach 2.4, past the end, so the frame keeps 9.5 and does not jump to 10.
    const Step steps[] = {{0.5f, 1.0f, {2.5f, 0, 5}},
                          {0.25f, 2.0f, {5.0f, 0, 5}},
                          {0.9f, 1.0f, {9.5f, 0, 5}},
                          {0.5f, 1.0f, {9.5f, 0, 5}}, // past the end: the last pose set stays
                          {0.5f, 1.0f, {9.5f, 0, 5}}};
    for (const Step& step : steps)
    {
        camera.SetSpeed(step.speed);
        camera.Update(step.seconds);
        ExpectNear(PositionAfterApply(camera), step.position, "path");
    }
    // Halfway the view has turned by 45 degrees about y.
    camera.Activate();
    // Activating again starts the path over, so this one second leads to its middle, although the
    // time had already run past the end. The speed is still 1 from the last step.
    camera.Update(1.0f);
    // Called to apply the pose; the matrix is read from the frame afterwards, so the returned
    // position is not needed.
    PositionAfterApply(camera);
    const RwMatrix* m = RwFrameGetLTM(camera_.GetFrame());
    // The sine of 45 degrees is the square root of one half.
    EXPECT_NEAR(std::fabs(m->at.x), std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(m->pos.x, 5.0f, 1e-3f);

    std::unique_ptr<CameraControl> made(CameraControlRegistry().Create("SplineCameraControl", false));
    ASSERT_NE(made, nullptr);
}

// Steps that add up to the path's length exactly end on its last pose, not
// on the one before.
TEST_F(SplineCameraTest, StepsLandingExactlyOnTheEndShowTheLastPose)
{
    WritePath();
    SplineCameraControl camera(folder_.Engine("Showroom/bikeCAM.dff").c_str(),
                               folder_.Engine("Showroom/bikeCAM.anm").c_str());
    ASSERT_TRUE(camera.HasPath()) << log_.Text();
    camera.Activate();
    camera.Update(1.0f);
    ExpectNear(PositionAfterApply(camera), {5.0f, 0, 5}, "half way");
    // 1 + 1 is exactly 2 in floating point. A time equal to the length still counts as on the
    // path, unlike the 2.4 of the test above, so the pose reaches x 10.
    camera.Update(1.0f);
    ExpectNear(PositionAfterApply(camera), {10.0f, 0, 5}, "the end");
    const RwMatrix* m = RwFrameGetLTM(camera_.GetFrame());
    EXPECT_NEAR(std::fabs(m->at.x), 1.0f, 1e-3f); // turned the whole quarter
}

TEST_F(SplineCameraTest, WithoutItsPathItDoesNothing)
{
    SplineCameraControl camera("Showroom\\missing.dff", "Showroom\\missing.anm");
    EXPECT_FALSE(camera.HasPath());
    // Taken before anything runs, to show that neither Update nor Apply moves the camera's frame
    // when no path was loaded.
    const RwV3d before = RwFrameGetMatrix(camera_.GetFrame())->pos;
    camera.Update(1.0f);
    ExpectNear(PositionAfterApply(camera), before, "untouched");
    // Both getters return neutral values, the identity and a zero position, and each leaves its
    // own message in the log. They must be called before the log is checked.
    EXPECT_EQ(*camera.GetRotation(), kIdentityQuaternion);
    EXPECT_EQ(camera.GetPosition()->x, 0.0f);
    EXPECT_TRUE(log_.Contains("SplineCameraControl::GetPosition not implemented")) << log_.Text();
    EXPECT_TRUE(log_.Contains("SplineCameraControl::GetRotation not implemented"));
}

TEST_F(SplineCameraTest, TheSpeedIsSavedAndReadBack)
{
    // Both controls need a real path, since the speed read back is judged by how far it carries
    // the time.
    WritePath();
    const std::string model = folder_.Engine("Showroom/bikeCAM.dff");
    const std::string path = folder_.Engine("Showroom/bikeCAM.anm");
    TempFolder settings;
    SplineCameraControl camera(model.c_str(), path.c_str());
    camera.SetName("Cameras|Path");
    camera.SetSpeed(2.5f);
    const std::string text = WriteSettings(settings, camera, "Cameras|Path");
    // Of this control only the speed is saved; the time and the file names are not in the text, so
    // the second control is given its files in the constructor.
    EXPECT_EQ(text, "[SplineCameraControl] \"Cameras|Path\"\n{\n    \"speed\" 2.500000\n}\n\n");

    SplineCameraControl other(model.c_str(), path.c_str());
    other.SetName("cameras|path");
    ReadSettings(settings, other, text, "Cameras|Path");
    other.Activate();
    other.Update(0.2f);
    // 0.2 s at the restored speed of 2.5 gives 0.5 s of path time; at speed 1 it would have been
    // 0.2.
    EXPECT_NEAR(other.GetTime(), 0.5f, 1e-6f);
}
