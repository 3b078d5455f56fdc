/*
 * Tests for the parts a particle system is built from: the particle itself, the actions that alter
 * it while it lives, and the emitters that give its start values. They work without a scene, on a
 * PlainParticle advanced by hand and on emitters fed by the random generator. Where a factory gets
 * a number of no kind the error is logged, and the result depends on the factory: no action at
 * all, but a usable emitter.
 */
#include "SceneText.h"

#include "core/Random.h"
#include "scene/FloatEmitter.h"
#include "scene/Particle.h"
#include "scene/ParticleAction.h"
#include "scene/VectorEmitter.h"
#include "tests/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// Empty Render and Update leave the tests with what the base class itself does.
class PlainParticle : public Particle
{
public:
    void Render() override {}
    void Update(float /*seconds*/) override {}
};
}

TEST(ParticleTest, ColourBlendsOverTheLifeAndMotionUsesTheVelocityBeforeTheStep)
{
    PlainParticle particle;
    particle.SetLifetime(2.0f);
    particle.SetStartColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
    particle.SetEndColor(Color(0.0f, 0.0f, 1.0f, 0.0f));
    particle.SetVelocity(Vector3(1, 0, 0));
    particle.SetAcceleration(Vector3(0, 2, 0));
    particle.SetAngularSpeed(0.5f);
    particle.SetSizeGrowth(3.0f);
    // Half of the 2 s life gives half of each colour. The position uses the old velocity (1, 0,
    // 0); with the new one it would be (1, 2, 0).
    EXPECT_FALSE(particle.Advance(1.0f));
    EXPECT_FLOAT_EQ(particle.GetColor().r, 0.5f);
    EXPECT_FLOAT_EQ(particle.GetColor().g, 0.0f);
    EXPECT_FLOAT_EQ(particle.GetColor().b, 0.5f);
    EXPECT_FLOAT_EQ(particle.GetColor().a, 0.5f);
    EXPECT_EQ(*particle.GetPosition(), Vector3(1, 0, 0));
    EXPECT_EQ(particle.GetVelocity(), Vector3(1, 2, 0));
    EXPECT_FLOAT_EQ(particle.GetAngle(), 0.5f);
    EXPECT_FLOAT_EQ(particle.GetSize(), 3.0f);
    EXPECT_FALSE(particle.Advance(1.0f)) << "exactly at the end of life it still lives";
    EXPECT_FLOAT_EQ(particle.GetProgress(), 1.0f);
    EXPECT_TRUE(particle.Advance(0.01f));
}

TEST(ParticleTest, EndsWhenItsFramesRunOutOrItHasNoLife)
{
    PlainParticle frames;
    frames.SetLifetime(100.0f);
    // At 8 frames a second the frame would reach 16 after two steps; it is held at kLastFrame and
    // ends the particle long before its 100 s.
    frames.SetFrameSpeed(8.0f);
    EXPECT_FALSE(frames.Advance(1.0f));
    EXPECT_TRUE(frames.Advance(1.0f));
    EXPECT_FLOAT_EQ(frames.GetFrame(), Particle::kLastFrame);

    PlainParticle lifeless;
    lifeless.SetLifetime(0.0f);
    // Age 0 over life 0 is 0 / 0, which would give nan as the progress if it were divided.
    EXPECT_FALSE(lifeless.Advance(0.0f));
    EXPECT_FALSE(std::isnan(lifeless.GetProgress()));
    EXPECT_TRUE(lifeless.Advance(0.001f));
}

TEST(ParticleActionTest, EachActionChangesAlphaOrPositionAsSpecified)
{
    struct Case
    {
        const char* what;
        int type;
        float parameter;
        float lifetime;
        float remaining;
        float alphaBefore;
        float alphaAfter;
    };
    // Blink cuts remaining life times speed to a whole number: 1.3 * 4 = 5.2 is odd and hides, 1.2
    // * 4 = 4.8 is even and shows. Fade in scales by age over time, 1 / 2 * 0.8 = 0.4, and fade
    // out by remaining life over time, 0.5 / 2 * 0.8 = 0.2. A parameter of 0 leaves the alpha
    // alone.
    const Case cases[] = {
        {"blink odd", ParticleAction::kBlink, 4.0f, 5.0f, 1.3f, 1.0f, 0.0f},
        {"blink even", ParticleAction::kBlink, 4.0f, 5.0f, 1.2f, 0.0f, 1.0f},
        {"blink off", ParticleAction::kBlink, 0.0f, 5.0f, 1.3f, 0.7f, 0.7f},
        {"fade in half way", ParticleAction::kFadeIn, 2.0f, 5.0f, 4.0f, 0.8f, 0.4f},
        {"fade in done", ParticleAction::kFadeIn, 2.0f, 5.0f, 2.0f, 0.8f, 0.8f},
        {"fade in of no time", ParticleAction::kFadeIn, 0.0f, 5.0f, 5.0f, 0.8f, 0.8f},
        {"fade out near the end", ParticleAction::kFadeOut, 2.0f, 5.0f, 0.5f, 0.8f, 0.2f},
        {"fade out of no time", ParticleAction::kFadeOut, 0.0f, 5.0f, 0.5f, 0.8f, 0.8f},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<ParticleAction> action = ParticleActionFactory::Create(c.type);
        ASSERT_NE(action, nullptr);
        if (auto* blink = dynamic_cast<ParticleActionBlink*>(action.get()))
            blink->SetSpeed(c.parameter);
        if (auto* in = dynamic_cast<ParticleActionFadeIn*>(action.get()))
            in->SetTime(c.parameter);
        if (auto* out = dynamic_cast<ParticleActionFadeOut*>(action.get()))
            out->SetTime(c.parameter);
        PlainParticle particle;
        particle.SetLifetime(c.lifetime);
        particle.Advance(c.lifetime - c.remaining);
        // Set after Advance, which writes the blended alpha over the old one.
        particle.SetAlpha(c.alphaBefore);
        EXPECT_FALSE(action->Apply(particle, 0, 0.1f));
        EXPECT_NEAR(particle.GetAlpha(), c.alphaAfter, 1e-5f) << c.what;
    }
}

TEST(ParticleActionTest, HeightWindBlowsOnlyAboveItsHeight)
{
    std::unique_ptr<ParticleAction> action = ParticleActionFactory::Create(ParticleAction::kHeightWind);
    PlainParticle low;
    // 5 isn't above the default height and 6 is; half a second then moves the particle 2.5 along
    // x, 5 a second.
    low.SetPosition(Vector3(0, 5, 0));
    action->Apply(low, 0, 0.5f);
    EXPECT_EQ(*low.GetPosition(), Vector3(0, 5, 0));
    PlainParticle high;
    high.SetPosition(Vector3(0, 6, 0));
    action->Apply(high, 0, 0.5f);
    EXPECT_EQ(*high.GetPosition(), Vector3(2.5f, 6, 0));
}

TEST(ParticleActionTest, FactoriesRefuseNumbersOfNoKindWithTheirMessage)
{
    LogCapture log;
    EXPECT_EQ(ParticleActionFactory::Create(4), nullptr);
    EXPECT_TRUE(log.Contains("ParticleActionFactory: illegale type (4)"));
    std::unique_ptr<FloatEmitter> floats = FloatEmitterFactory::Create(-1);
    EXPECT_NE(dynamic_cast<ConstantEmitter*>(floats.get()), nullptr);
    EXPECT_TRUE(log.Contains("FloatEmitterFactory: illegale type (-1)"));
    EXPECT_EQ(log.Errors(), 2);
    // Every type below kTypeCount must give an action that reports the same number, or a saved
    // type would come back as another kind.
    for (int type = 0; type < ParticleAction::kTypeCount; ++type)
        EXPECT_EQ(ParticleActionFactory::Create(type)->GetType(), type);
}

TEST(EmitterTest, GenericVectorEmitterChangesKindByNumberAndFallsBackToAPoint)
{
    LogCapture log;
    GenericVectorEmitter emitter;
    const std::string text = WriteSettings(emitter, "Position");
    EXPECT_NE(text.find("[Point Emitter] \"\""), std::string::npos) << text;
    ReadSettings(emitter, "Position", WithValue(text, "Type", "3"));
    EXPECT_NE(dynamic_cast<CircleEmitter*>(emitter.GetEmitter()), nullptr);
    EXPECT_FALSE(emitter.ChangeType(VectorEmitter::kCircle)) << "the held kind is kept";

    ReadSettings(emitter, "Position", WithValue(text, "Type", "7"));
    EXPECT_TRUE(log.Contains("VectorEmitterFactory: illegale type (7)"));
    // The circle isn't kept on a bad type: a point emitter at the origin takes its place.
    ASSERT_NE(dynamic_cast<PointEmitter*>(emitter.GetEmitter()), nullptr);
    EXPECT_EQ(emitter.Emit(), Vector3());
}

TEST(EmitterTest, ShapesDrawFromTheSeededGeneratorInOrder)
{
    RandomSeed(1234);
    // Separate declarators are evaluated in order, so r1, r2 and r3 are the draws the box uses for
    // x, y and z.
    const float r1 = RandomFloatSigned(), r2 = RandomFloatSigned(), r3 = RandomFloatSigned();
    BoxEmitter box;
    box.Set(Vector3(1, 2, 3), Vector3(10, 20, 30));
    RandomSeed(1234);
    EXPECT_EQ(box.Emit(), Vector3(1 + 10 * r1, 2 + 20 * r2, 3 + 30 * r3));

    CircleEmitter circle;
    circle.Set(Vector3(), 2.0f, CircleEmitter::kPlaneY);
    for (int i = 0; i < 20; ++i)
    {
        const Vector3 p = circle.Emit();
        EXPECT_EQ(p.y, 0.0f);
        // The squared distance is 2 * 2: points lie on the rim, not inside.
        EXPECT_NEAR(p.x * p.x + p.z * p.z, 4.0f, 1e-4f);
    }
    circle.Set(Vector3(5, 5, 5), 2.0f, 9);
    EXPECT_EQ(circle.Emit(), Vector3(5, 5, 5)) << "a plane of no kind gives the centre";

    SphereEmitter sphere;
    sphere.Set(Vector3(1, 0, 0), 3.0f);
    for (int i = 0; i < 20; ++i)
        EXPECT_NEAR((sphere.Emit() - Vector3(1, 0, 0)).Length(), 3.0f, 1e-4f);

    LinearEmitter linear;
    linear.Set(10.0f, 2.0f);
    for (int i = 0; i < 20; ++i)
    {
        const float value = linear.Emit();
        EXPECT_GE(value, 8.0f);
        EXPECT_LE(value, 12.0f);
    }
}
