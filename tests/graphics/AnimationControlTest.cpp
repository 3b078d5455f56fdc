/*
 * Checks how the animation controls move an animated object's time forward, backward, round in a
 * loop or back and forth. A Timeline plays the object with a duration the test chooses; a control
 * is given it through SetTarget, after which Advance moves its time by speed times step. The tests
 * read the new time back from the target, and the finished value and direction from the control.
 * The table test looks at single steps, while the later ones run one control through several
 * steps, where the state left by earlier steps matters.
 */
#include "graphics/Animated.h"
#include "graphics/AnimationControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// An animated object whose duration the test chooses.
class Timeline : public Animated
{
public:
    explicit Timeline(float duration) : m_duration(duration) {}
    float GetDuration() const override { return m_duration; }
    int sets = 0;
    void SetTime(float seconds) override
    {
        ++sets;
        Animated::SetTime(seconds);
    }

private:
    float m_duration;
};

// One value for each control class under test, so a table row can name its control as plain data
// and Make can build it.
enum class Mode
{
    Stopped,
    Forward,
    Backward,
    Looping,
    PingPong
};

std::unique_ptr<AnimationControl> Make(Mode mode, float speed)
{
    switch (mode)
    {
    case Mode::Stopped:
        return std::make_unique<AnimationControlStopped>(speed);
    case Mode::Forward:
        return std::make_unique<AnimationControlForward>(speed);
    case Mode::Backward:
        return std::make_unique<AnimationControlBackward>(speed);
    case Mode::Looping:
        return std::make_unique<AnimationControlLooping>(speed);
    case Mode::PingPong:
        return std::make_unique<AnimationControlPingPong>(speed);
    }
    // Reached only for a value outside the enumerators, since each case above returns. With no
    // default case, a compiler can warn when a new mode is added without its control.
    return nullptr;
}
}

TEST(AnimationControl, EachControlMovesTheTimeByItsRule)
{
    struct Case
    {
        const char* what;
        Mode mode;
        float speed;
        float duration;
        float start;
        float step;
        float expected;
        int finished;
    };
    // A time held at the far end stops a millionth short of the 2 second duration, so it still
    // lies inside the animation.
    const float end = 2.0f - 0.000001f;
    // Looping from 0 by 5 gives 5, and taking off the duration of 2 twice leaves 1. A wrap needs
    // the time to be past the duration, so 0 + 4 comes down to 2 rather than 0 and still reads
    // finished.
    const Case cases[] = {
        {"stopped keeps the time", Mode::Stopped, 1.0f, 2.0f, 0.7f, 1.0f, 0.7f, 0},
        {"forward by speed x step", Mode::Forward, 2.0f, 2.0f, 0.5f, 0.25f, 1.0f, 0},
        {"forward to exactly the end", Mode::Forward, 1.0f, 2.0f, 1.5f, 0.5f, 2.0f, 0},
        {"forward past the end holds before it", Mode::Forward, 1.0f, 2.0f, 1.5f, 1.0f, end, 1},
        {"backward by speed x step", Mode::Backward, 0.5f, 2.0f, 1.0f, 1.0f, 0.5f, 0},
        {"backward past 0 holds at 0", Mode::Backward, 1.0f, 2.0f, 0.2f, 1.0f, 0.0f, 1},
        {"backward to exactly 0 does not finish", Mode::Backward, 1.0f, 2.0f, 0.5f, 0.5f, 0.0f, 0},
        {"looping wraps once", Mode::Looping, 1.0f, 2.0f, 1.5f, 1.0f, 0.5f, 1},
        {"looping wraps many times", Mode::Looping, 1.0f, 2.0f, 0.0f, 5.0f, 1.0f, 1},
        {"looping reaching the end neither wraps nor finishes", Mode::Looping, 1.0f, 2.0f, 1.0f, 1.0f, 2.0f, 0},
        {"looping two whole durations lands on the end", Mode::Looping, 1.0f, 2.0f, 0.0f, 4.0f, 2.0f, 1},
        {"looping by speed x step", Mode::Looping, 2.0f, 2.0f, 1.5f, 0.5f, 0.5f, 1},
        {"ping-pong forward", Mode::PingPong, 1.0f, 2.0f, 0.5f, 1.0f, 1.5f, 0},
        {"ping-pong turns at the end", Mode::PingPong, 1.0f, 2.0f, 1.5f, 1.0f, end, 1},
        {"ping-pong by speed x step", Mode::PingPong, 0.5f, 2.0f, 0.5f, 1.0f, 1.0f, 0},
        {"ping-pong reaching exactly the end does not turn", Mode::PingPong, 1.0f, 2.0f, 1.5f, 0.5f, 2.0f, 0},
        {"no duration leaves the time", Mode::Looping, 1.0f, 0.0f, 0.3f, 1.0f, 0.3f, 0},
        {"no duration leaves the forward time", Mode::Forward, 1.0f, 0.0f, 0.3f, 1.0f, 0.3f, 0},
    };
    for (const Case& c : cases)
    {
        // Timeline and control are new for each row, so no direction or finished value carries
        // over.
        Timeline timeline(c.duration);
        timeline.SetTime(c.start);
        std::unique_ptr<AnimationControl> control = Make(c.mode, c.speed);
        control->SetTarget(&timeline);
        control->Advance(c.step);
        // Landing on the end and being held just before it differ by less than this tolerance; the
        // finished value checked next tells the two apart.
        EXPECT_NEAR(timeline.GetTime(), c.expected, 1e-6f) << c.what;
        EXPECT_EQ(control->IsFinished(), c.finished) << c.what;
    }
}

TEST(AnimationControl, FinishedReadsOnlyForTheUpdateThatReachedAnEnd)
{
    Timeline timeline(2.0f);
    AnimationControlPingPong pingPong(1.0f);
    pingPong.SetTarget(&timeline);
    const float steps[] = {1.5f, 1.0f, 0.5f, 1.0f, 1.0f, 0.5f};
    // The millionth taken off at the far end stays in the times of the way back until the time is
    // held at 0, which drops it.
    const float times[] = {1.5f, 2.0f - 0.000001f, 1.5f - 0.000001f, 0.5f - 0.000001f, 0.0f, 0.5f};
    const int finished[] = {0, 1, 0, 0, 1, 0};
    const int directions[] = {1, -1, -1, -1, 1, 1};
    for (size_t i = 0; i < 6; ++i)
    {
        pingPong.Advance(steps[i]);
        EXPECT_NEAR(timeline.GetTime(), times[i], 1e-5f) << "step " << i;
        EXPECT_EQ(pingPong.IsFinished(), finished[i]) << "step " << i;
        EXPECT_EQ(pingPong.GetDirection(), directions[i]) << "step " << i;
    }

    // Forward at its end reports finished again on every later forward step;
    // a still step does not pass the end.
    Timeline held(2.0f);
    AnimationControlForward forward(1.0f);
    forward.SetTarget(&held);
    forward.Advance(3.0f);
    EXPECT_EQ(forward.IsFinished(), 1);
    forward.Advance(0.1f);
    EXPECT_EQ(forward.IsFinished(), 1);
    // A step of 0 leaves the time at its held place just before the end, so nothing is passed.
    forward.Advance(0.0f);
    EXPECT_EQ(forward.IsFinished(), 0);
    EXPECT_NEAR(held.GetTime(), 2.0f - 0.000001f, 1e-6f);
    // The tolerance above would also accept exactly 2.0, so only this strict comparison shows that
    // the time stayed inside.
    EXPECT_LT(held.GetTime(), held.GetDuration()); // inside the end, not on it

    // Without a target nothing moves and nothing finishes.
    AnimationControlLooping alone(1.0f);
    alone.Advance(5.0f);
    EXPECT_EQ(alone.IsFinished(), 0);
}

// The way back runs at the control's speed too, and turns only once it has
// gone past the start: landing exactly on 0 keeps going back.
TEST(AnimationControl, PingPongComesBackAtItsSpeedAndTurnsOnlyPastTheStart)
{
    Timeline timeline(2.0f);
    AnimationControlPingPong pingPong(0.5f);
    pingPong.SetTarget(&timeline);
    timeline.SetTime(1.5f);
    // At speed 0.5 this step moves 1.0, and 1.5 + 1.0 passes the end, so the control turns back.
    pingPong.Advance(2.0f);
    // The rows below count on running backward, so the test stops here if the turn did not happen.
    ASSERT_EQ(pingPong.GetDirection(), -1);

    struct Step
    {
        float start;
        float seconds;
        float time;
        int finished;
        int direction;
    };
    const Step steps[] = {
        {1.5f, 1.0f, 1.0f, 0, -1},
        {0.5f, 1.0f, 0.0f, 0, -1}, // exactly on the start
        {0.0f, 0.5f, 0.0f, 1, 1},  // past it: held at 0 and turned
        {0.0f, 1.0f, 0.5f, 0, 1},
    };
    // The time is set afresh for each row but the control is kept, so its direction carries over:
    // 0 - 0.5 x 0.5 passes the start and turns, and the last row then moves up by 0.5.
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << step.start << " + " << step.seconds);
        timeline.SetTime(step.start);
        pingPong.Advance(step.seconds);
        EXPECT_NEAR(timeline.GetTime(), step.time, 1e-6f);
        EXPECT_EQ(pingPong.IsFinished(), step.finished);
        EXPECT_EQ(pingPong.GetDirection(), step.direction);
    }
}

TEST(AnimationControl, SettingTheSameTimeLeavesThePoseUnchanged)
{
    class Flagged : public Timeline
    {
    public:
        using Timeline::Timeline;
        bool Changed() const { return m_changed; }
        void Clear() { m_changed = false; }
    };
    Flagged timeline(2.0f);
    timeline.SetTime(1.0f);
    // The flag must be down before the stopped control runs, or a change left from the SetTime
    // above would be taken for its doing.
    timeline.Clear();
    AnimationControlStopped stopped(1.0f);
    stopped.SetTarget(&timeline);
    stopped.Advance(0.5f);
    EXPECT_FALSE(timeline.Changed());
    AnimationControlForward forward(1.0f);
    forward.SetTarget(&timeline);
    forward.Advance(0.5f);
    EXPECT_TRUE(timeline.Changed());
}
