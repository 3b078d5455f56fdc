/*
 * Tests for ParticleSystem and the billboard particles its factory makes. The fixture joins a
 * system to a factory on the scene's sheet texture, and the tests drive it with Update, whose step
 * emits new particles first and then ages and moves old and new ones alike. Several tests write
 * the settings as text, change a value and read them back, to show that counts and rates from a
 * file are kept in bounds.
 */
#include "SceneText.h"

#include "core/MathUtil.h"
#include "core/Random.h"
#include "scene/Particle.h"
#include "scene/ParticleFactory.h"
#include "scene/ParticleSystem.h"
#include "tests/core/LogCapture.h"
#include "tests/graphics/RecordedScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>

namespace
{
class ParticleSystemTest : public RecordedScene
{
protected:
    void SetUp() override
    {
        RecordedScene::SetUp();
        factory_.Init(&sheet_, rwBLENDSRCALPHA, rwBLENDINVSRCALPHA, 1, 1);
        system_.SetParticleFactory(&factory_);
        // Ten seconds outlast the steps of the tests that set no life of their own.
        SetLifetime(10.0f);
    }

    void SetLifetime(float seconds)
    {
        static_cast<ConstantEmitter*>(system_.GetLifetimeEmitter().GetEmitter())->SetValue(seconds);
    }

    // Declared before system_, so it is destroyed after the system that was given a pointer to it.
    BillboardParticleFactory factory_;
    ParticleSystem system_;
};
}

TEST_F(ParticleSystemTest, AccumulatorEmitsARemainderAtOnceAndGoesNegative)
{
    system_.SetEmitterSpeed(1.0f);
    // Each step adds 0.3, and a sum above 0 emits a particle and takes off 1: 0.3 goes to -0.7,
    // then come -0.4 and -0.1, and 0.2 emits again. After seven steps 2.1 - 3 leaves -0.9.
    const int expectedCounts[] = {1, 1, 1, 2, 2, 2, 3};
    for (int count : expectedCounts)
    {
        system_.Update(0.3f);
        EXPECT_EQ(system_.GetParticleCount(), count);
    }
    EXPECT_NEAR(system_.GetAccumulator(), -0.9f, 1e-5f);
}

TEST_F(ParticleSystemTest, NeverMoreThanTheMaximumAndNothingWithoutAFactory)
{
    system_.SetEmitterSpeed(100.0f);
    system_.Update(1.0f);
    EXPECT_EQ(system_.GetParticleCount(), 10);
    // Emit gives null for a full system, and below for one without a factory, so a caller must
    // check the pointer.
    EXPECT_EQ(system_.Emit(), nullptr);

    ParticleSystem bare;
    bare.SetEmitterSpeed(100.0f);
    bare.Update(1.0f);
    EXPECT_EQ(bare.GetParticleCount(), 0);
    EXPECT_EQ(bare.Emit(), nullptr);
}

TEST_F(ParticleSystemTest, HugeRateFromAFileFinishesTheStep)
{
    // Taking 1 off the accumulator per particle would never end here, because 1e30 - 1 rounds back
    // to 1e30 in a float.
    system_.SetEmitterSpeed(1e30f);
    const auto start = std::chrono::steady_clock::now();
    system_.Update(1.0f);
    EXPECT_EQ(system_.GetParticleCount(), 10);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST_F(ParticleSystemTest, UnboundedRateFromAFileFillsTheRoomOnEveryStep)
{
    // Steps of 2 s and a life of 3 s: a step's particles live through the
    // next step and end in it, so every other step finds the room free.
    SetLifetime(3.0f);
    // Written after the life was set, so the reads below keep the 3 s.
    const std::string text = WriteSettings(system_, "s");
    // "3e38" particles a second times a 2 s step is beyond any float.
    for (const char* rate : {"inf", "3e38"})
    {
        SCOPED_TRACE(rate);
        ReadSettings(system_, "s", WithValue(text, "Emitter Speed", rate));
        system_.Reset();
        // A step emits before it ends old particles: the first leaves ten of age 2, the second
        // finds no room and then ends them at age 4, and the third fills the room again.
        const int expectedCounts[] = {10, 0, 10, 0, 10};
        for (int count : expectedCounts)
        {
            system_.Update(2.0f);
            EXPECT_EQ(system_.GetParticleCount(), count);
        }
    }

    // A rate of no number emits nothing, and a sound rate set afterwards
    // emits again.
    ReadSettings(system_, "s", WithValue(text, "Emitter Speed", "nan"));
    system_.Reset();
    system_.Update(2.0f);
    EXPECT_EQ(system_.GetParticleCount(), 0);
    // No Reset comes between, so a nan left in the accumulator would show here: adding to nan
    // gives nan, and nothing would be emitted again.
    system_.SetEmitterSpeed(1.0f);
    system_.Update(0.5f);
    EXPECT_EQ(system_.GetParticleCount(), 1);
}

TEST_F(ParticleSystemTest, SeededSystemEmitsRelativeToItsPlacementAndMovesParticles)
{
    // Box positions from the seeded generator, then a second of flight.
    RandomSeed(77);
    // A list in braces is evaluated from left to right, so r holds the numbers in the order the
    // system draws them: x, y and z of the first particle, then of the second.
    const float r[6] = {RandomFloatSigned(), RandomFloatSigned(), RandomFloatSigned(),
                        RandomFloatSigned(), RandomFloatSigned(), RandomFloatSigned()};
    RandomSeed(77);
    system_.GetPositionEmitter().ChangeType(VectorEmitter::kBox);
    static_cast<BoxEmitter*>(system_.GetPositionEmitter().GetEmitter())->Set(Vector3(0, 0, 1), Vector3(1, 1, 1));
    static_cast<PointEmitter*>(system_.GetVelocityEmitter().GetEmitter())->SetPosition(Vector3(0, 0, 2));
    static_cast<PointEmitter*>(system_.GetAccelerationEmitter().GetEmitter())->SetPosition(Vector3(0, -2, 0));
    system_.SetPosition(Vector3(10, 0, 0));
    system_.SetRotation(QuaternionFromAxisAngle(kHalfPi, Vector3(0, 1, 0)));
    system_.SetEmitterSpeed(2.0f);
    system_.Update(1.0f);
    ASSERT_EQ(system_.GetParticleCount(), 2);
    for (int i = 0; i < 2; ++i)
    {
        const Particle* particle = system_.GetParticles()[static_cast<size_t>(i)];
        // For r of (a, b, c) the local point (a, b, 1 + c) is emitted at (11 + c, b, -a) and ends
        // the second at (13 + c, b, -a).
        const Vector3 local(r[3 * i], r[3 * i + 1], 1 + r[3 * i + 2]);
        // A quarter turn about y: (x, y, z) -> (z, y, -x); the velocity turns too.
        const Vector3 emitted = Vector3(10, 0, 0) + Vector3(local.z, local.y, -local.x);
        // The particle moves with the velocity it had before the step, so the acceleration brings
        // the velocity to -2 in y but doesn't change the position yet.
        const Vector3 expected = emitted + Vector3(2, 0, 0);
        EXPECT_NEAR(particle->GetPosition()->x, expected.x, 1e-4f);
        EXPECT_NEAR(particle->GetPosition()->y, expected.y, 1e-4f);
        EXPECT_NEAR(particle->GetPosition()->z, expected.z, 1e-4f);
        const Vector3 velocity = const_cast<Particle*>(particle)->GetVelocity();
        EXPECT_NEAR(velocity.x, 2.0f, 1e-4f);
        EXPECT_NEAR(velocity.y, -2.0f, 1e-4f) << "acceleration is not turned";
    }
}

TEST_F(ParticleSystemTest, EndedParticlesLeaveInOrderAndResetEmptiesTheSystem)
{
    system_.SetEmitterSpeed(1.0f);
    // A particle is 1 s old after the step that emits it, so the first reaches 4 s in the fourth
    // step and passes 3.5.
    SetLifetime(3.5f);
    for (int i = 0; i < 3; ++i)
        system_.Update(1.0f);
    ASSERT_EQ(system_.GetParticleCount(), 3);
    const Particle* second = system_.GetParticles()[1];
    system_.Update(1.0f);
    ASSERT_EQ(system_.GetParticleCount(), 3) << "the first ended, a fourth was born";
    // The rest move up by one place in their order; the last isn't put into the gap.
    EXPECT_EQ(system_.GetParticles()[0], second);

    const std::string text = WriteSettings(system_, "s");
    ReadSettings(system_, "s", WithValue(text, "Reset", "1"));
    EXPECT_EQ(system_.GetParticleCount(), 0);
    EXPECT_EQ(system_.GetAccumulator(), 0.0f);
}

TEST_F(ParticleSystemTest, ActionsFollowTheirCountTypeCreateAndDelete)
{
    // A saved list of a fade-out and a blink, read into a system without
    // actions: two blinks are appended first, then the first is replaced.
    ParticleSystem saved;
    saved.SetParticleFactory(&factory_);
    auto fadeOut = ParticleActionFactory::Create(ParticleAction::kFadeOut);
    static_cast<ParticleActionFadeOut*>(fadeOut.get())->SetTime(0.75f);
    saved.AppendAction(std::move(fadeOut));
    auto blink = ParticleActionFactory::Create(ParticleAction::kBlink);
    static_cast<ParticleActionBlink*>(blink.get())->SetSpeed(3.0f);
    saved.AppendAction(std::move(blink));
    const std::string text = WriteSettings(saved, "s");
    EXPECT_NE(text.find("[Actions] \"\""), std::string::npos);
    EXPECT_NE(text.find("[Fade Out] \"Fade Out\""), std::string::npos);
    ReadSettings(system_, "s", text);
    ASSERT_EQ(system_.GetActionCount(), 2);
    EXPECT_NE(dynamic_cast<ParticleActionFadeOut*>(system_.GetAction(0)), nullptr);
    EXPECT_EQ(system_.GetAction(1)->GetType(), ParticleAction::kBlink);
    EXPECT_EQ(WriteSettings(system_, "s"), text) << "the values came along";

    // The text is written afresh for each change, because the earlier one would bring back its own
    // count of two actions. A Create of 4 adds a height wind, although the factory refuses 4 as a
    // type number.
    ReadSettings(system_, "s", WithValue(WriteSettings(system_, "s"), "Create", "4"));
    ASSERT_EQ(system_.GetActionCount(), 3);
    EXPECT_EQ(system_.GetAction(2)->GetType(), ParticleAction::kHeightWind);

    // Delete counts from 1: it takes out the fade-out at index 0, and the others move down.
    ReadSettings(system_, "s", WithValue(WriteSettings(system_, "s"), "Delete", "1"));
    ASSERT_EQ(system_.GetActionCount(), 2);
    EXPECT_EQ(system_.GetAction(0)->GetType(), ParticleAction::kBlink);

    LogCapture log;
    // WithValue changes the first action type in the text, that of the blink.
    ReadSettings(system_, "s", WithValue(WriteSettings(system_, "s"), "Action Type", "9"));
    ASSERT_EQ(system_.GetActionCount(), 1) << "only the action of no kind is removed";
    EXPECT_EQ(system_.GetAction(0)->GetType(), ParticleAction::kHeightWind);
    EXPECT_EQ(log.Errors(), 1);
    EXPECT_TRUE(log.Contains("ParticleActionFactory: illegale type (9)"));
}

TEST_F(ParticleSystemTest, CountsFromAFileAreBounded)
{
    LogCapture log;
    const std::string text = WriteSettings(system_, "s");
    // A count out of range is moved to the nearer end and logged once: 2000000000 becomes 256, -5
    // becomes 0.
    ReadSettings(system_, "s", WithValue(text, "Actions Count", "2000000000"));
    EXPECT_EQ(system_.GetActionCount(), ParticleSystem::kMaxActions);
    ReadSettings(system_, "s", WithValue(text, "Actions Count", "-5"));
    EXPECT_EQ(system_.GetActionCount(), 0);
    ReadSettings(system_, "s", WithValue(text, "Max. Particles", "2000000000"));
    EXPECT_EQ(system_.GetMaxParticles(), ParticleSystem::kMaxParticlesLimit);
    EXPECT_EQ(log.Errors(), 3);
    EXPECT_TRUE(log.Contains("\"Actions Count\" 2000000000 is outside 0..256"));
}

TEST_F(ParticleSystemTest, BillboardParticlesDrawWhatTheyCarry)
{
    system_.SetEmitterSpeed(1.0f);
    static_cast<PointEmitter*>(system_.GetPositionEmitter().GetEmitter())->SetPosition(Vector3(0, 0, 10));
    static_cast<ConstantEmitter*>(system_.GetSizeEmitter().GetEmitter())->SetValue(0.5f);
    // Start and end are the same red, so the colour doesn't depend on the particle's age.
    system_.SetStartColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
    system_.SetEndColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
    system_.Update(0.5f);
    system_.Render();
    ASSERT_EQ(backend_->draws.size(), 1u);
    const auto& draw = backend_->draws[0];
    EXPECT_EQ(draw.states.TextureRaster(), sheet_.GetRaster());
    EXPECT_EQ(draw.states.Get(rwRENDERSTATESRCBLEND), rwBLENDSRCALPHA);
    EXPECT_EQ(draw.states.Get(rwRENDERSTATEZWRITEENABLE), 0) << "the factory's particles write no depth";
    ASSERT_EQ(draw.vertices3D.size(), 4u);
    // Alpha, red, green and blue from the top byte down: opaque red.
    EXPECT_EQ(draw.vertices3D[0].color, 0xFFFF0000u);
    for (const RwIm3DVertex& corner : draw.vertices3D)
        EXPECT_NEAR(corner.objVertex.z, 10.0f, 1e-4f);
}

TEST_F(ParticleSystemTest, BillboardFramesBeyondAnyNumberShowTheSheetsEnds)
{
    BillboardParticleFactory grid;
    grid.Init(&sheet_, rwBLENDSRCALPHA, rwBLENDINVSRCALPHA, 2, 2);
    // The rectangle is returned by value, since the particle goes back to its factory when the
    // lambda ends. Update with 0 seconds turns the frame into the rectangle without moving on in
    // time.
    const auto rectOf = [&](float frame) {
        std::unique_ptr<Particle, std::function<void(Particle*)>> particle(
            grid.CreateParticle(), [&](Particle* p) { grid.DestroyParticle(p); });
        particle->SetFrame(frame);
        particle->Update(0.0f);
        return static_cast<BillboardParticle*>(particle.get())->GetBillboard().GetTextureRect();
    };
    const auto first = rectOf(0.0f);
    const auto last = rectOf(3.0f);
    ASSERT_NE(first, last);
    struct Case
    {
        const char* what;
        float frame;
        bool showsFirst;
    };
    // Frames have to be bounded while they are still floats: 3e9 is beyond a 32-bit int, and
    // converting it, an infinity or a nan to one is undefined.
    const Case cases[] = {
        {"a frame speed run backwards to minus infinity", -std::numeric_limits<float>::infinity(), true},
        {"far below zero", -3e9f, true},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), true},
        {"far past the last frame", 3e9f, false},
        {"infinity", std::numeric_limits<float>::infinity(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rectOf(c.frame), c.showsFirst ? first : last) << c.what;
}
