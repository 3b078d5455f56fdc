#include "ModelScene.h"

#include "core/MathUtil.h"
#include "core/Matrix3.h"
#include "framework/Animation.h"
#include "framework/Model.h"
#include "framework/Prop.h"
#include "graphics/BlendClump.h"
#include "platform/rw/RwFrame.h"
#include "platform/rw/RwMatrix.h"

#include <memory>

namespace
{
constexpr int kBones = 5;

// Bone 0's place shows which animations a render chose: "A", "B" and "C"
// hold it at x = 1, 3 and 5; "Lift" raises it from y 0 to 2 over one second
// (added on top as a change from its first pose).
class ModelTest : public ModelScene
{
protected:
    void SetUp() override
    {
        ModelScene::SetUp();
        WriteChainModel("models/chain.dff", kBones, false);
        WriteChainModel("models/locator.dff", kBones, true);
        WritePropModel("models/hat.dff");
        WriteHeldAnimation("anims/a.anm", kBones, 2.0f, 1.0f);
        WriteHeldAnimation("anims/b.anm", kBones, 2.0f, 3.0f);
        WriteHeldAnimation("anims/c.anm", kBones, 2.0f, 5.0f);
        WriteMovingAnimation("anims/lift.anm", kBones, 1.0f, {0, 2, 0});
        WriteMovingAnimation("anims/walk_pl.anm", kBones, 1.0f, {0, 0, 2});
        // Bone 0 turned a quarter about z: the chain lies along -x.
        WriteAnimation("anims/bend.anm", kBones, 1.0f, [](int bone, int) {
            return bone == 0 ? BonePose{{0, 0, 0}, 90.0f} : BonePose{RestOffset(bone), 0.0f};
        });
    }

    void LoadChain(Model& model)
    {
        ASSERT_TRUE(model.Load("<PP>\\Models\\Chain.dff", "<PP>\\textures\\")) << log_.Text();
    }

    static Vector3 Bone(const Model& model, int bone)
    {
        RwMatrix matrix;
        EXPECT_TRUE(model.GetBoneMatrix(matrix, bone));
        return ToVector(matrix.pos);
    }

    // Where the model's root frame stands in the world now.
    static const RwMatrix& World(const Model& model) { return *RwFrameGetLTM(model.GetFrame()); }
};

TEST_F(ModelTest, RenderChoosesPrimaryBlendAndAddedAnimationsByWeight)
{
    Model model;
    LoadChain(model);
    Animation a, b, c, lift;
    ASSERT_TRUE(a.Load(&model, "<PP>\\anims\\a.anm", kAnimationNormal));
    ASSERT_TRUE(b.Load(&model, "<PP>\\anims\\b.anm", kAnimationNormal));
    ASSERT_TRUE(c.Load(&model, "<PP>\\anims\\c.anm", kAnimationNormal));
    ASSERT_TRUE(lift.Load(&model, "<PP>\\anims\\lift.anm", kAnimationAdded));
    EXPECT_EQ(a.GetIndex(), 0);
    EXPECT_EQ(lift.GetIndex(), 3);
    EXPECT_TRUE(lift.IsAdded());
    EXPECT_FLOAT_EQ(a.GetDuration(), 2.0f);
    for (Animation* animation : {&a, &b, &c, &lift})
        EXPECT_TRUE(model.AddAnimation(animation));
    lift.SetTime(0.5f);

    struct Case
    {
        float a, b, c, lift;
        Vector3 bone; // bone 0 after the render
    };
    const Case cases[] = {
        {0.6f, 0.4f, 0.0f, 0.0f, {1.8f, 0, 0}}, // the heavier one leads, blended at its weight
        {1.0f, 0.5f, 0.0f, 0.0f, {1.0f, 0, 0}}, // a full weight shows alone
        {0.3f, 0.3f, 0.2f, 0.0f, {2.4f, 0, 0}}, // a tie keeps the earlier one first
        {0.2f, 0.7f, 0.0f, 0.0f, {2.4f, 0, 0}}, // a later, heavier one takes the lead
        {0.1f, 0.2f, 0.7f, 0.0f, {4.4f, 0, 0}}, // the runner-up is blended, the third is not
        {0.6f, 0.2f, 0.2f, 0.0f, {1.8f, 0, 0}}, // a tie for the runner-up keeps the earlier one
        {0.5f, 0.0f, 0.0f, 0.0f, {1.0f, 0, 0}}, // a part weight with nothing to blend shows alone
        {1.0f, 0.0f, 0.0f, 1.0f, {1.0f, 1.0f, 0}}, // added on top
        {0.0f, 0.0f, 0.0f, 1.0f, {1.0f, 1.0f, 0}}, // added alone: nothing new is set
    };
    for (const Case& k : cases)
    {
        a.SetWeight(k.a);
        b.SetWeight(k.b);
        c.SetWeight(k.c);
        lift.SetWeight(k.lift);
        model.Render();
        ExpectNear(Bone(model, 0), k.bone, "bone 0");
    }

    model.ClearAnimationWeights();
    for (Animation* animation : {&a, &b, &c, &lift})
        EXPECT_EQ(animation->GetWeight(), 0.0f);
}

TEST_F(ModelTest, AnimationClockLoopsStopsAndCountsFrames)
{
    Model model;
    LoadChain(model);
    struct Case
    {
        bool loop;
        float from, step;
        float time, overshoot;
        bool finished;
    };
    const Case cases[] = {
        {true, 0.5f, 5.0f, 1.5f, 3.5f, true},  {false, 0.5f, 5.0f, 2.0f, 3.5f, true},
        {false, 0.5f, 1.0f, 1.5f, 0.0f, false}, {true, 1.5f, 0.5f, 0.0f, 0.0f, true},
        {false, 2.0f, 0.0f, 2.0f, 0.0f, true},
    };
    for (const Case& k : cases)
    {
        Animation a;
        ASSERT_TRUE(a.Load(&model, "<PP>\\anims\\a.anm", kAnimationNormal));
        a.SetLoop(k.loop);
        a.SetTime(k.from);
        a.Update(k.step);
        EXPECT_NEAR(a.GetTime(), k.time, 1e-5f) << k.from << " + " << k.step;
        EXPECT_NEAR(a.GetOvershoot(), k.overshoot, 1e-5f);
        EXPECT_EQ(a.IsFinished(), k.finished);
        EXPECT_EQ(a.IsAtEnd(), k.time == 2.0f);
    }

    Animation a;
    ASSERT_TRUE(a.Load(&model, "<PP>\\anims\\a.anm", kAnimationNormal));
    a.SetFrame(30.0f);
    EXPECT_NEAR(a.GetTime(), 2.0f, 1e-5f);
    EXPECT_NEAR(a.GetTimeFrames(), 30.0f, 1e-4f);
    EXPECT_NEAR(a.GetDurationFrames(), 30.0f, 1e-4f);
    a.SetLoop(true);
    a.Update(0.5f);
    EXPECT_TRUE(a.IsFinished());
    a.Update(0.1f);
    EXPECT_FALSE(a.IsFinished()); // a loop reports only the update that wrapped
    a.Restart();
    EXPECT_EQ(a.GetTime(), 0.0f);

    // A file that cannot be read is refused and leaves the animation as it was.
    Animation missing;
    EXPECT_FALSE(missing.Load(&model, "<PP>\\anims\\none.anm", kAnimationNormal));
    EXPECT_EQ(missing.GetIndex(), -1);
    EXPECT_EQ(missing.GetMode(), kAnimationUnloaded);
    Model empty;
    EXPECT_FALSE(missing.Load(&empty, "<PP>\\anims\\a.anm", kAnimationNormal));
}

TEST_F(ModelTest, RootMotionIsMeasuredOnTheLocatorModelAndMovesTheModel)
{
    Model locatorModel;
    ASSERT_TRUE(locatorModel.Load("<PP>\\models\\locator.dff", "<PP>\\textures\\"));
    Animation walk;
    ASSERT_TRUE(walk.Load(&locatorModel, "<PP>\\anims\\walk_pl.anm", kAnimationRootMotion));
    walk.SetLoop(true);

    // Bone 0 walks 2 units along z each second.
    walk.Update(0.25f);
    ExpectNear(walk.GetRootMotion(), {0, 0, 0.5f}, "a quarter");
    walk.Update(1.0f); // through the end: the lap's rest, then from the start again
    EXPECT_NEAR(walk.GetTime(), 0.25f, 1e-5f);
    ExpectNear(walk.GetRootMotion(), {0, 0, 2.0f}, "across the loop");
    EXPECT_FALSE(walk.IsFinished());

    walk.SetLoop(false);
    walk.SetTime(0.75f);
    walk.Update(1.0f);
    EXPECT_FLOAT_EQ(walk.GetTime(), 1.0f);
    ExpectNear(walk.GetRootMotion(), {0, 0, 0.5f}, "stops at the end");

    // The model takes the collected motion turned by its orientation and scaled.
    Model model;
    LoadChain(model);
    model.PlaceAt(1.0f, 0.0f, 0.0f);
    model.SetOrientation(kQuarterTurnY);
    model.SetMotionScale(2.0f, 1.0f, 1.0f);
    model.ApplyLocatorMotion(); // nothing tracked: nothing moves
    ExpectNear(model.GetPosition(), {1, 0, 0}, "untracked");
    walk.SetTime(0.0f);
    Locator& locator = model.GetLocator();
    locator.SetAnimation(&walk);
    locator.Update(0.25f);
    locator.Update(0.25f);
    ExpectNear(locator.GetTranslation(), {0, 0, 1.0f}, "collected");
    model.ApplyLocatorMotion();
    ExpectNear(model.GetPosition(), {3, 0, 0}, "moved along x");
    ExpectNear(locator.GetTranslation(), {0, 0, 0}, "taken");
    ExpectNear(model.GetClump()->GetWorldPosition(), {3, 0, 0}, "pushed");

    // A tracked animation that goes away leaves the locator empty.
    {
        Animation gone;
        locator.SetAnimation(&gone);
    }
    EXPECT_EQ(locator.GetAnimation(), nullptr);
    model.Reset();
    ExpectNear(model.GetMotionScale(), {1, 1, 1}, "reset");
}

// A file may give an animation a tiny length: a long step then spans more
// laps than a float can count one by one, and the clock must still wrap at
// once (taking a lap at a time never ended) and keep the motion of each lap.
TEST_F(ModelTest, LoopsOfATinyAnimationWrapInOneStep)
{
    constexpr float kTiny = 1.0e-6f;
    WriteHeldAnimation("anims/tiny.anm", kBones, kTiny, 1.0f);
    WriteMovingAnimation("anims/tiny_walk.anm", kBones, kTiny, {0, 0, kTiny});
    Model model;
    LoadChain(model);
    Animation clock;
    ASSERT_TRUE(clock.Load(&model, "<PP>\\anims\\tiny.anm", kAnimationNormal));
    clock.SetLoop(true);
    clock.Update(100.0f);
    EXPECT_TRUE(clock.IsFinished());
    EXPECT_GE(clock.GetTime(), 0.0f);
    EXPECT_LT(clock.GetTime(), kTiny);
    EXPECT_NEAR(clock.GetOvershoot(), 100.0f, 1e-3f);

    Model locatorModel;
    ASSERT_TRUE(locatorModel.Load("<PP>\\models\\locator.dff", "<PP>\\textures\\"));
    Animation walk;
    ASSERT_TRUE(walk.Load(&locatorModel, "<PP>\\anims\\tiny_walk.anm", kAnimationRootMotion));
    walk.SetLoop(true);
    walk.Update(100.0f);
    EXPECT_GE(walk.GetTime(), 0.0f);
    EXPECT_LT(walk.GetTime(), kTiny);
    // Each lap walks its own length: 100 seconds of laps walk 100 units.
    EXPECT_NEAR(walk.GetRootMotion().z, 100.0f, 0.5f);
    EXPECT_NEAR(walk.GetRootMotion().x, 0.0f, 1e-3f);
}

TEST_F(ModelTest, TransformsArePushedToTheClumpInDegrees)
{
    Model model;
    LoadChain(model);
    // A new model is half turned once the transform is pushed.
    model.ApplyTransform(0.0f);
    const Quaternion* rotation = model.GetClump()->GetRotation();
    EXPECT_NEAR(rotation->w, 0.0f, 1e-6f);
    EXPECT_NEAR(rotation->y, 1.0f, 1e-6f);

    model.PlaceAt(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(*model.GetClump()->GetRotation(), kIdentityQuaternion);
    ExpectNear(*model.GetClump()->GetPosition(), {1, 2, 3}, "placed");
    model.Rotate(0.0f, 90.0f, 0.0f);
    EXPECT_NEAR(model.GetOrientation().w, kQuarterTurnY.w, 1e-5f);
    EXPECT_NEAR(model.GetOrientation().y, kQuarterTurnY.y, 1e-5f);
    model.Rotate(0.0f, 90.0f, 0.0f);
    EXPECT_NEAR(std::fabs(model.GetClump()->GetRotation()->y), 1.0f, 1e-5f);

    // The new turn is put in front of the present orientation.
    model.SetOrientation(kQuarterTurnY);
    model.Rotate(0.0f, 0.0f, 90.0f);
    const Quaternion expected = QuaternionMultiply(QuaternionFromEuler(0.0f, 0.0f, kPi / 2), kQuarterTurnY);
    EXPECT_NEAR(model.GetOrientation().w, expected.w, 1e-5f);
    EXPECT_NEAR(model.GetOrientation().x, expected.x, 1e-5f);
    EXPECT_NEAR(model.GetOrientation().z, expected.z, 1e-5f);

    model.SetScale(2.0f, 2.0f, 2.0f);
    ExpectNear(model.GetClump()->GetScale(), {2, 2, 2}, "scale");
    model.SetHeading(10.0f);
    model.Turn(35.0f);
    EXPECT_FLOAT_EQ(model.GetHeading(), 45.0f);
    model.ShowWithHeading(Vector3(4, 0, 5));
    ExpectNear(*model.GetClump()->GetPosition(), {4, 0, 5}, "shown");
    ExpectNear(model.GetPosition(), {1, 2, 3}, "stored place kept");
    EXPECT_NEAR(model.GetOrientation().y, std::sin(22.5f * kDegToRad), 1e-5f);

    model.SetEndFlag(true);
    model.Reset();
    EXPECT_FALSE(model.IsEndFlagSet());
    ExpectNear(*model.GetClump()->GetPosition(), {0, 0, 0}, "reset");
    ExpectNear(model.GetClump()->GetScale(), {1, 1, 1}, "reset scale");
    EXPECT_EQ(*model.GetClump()->GetRotation(), kIdentityQuaternion);

    // Without a clump nothing is pushed and nothing breaks.
    model.Unload();
    EXPECT_EQ(model.GetClump(), nullptr);
    model.SetPosition(1, 1, 1);
    model.Rotate(10, 20, 30);
    model.ApplyTransform(0.5f);
    model.Render();
    RwMatrix matrix;
    EXPECT_FALSE(model.GetBoneMatrix(matrix, 0));
    EXPECT_EQ(model.GetFrame(), nullptr);
    EXPECT_EQ(model.GetHierarchyFlags(), 0);
}

TEST_F(ModelTest, PropsFollowTheirBoneTurnedByTheirAngles)
{
    Model model;
    LoadChain(model);
    Animation bend;
    ASSERT_TRUE(bend.Load(&model, "<PP>\\anims\\bend.anm", kAnimationNormal));
    model.AddAnimation(&bend);
    bend.SetWeight(1.0f);
    model.PlaceAt(10.0f, 0.0f, 0.0f);

    auto* hat = new Prop("<PP>\\models\\hat.dff", "<PP>\\textures\\", &model, 3);
    auto* collar = new Prop("<PP>\\models\\hat.dff", "<PP>\\textures\\", &model, 1);
    model.AddProp(hat);
    model.AddProp(collar);
    EXPECT_EQ(model.GetPropCount(), 2);
    EXPECT_EQ(model.GetProp(1), collar);
    EXPECT_EQ(model.GetProp(2), nullptr);

    backend_->ClearRecord();
    model.Render();
    EXPECT_EQ(backend_->draws.size(), 3u); // the model, then each prop
    // The chain lies along -x from the model's place: bone k at (10 - k, 0, 0).
    ExpectNear(Bone(model, 3), {7, 0, 0}, "bone 3");
    const RwMatrix* hatAt = RwFrameGetLTM(hat->GetModel()->GetFrame());
    ExpectNear(ToVector(hatAt->pos), {7, 0, 0}, "hat on bone 3");
    ExpectNear(ToVector(hatAt->up), {-1, 0, 0}, "hat turned with the bone");

    // The collar is turned a quarter about one of the bone's own axes; the
    // bone's right, up and at point along +y, -x and +z.
    struct Case
    {
        Vector3 degrees;
        Vector3 right, up, at;
    };
    const Case cases[] = {
        {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 90, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        {{0, 0, 90}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        collar->SetAngles(c.degrees);
        model.Render();
        const RwMatrix* collarAt = RwFrameGetLTM(collar->GetModel()->GetFrame());
        ExpectNear(ToVector(collarAt->pos), {9, 0, 0}, "collar on bone 1");
        ExpectNear(ToVector(collarAt->right), c.right, "collar right");
        ExpectNear(ToVector(collarAt->up), c.up, "collar up");
        ExpectNear(ToVector(collarAt->at), c.at, "collar at");
    }

    // Moving the model moves the props with the next render.
    model.PlaceAt(0.0f, 0.0f, 5.0f);
    model.Render();
    ExpectNear(ToVector(RwFrameGetLTM(hat->GetModel()->GetFrame())->pos), {-3, 0, 5}, "hat follows");

    model.RemoveProp(hat);
    EXPECT_EQ(model.GetPropCount(), 1);
    EXPECT_EQ(model.GetProp(0), collar);
    // One never added is deleted all the same (the leak checker would say).
    model.RemoveProp(new Prop("<PP>\\models\\hat.dff", "<PP>\\textures\\", &model, 2));
    EXPECT_EQ(model.GetPropCount(), 1);
    model.DeleteProps();
    EXPECT_EQ(model.GetPropCount(), 0);

    // A bone the skeleton does not have attaches nothing.
    RwMatrix matrix;
    EXPECT_FALSE(model.GetBoneMatrix(matrix, kBones));
    EXPECT_FALSE(model.GetBoneMatrix(matrix, -1));
    EXPECT_NE(model.GetHierarchyFlags(), 0);
}

TEST_F(ModelTest, ListsForgetAnimationsThatGoAndModelsThatGo)
{
    auto model = std::make_unique<Model>();
    LoadChain(*model);
    auto a = std::make_unique<Animation>();
    Animation b;
    ASSERT_TRUE(a->Load(model.get(), "<PP>\\anims\\a.anm", kAnimationNormal));
    ASSERT_TRUE(b.Load(model.get(), "<PP>\\anims\\b.anm", kAnimationNormal));
    EXPECT_FALSE(model->HasAnimations());
    EXPECT_FALSE(model->RemoveAnimation(&b));
    EXPECT_FALSE(model->AddAnimation(nullptr));
    EXPECT_FALSE(model->HasAnimations());
    model->AddAnimation(a.get());
    model->AddAnimation(&b);
    model->AddAnimation(a.get());
    EXPECT_TRUE(model->HasAnimation(a.get()));
    EXPECT_TRUE(model->RemoveAnimation(a.get()));
    // Listed twice, removed once: the first entry goes.
    EXPECT_EQ(model->GetAnimations(), (std::vector<Animation*>{&b, a.get()}));
    a.reset();
    EXPECT_EQ(model->GetAnimations(), std::vector<Animation*>{&b});
    model->ClearAnimations();
    EXPECT_FALSE(model->HasAnimations());

    // Loading again starts from an empty list: the old indices meant the old clump.
    model->AddAnimation(&b);
    LoadChain(*model);
    EXPECT_FALSE(model->HasAnimations());

    // A model that goes first is no longer reached by its animations.
    model->AddAnimation(&b);
    model.reset();
    Model other;
    LoadChain(other);
    other.AddAnimation(&b);
    b.SetWeight(1.0f);
    other.Render();
    other.Unload();
    EXPECT_FALSE(other.HasAnimations());
}

// Every setter moves the clump's frame at once, not only at the next update:
// a bone or a prop read before the next frame must see the new place.
TEST_F(ModelTest, TransformSettersMoveTheClumpsFrameAtOnce)
{
    Model model;
    LoadChain(model);
    model.PlaceAt(0.0f, 0.0f, 0.0f);

    model.SetPosition(4.0f, 5.0f, 6.0f);
    ExpectNear(model.GetPosition(), {4, 5, 6}, "stored");
    ExpectNear(ToVector(World(model).pos), {4, 5, 6}, "position");

    model.SetOrientation(kQuarterTurnY);
    const Matrix3 quarter = QuaternionToMatrix(kQuarterTurnY);
    ExpectNear(ToVector(World(model).right), quarter.MultiplyVector(Vector3(1, 0, 0)), "turned");
    ExpectNear(ToVector(World(model).pos), {4, 5, 6}, "turned in place");

    model.SetScale(2.0f, 3.0f, 4.0f);
    EXPECT_NEAR(ToVector(World(model).right).Length(), 2.0f, 1e-4f);
    EXPECT_NEAR(ToVector(World(model).up).Length(), 3.0f, 1e-4f);
    EXPECT_NEAR(ToVector(World(model).at).Length(), 4.0f, 1e-4f);

    model.Reset();
    ExpectNear(ToVector(World(model).pos), {0, 0, 0}, "reset");
    ExpectNear(ToVector(World(model).right), {1, 0, 0}, "reset turn and scale");

    // Each angle of a turn is taken in degrees.
    struct Case
    {
        Vector3 degrees;
        Vector3 radians; // as the Euler conversion takes them
    };
    const Case cases[] = {
        {{90, 0, 0}, {kPi / 2, 0, 0}},
        {{0, 90, 0}, {0, kPi / 2, 0}},
        {{0, 0, 90}, {0, 0, kPi / 2}},
    };
    for (const Case& c : cases)
    {
        model.SetOrientation(kIdentityQuaternion);
        model.Rotate(c.degrees.x, c.degrees.y, c.degrees.z);
        const Matrix3 expected = QuaternionToMatrix(QuaternionFromEuler(c.radians.x, c.radians.y, c.radians.z));
        ExpectNear(ToVector(World(model).right), expected.MultiplyVector(Vector3(1, 0, 0)), "right");
        ExpectNear(ToVector(World(model).up), expected.MultiplyVector(Vector3(0, 1, 0)), "up");
    }

    // Shown by its heading: the frame takes the place, the turn and the scale
    // (here one set before the clump was loaded).
    Model shown;
    shown.SetScale(2.0f, 2.0f, 2.0f);
    LoadChain(shown);
    shown.SetHeading(90.0f);
    shown.ShowWithHeading(Vector3(4, 0, 5));
    ExpectNear(ToVector(World(shown).pos), {4, 0, 5}, "shown");
    ExpectNear(ToVector(World(shown).right), quarter.MultiplyVector(Vector3(2, 0, 0)), "shown turned and scaled");
}

TEST_F(ModelTest, LocatorMotionIsTurnedThenScaledAxisByAxis)
{
    Model locatorModel;
    ASSERT_TRUE(locatorModel.Load("<PP>\\models\\locator.dff", "<PP>\\textures\\"));
    Animation walk;
    ASSERT_TRUE(walk.Load(&locatorModel, "<PP>\\anims\\walk_pl.anm", kAnimationRootMotion));
    walk.SetLoop(true);

    // Half a second of the walk: one unit along z, before the turn.
    const float half = std::sqrt(0.5f);
    struct Case
    {
        Quaternion orientation;
        Vector3 moved;
    };
    const Case cases[] = {
        {kIdentityQuaternion, {0, 0, 4}},
        {kQuarterTurnY, {2, 0, 0}},
        {Quaternion(half, half, 0.0f, 0.0f), {0, -3, 0}}, // a quarter about x
    };
    Model model;
    LoadChain(model);
    for (const Case& c : cases)
    {
        model.PlaceAt(0.0f, 0.0f, 0.0f);
        model.SetOrientation(c.orientation);
        model.SetMotionScale(2.0f, 3.0f, 4.0f);
        model.StartRootMotion(&walk);
        model.GetLocator().Update(0.5f);
        model.ApplyLocatorMotion();
        ExpectNear(model.GetPosition(), c.moved, "moved");
    }

    // Starting an animation restarts its root motion and clears the end flag;
    // none detaches the locator.
    walk.SetTime(0.5f);
    model.SetEndFlag(true);
    model.StartRootMotion(&walk);
    EXPECT_EQ(model.GetLocator().GetAnimation(), &walk);
    EXPECT_EQ(walk.GetTime(), 0.0f);
    EXPECT_FALSE(model.IsEndFlagSet());
    model.SetEndFlag(true);
    model.StartRootMotion(nullptr);
    EXPECT_EQ(model.GetLocator().GetAnimation(), nullptr);
    EXPECT_FALSE(model.IsEndFlagSet());

    // A reset detaches the locator: the old walk moves the model no more.
    model.StartRootMotion(&walk);
    model.Reset();
    EXPECT_EQ(model.GetLocator().GetAnimation(), nullptr);
    model.GetLocator().Update(0.5f);
    model.ApplyLocatorMotion();
    ExpectNear(model.GetPosition(), {0, 0, 0}, "after reset");
}
} // namespace
