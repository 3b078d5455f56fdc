#include "ClumpScene.h"

#include "graphics/AnimatedClump.h"
#include "graphics/AnimationControl.h"
#include "graphics/BlendClump.h"

#include <memory>

// Poses are checked through the head bone, whose place follows from the hips
// lift and the spine angle (ClumpScene::HeadAt).
class AnimatedClumpTest : public ClumpScene
{
protected:
    static RwV3d Head(RpHAnimHierarchy* hierarchy)
    {
        return RpHAnimHierarchyGetMatrixArray(hierarchy)[rtSAMPLEBONEHEAD].pos;
    }

    void LoadBody(AnimatedClump& clump)
    {
        ASSERT_TRUE(clump.LoadClump("models\\BODY.dff", "", kClumpLoadBindPose));
        ASSERT_NE(clump.GetHierarchy(), nullptr);
        ASSERT_TRUE(clump.AddAnimation("ANIMS\\walk.anm")) << log_.Text();
        ASSERT_TRUE(clump.AddAnimation("Anims\\Lean.anm"));
        ASSERT_TRUE(clump.AddAnimation("Anims\\Nod.anm"));
    }
};

TEST_F(AnimatedClumpTest, PlaysTheCurrentAnimationAtTheTimeItsControlMoves)
{
    AnimatedClump clump;
    LoadBody(clump);
    EXPECT_EQ(clump.GetAnimationCount(), 3);
    EXPECT_EQ(clump.GetCurrentAnimation(), 2);
    EXPECT_FLOAT_EQ(clump.GetAnimationDuration(0), 1.0f);
    EXPECT_EQ(clump.GetAnimationDuration(3), 0.0f);
    EXPECT_EQ(clump.GetAnimationDuration(-1), 0.0f);
    std::vector<RpAtomic*> atomics;
    clump.GetAtomics(atomics);
    EXPECT_EQ(RpSkinAtomicGetHAnimHierarchy(atomics[0]), clump.GetHierarchy());

    clump.PlayAnimation(0, 0.0f);
    EXPECT_FALSE(clump.IsAnimationFinished());
    clump.SetAnimationControl(new AnimationControlLooping(1.0f));
    EXPECT_FLOAT_EQ(clump.GetDuration(), 1.0f);
    struct Step
    {
        float seconds;
        float time; // after the step
        bool finished;
    };
    const Step steps[] = {{0.25f, 0.25f, false}, {0.25f, 0.5f, false}, {0.3f, 0.8f, false}, {0.45f, 0.25f, true}};
    for (const Step& step : steps)
    {
        clump.Update(step.seconds);
        EXPECT_NEAR(clump.GetTime(), step.time, 1e-5f);
        EXPECT_EQ(clump.IsAnimationFinished(), step.finished);
        ExpectNear(Head(clump.GetHierarchy()), HeadAt(WalkLift(step.time), WalkSpine(step.time)), "walk");
    }

    // The skin draws with the animated bones.
    backend_->ClearRecord();
    clump.Render();
    ASSERT_EQ(backend_->draws.size(), 1u);
    EXPECT_EQ(backend_->draws[0].boneMatrices.size(), static_cast<size_t>(rtSAMPLEBONECOUNT));

    // Handing in the installed control again keeps it driving the clump.
    AnimationControl* installed = clump.GetAnimationControl();
    clump.SetAnimationControl(installed);
    EXPECT_EQ(clump.GetAnimationControl(), installed);
    clump.Update(0.25f);
    EXPECT_NEAR(clump.GetTime(), 0.5f, 1e-5f);

    // Replacing the control deletes the old one; none leaves the time alone.
    clump.SetAnimationControl(nullptr);
    clump.Update(0.5f);
    EXPECT_NEAR(clump.GetTime(), 0.5f, 1e-5f);
}

TEST_F(AnimatedClumpTest, CrossFadesFromTheFrozenOldPoseToTheNewAnimation)
{
    AnimatedClump clump;
    LoadBody(clump);
    clump.PlayAnimation(0, 0.0f);
    clump.SetTime(0.5f);
    clump.Update(0.0f);
    ExpectNear(Head(clump.GetHierarchy()), HeadAt(0.1f, 30.0f), "walk at 0.5");

    clump.PlayAnimation(1, 0.5f);
    EXPECT_TRUE(clump.IsCrossFading());
    EXPECT_EQ(clump.GetCurrentAnimation(), 1);
    // The lean holds 40 degrees with no lift; the walk is frozen at 30 and 0.1.
    struct Step
    {
        float seconds;
        float lift;
        float spine;
        bool fading;
    };
    const Step steps[] = {{0.0f, 0.1f, 30.0f, true},
                          {0.25f, 0.05f, 35.0f, true},
                          {0.125f, 0.025f, 37.5f, true},
                          {0.125f, 0.0f, 40.0f, false},
                          {0.25f, 0.0f, 40.0f, false}};
    for (const Step& step : steps)
    {
        clump.Update(step.seconds);
        EXPECT_EQ(clump.IsCrossFading(), step.fading) << step.spine;
        ExpectNear(Head(clump.GetHierarchy()), HeadAt(step.lift, step.spine), "fade");
    }

    // A frame longer than the whole fade ends it in that frame, at the new animation.
    clump.PlayAnimation(0, 0.5f);
    clump.Update(2.0f);
    EXPECT_FALSE(clump.IsCrossFading());
    ExpectNear(Head(clump.GetHierarchy()), HeadAt(0.1f, 30.0f), "after an overrun");

    // A new fade during a fade starts from the picture it interrupts.
    clump.PlayAnimation(1, 1.0f);
    clump.Update(0.5f);
    clump.PlayAnimation(0, 1.0f);
    clump.Update(0.0f);
    EXPECT_TRUE(clump.IsCrossFading());
    ExpectNear(Head(clump.GetHierarchy()), HeadAt(0.0f, 40.0f), "interrupted fade starts at the lean");
}

TEST_F(AnimatedClumpTest, AnAddedAnimationTurnsOnTopAndSwitchesWithoutAFade)
{
    AnimatedClump clump;
    LoadBody(clump);
    clump.PlayAnimation(0, 0.0f);
    clump.SetTime(0.25f);
    clump.SetAddedAnimation(2);
    EXPECT_EQ(clump.GetAddedAnimation(), 2);
    EXPECT_FLOAT_EQ(clump.GetAddedDuration(), 1.0f);
    clump.SetAddedTime(0.5f);
    clump.Update(0.0f);
    ExpectNear(Head(clump.GetHierarchy()), HeadAt(WalkLift(0.25f), WalkSpine(0.25f) + kNodDegrees), "walk + nod");

    clump.PlayAnimation(1, 0.5f);
    clump.Update(0.0f);
    EXPECT_FALSE(clump.IsCrossFading());
    ExpectNear(Head(clump.GetHierarchy()), HeadAt(0.0f, kLeanDegrees + kNodDegrees), "lean + nod at once");

    clump.SetAddedAnimation(-1);
    EXPECT_EQ(clump.GetAddedAnimation(), -1);
    EXPECT_EQ(clump.GetAddedDuration(), 0.0f);
    clump.Update(0.0f);
    ExpectNear(Head(clump.GetHierarchy()), HeadAt(0.0f, kLeanDegrees), "lean alone");
}

TEST_F(AnimatedClumpTest, BadAnimationsAndModelsWithoutASkeletonPlayNothing)
{
    AnimatedClump clump;
    LoadBody(clump);
    EXPECT_FALSE(clump.AddAnimation("Anims\\Missing.anm"));
    EXPECT_TRUE(clump.AddAnimation(static_cast<RtAnimAnimation*>(nullptr)));
    EXPECT_TRUE(log_.Contains("AddAnimation - anim is NULL")) << log_.Text();
    EXPECT_EQ(clump.GetAnimationCount(), 3);
    clump.PlayAnimation(0, 0.0f);
    clump.PlayAnimation(7, 0.5f);
    clump.PlayAnimation(-1, 0.5f);
    EXPECT_EQ(clump.GetCurrentAnimation(), 0);
    EXPECT_FALSE(clump.IsCrossFading());

    // An animation handed in stays the caller's.
    RtAnimAnimation* lean = HeldSpine(20.0f, true);
    EXPECT_TRUE(clump.AddAnimation(lean));
    EXPECT_EQ(clump.GetCurrentAnimation(), 3);
    clump.Update(0.0f);
    ExpectNear(Head(clump.GetHierarchy()), HeadAt(0.0f, 20.0f), "handed-in lean");

    AnimatedClump prop;
    ASSERT_TRUE(prop.LoadClump("Models\\Prop.dff", "", kClumpLoadBindPose));
    EXPECT_EQ(prop.GetHierarchy(), nullptr);
    EXPECT_FALSE(prop.AddAnimation("Anims\\Walk.anm"));
    prop.PlayAnimation(0, 0.5f);
    prop.SetAddedAnimation(0);
    prop.SetAnimationControl(new AnimationControlForward(1.0f));
    prop.Update(0.5f);
    EXPECT_FALSE(prop.IsCrossFading());
    clump.SetAnimationControl(nullptr);
    {
        AnimatedClump scratch;
        LoadBody(scratch);
        EXPECT_TRUE(scratch.AddAnimation(lean));
    }
    EXPECT_FLOAT_EQ(RtAnimAnimationGetDuration(lean), 1.0f); // still alive after its user went
    clump.PlayAnimation(0, 0.0f); // the clump no longer plays the lean when it is destroyed
    RtAnimAnimationDestroy(lean);
}

TEST_F(AnimatedClumpTest, AClonePlaysOnItsOwnSkeleton)
{
    AnimatedClump clump;
    LoadBody(clump);
    clump.PlayAnimation(1, 0.0f);
    clump.Update(0.0f);
    std::unique_ptr<Clump> copy(clump.Clone());
    auto* clone = dynamic_cast<AnimatedClump*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetAnimationCount(), 0);
    EXPECT_EQ(clone->GetCurrentAnimation(), -1);
    ASSERT_NE(clone->GetHierarchy(), nullptr);
    EXPECT_NE(clone->GetHierarchy(), clump.GetHierarchy());
    ASSERT_TRUE(clone->AddAnimation("Anims\\Walk.anm"));
    clone->SetTime(0.5f);
    clone->Update(0.0f);
    ExpectNear(Head(clone->GetHierarchy()), HeadAt(0.1f, 30.0f), "clone walks");
    ExpectNear(Head(clump.GetHierarchy()), HeadAt(0.0f, kLeanDegrees), "original still leans");
    std::vector<RpAtomic*> atomics;
    clone->GetAtomics(atomics);
    EXPECT_EQ(RpSkinAtomicGetHAnimHierarchy(atomics[0]), clone->GetHierarchy());
    // The model may go before the clump does.
    clump.Unload();
    EXPECT_EQ(clump.GetHierarchy(), nullptr);
}

class BlendClumpTest : public AnimatedClumpTest
{
protected:
    void LoadBlend(BlendClump& clump)
    {
        ASSERT_TRUE(clump.LoadClump("Models\\Body.dff", "", kClumpLoadBindPose));
        ASSERT_TRUE(clump.AddAnimation("Anims\\Walk.anm", false));
        ASSERT_TRUE(clump.AddAnimation("Anims\\Lean.anm", false));
        ASSERT_TRUE(clump.AddAnimation("anims\\WALK.ANM", true)); // the walk as a change from its first pose
    }
};

TEST_F(BlendClumpTest, BlendsThePrimaryAnimationWithASecondByWeight)
{
    BlendClump clump;
    LoadBlend(clump);
    struct Case
    {
        float weight;
        float lift;
        float spine;
    };
    // Walk at 0.25 s: lift 0.05, spine 15; lean: lift 0, spine 40.
    const Case cases[] = {{1.0f, 0.05f, 15.0f}, {0.75f, 0.0375f, 21.25f}, {0.25f, 0.0125f, 33.75f},
                          {0.0f, 0.0f, 40.0f},  {3.0f, 0.05f, 15.0f}};
    for (const Case& c : cases)
    {
        clump.SetAnimation(0, 0.25f);
        clump.SetBlendAnimation(1, 0.6f, c.weight);
        EXPECT_TRUE(clump.IsDirty());
        clump.Update(0.0f);
        EXPECT_FALSE(clump.IsDirty());
        ExpectNear(Head(clump.GetHierarchy()), HeadAt(c.lift, c.spine), "blend");
    }
}

TEST_F(BlendClumpTest, AddsADeltaAnimationAndPosesOnlyAfterASetter)
{
    BlendClump clump;
    LoadBlend(clump);
    clump.SetAnimation(1, 0.0f);
    clump.SetAddedAnimation(2, 0.5f);
    // Rendering poses a dirty clump too.
    clump.Render();
    EXPECT_FALSE(clump.IsDirty());
    ExpectNear(Head(clump.GetHierarchy()), HeadAt(0.1f, kLeanDegrees + 30.0f), "lean + walk change");

    // SetAnimation drops the added animation.
    clump.SetAnimation(0, 0.5f);
    clump.Update(0.0f);
    ExpectNear(Head(clump.GetHierarchy()), HeadAt(0.1f, 30.0f), "walk alone");

    // Not dirty: a pose changed behind the clump's back is left alone.
    RpHAnimHierarchyGetMatrixArray(clump.GetHierarchy())[rtSAMPLEBONEHEAD].pos.x = 9.0f;
    clump.Update(0.0f);
    EXPECT_EQ(Head(clump.GetHierarchy()).x, 9.0f);

    // An index outside the list poses nothing and stays pending.
    clump.SetAnimation(5, 0.0f);
    clump.Update(0.0f);
    EXPECT_TRUE(clump.IsDirty());
    EXPECT_EQ(Head(clump.GetHierarchy()).x, 9.0f);
    EXPECT_EQ(clump.GetAnimationDuration(3), 0.0f);
}

TEST_F(BlendClumpTest, AModelWithoutASkeletonIsRefusedAndClonesArePlainClumps)
{
    BlendClump prop;
    EXPECT_FALSE(prop.LoadClump("Models\\Prop.dff", "", 0));
    EXPECT_FALSE(prop.AddAnimation("Anims\\Walk.anm", false));
    prop.SetAnimation(0, 0.0f);
    prop.Update(0.0f);
    prop.Render();
    EXPECT_TRUE(prop.AddAnimation(static_cast<RtAnimAnimation*>(nullptr)));

    BlendClump clump;
    LoadBlend(clump);
    std::unique_ptr<Clump> clone(clump.Clone());
    EXPECT_EQ(dynamic_cast<BlendClump*>(clone.get()), nullptr);
    EXPECT_NE(clone->GetRpClump(), nullptr);
}
