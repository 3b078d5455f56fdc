#include "ClumpScene.h"

#include "graphics/AnimatedClump.h"
#include "graphics/AnimationControl.h"
#include "graphics/BlendClump.h"

#include <functional>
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

    // The spine turning from 0 to degrees about z over the second, without
    // offsets: an animation whose pose moves with its time.
    static RtAnimAnimation* TurningSpine(float degrees) { return SpineAnimation(0.0f, degrees, false); }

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

    // The new animation runs on at the clump's time while it fades in.
    clump.PlayAnimation(1, 0.0f);
    clump.Update(0.0f);
    clump.PlayAnimation(0, 1.0f);
    clump.SetTime(0.25f);
    clump.Update(0.5f);
    EXPECT_TRUE(clump.IsCrossFading());
    ExpectNear(Head(clump.GetHierarchy()), HeadAt(0.5f * WalkLift(0.25f), 0.5f * (kLeanDegrees + WalkSpine(0.25f))),
               "half way from the lean to the walk at 0.25");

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

TEST_F(AnimatedClumpTest, TheClumpTimeMovesTheAnimationUnderneathAndTheAddedTimeTheOneOnTop)
{
    RtAnimAnimation* turn = TurningSpine(20.0f);
    {
        AnimatedClump clump;
        LoadBody(clump);
        ASSERT_TRUE(clump.AddAnimation(turn));
        clump.PlayAnimation(0, 0.0f);
        clump.SetAddedAnimation(3);
        struct Step
        {
            float time;
            float addedTime;
        };
        const Step steps[] = {{0.0f, 0.0f}, {0.25f, 0.0f}, {0.25f, 0.5f}, {0.5f, 1.0f}, {0.75f, 0.25f}};
        for (const Step& step : steps)
        {
            clump.SetTime(step.time);
            clump.SetAddedTime(step.addedTime);
            clump.Update(0.0f);
            ExpectNear(Head(clump.GetHierarchy()),
                       HeadAt(WalkLift(step.time), WalkSpine(step.time) + 20.0f * step.addedTime), "walk + turn");
        }
    }
    RtAnimAnimationDestroy(turn);
}

TEST_F(AnimatedClumpTest, AnAddedAnimationEndsAFadeAndSwitchesAtOnceWhenTakenOff)
{
    AnimatedClump clump;
    LoadBody(clump);
    clump.PlayAnimation(0, 0.0f);
    clump.SetTime(0.5f);
    clump.Update(0.0f);
    clump.PlayAnimation(1, 1.0f);
    clump.Update(0.25f);
    ASSERT_TRUE(clump.IsCrossFading());
    clump.SetAddedAnimation(2);
    clump.Update(0.0f);
    EXPECT_FALSE(clump.IsCrossFading());
    ExpectNear(Head(clump.GetHierarchy()), HeadAt(0.0f, kLeanDegrees + kNodDegrees), "lean + nod, no fade");

    // Taken off, the lean the fade was heading for plays alone at once.
    clump.SetAddedAnimation(-1);
    clump.Update(0.0f);
    EXPECT_FALSE(clump.IsCrossFading());
    ExpectNear(Head(clump.GetHierarchy()), HeadAt(0.0f, kLeanDegrees), "the lean alone");
}

// The first animation in the list is an animation like any other: it can be
// added on top, and the index past the last one is refused.
TEST_F(AnimatedClumpTest, TheFirstAnimationCanBeAddedOnTopAndThePastTheEndIndexIsRefused)
{
    AnimatedClump clump;
    ASSERT_TRUE(clump.LoadClump("Models\\Body.dff", "", kClumpLoadBindPose));
    ASSERT_TRUE(clump.AddAnimation("Anims\\Nod.anm"));
    ASSERT_TRUE(clump.AddAnimation("Anims\\Walk.anm"));
    ASSERT_TRUE(clump.AddAnimation("Anims\\Lean.anm"));
    clump.PlayAnimation(1, 0.0f);
    clump.PlayAnimation(3, 0.0f);
    EXPECT_EQ(clump.GetCurrentAnimation(), 1);

    clump.SetTime(0.25f);
    clump.SetAddedAnimation(0);
    EXPECT_EQ(clump.GetAddedAnimation(), 0);
    EXPECT_FLOAT_EQ(clump.GetAddedDuration(), 1.0f);
    clump.Update(0.0f);
    ExpectNear(Head(clump.GetHierarchy()), HeadAt(WalkLift(0.25f), WalkSpine(0.25f) + kNodDegrees), "walk + nod");

    clump.PlayAnimation(2, 0.5f);
    clump.Update(0.0f);
    EXPECT_FALSE(clump.IsCrossFading());
    ExpectNear(Head(clump.GetHierarchy()), HeadAt(0.0f, kLeanDegrees + kNodDegrees), "lean + nod at once");

    clump.SetAddedAnimation(-1);
    clump.Update(0.0f);
    EXPECT_FALSE(clump.IsCrossFading());
    ExpectNear(Head(clump.GetHierarchy()), HeadAt(0.0f, kLeanDegrees), "lean alone");
}

// Things hung on a bone (a collar, a hat) follow the bone's frame, so the
// frames must take the pose too, under the clump's own placement.
TEST_F(AnimatedClumpTest, TheBoneFramesFollowThePoseWhereTheClumpStands)
{
    AnimatedClump clump;
    LoadBody(clump);
    clump.PlayAnimation(0, 0.0f);
    clump.SetPosition(Vector3(5.0f, 0.0f, 2.0f));
    clump.SetTime(0.5f);
    clump.Update(0.0f);
    ExpectNear(clump.GetFrameMatrix()->pos, {5.0f, 0.0f, 2.0f}, "the clump's frame");
    RwFrame* head = clump.GetHierarchy()->nodeInfo[rtSAMPLEBONEHEAD].pFrame;
    ASSERT_NE(head, nullptr);
    const RwV3d pose = HeadAt(0.1f, 30.0f);
    ExpectNear(RwFrameGetLTM(head)->pos, {pose.x + 5.0f, pose.y, pose.z + 2.0f}, "the head bone's frame");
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
    EXPECT_FALSE(prop.AddAnimation(lean));
    EXPECT_EQ(prop.GetCurrentAnimation(), -1);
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

// Swapping the model under the clump (for one without a skeleton and back)
// rebuilds the spare skeletons the fades play on, so a fade after the swaps
// plays as on a fresh clump.
TEST_F(AnimatedClumpTest, FadesStillPlayAfterTheModelIsSwapped)
{
    AnimatedClump clump;
    LoadBody(clump);
    ASSERT_TRUE(clump.LoadClump("Models\\Body.dff", "", kClumpLoadBindPose));
    ASSERT_TRUE(clump.LoadClump("Models\\Prop.dff", "", kClumpLoadBindPose));
    EXPECT_EQ(clump.GetHierarchy(), nullptr);
    // Nothing to play on while the model has no skeleton.
    clump.SetAddedAnimation(0);
    EXPECT_EQ(clump.GetAddedAnimation(), -1);
    clump.PlayAnimation(1, 0.5f);
    clump.Update(0.25f);
    EXPECT_FALSE(clump.IsCrossFading());

    ASSERT_TRUE(clump.LoadClump("Models\\Body.dff", "", kClumpLoadBindPose));
    ASSERT_NE(clump.GetHierarchy(), nullptr);
    clump.PlayAnimation(0, 0.0f);
    clump.SetTime(0.5f);
    clump.Update(0.0f);
    ExpectNear(Head(clump.GetHierarchy()), HeadAt(0.1f, 30.0f), "walk at 0.5");
    clump.PlayAnimation(1, 0.5f);
    clump.Update(0.25f);
    EXPECT_TRUE(clump.IsCrossFading());
    ExpectNear(Head(clump.GetHierarchy()), HeadAt(0.05f, 35.0f), "half way to the lean");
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
    // The clone fades between its animations as its original does.
    ASSERT_TRUE(clone->AddAnimation("Anims\\Lean.anm"));
    clone->PlayAnimation(0, 0.0f);
    clone->Update(0.0f);
    clone->PlayAnimation(1, 0.5f);
    EXPECT_TRUE(clone->IsCrossFading());
    clone->Update(0.25f);
    ExpectNear(Head(clone->GetHierarchy()), HeadAt(0.05f, 35.0f), "clone half way to the lean");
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
    // Rendering poses a dirty clump too, and draws it.
    backend_->ClearRecord();
    clump.Render();
    EXPECT_EQ(backend_->draws.size(), 1u);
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

// A blend at full weight is no blend, so an added animation still goes on top;
// each setter alone poses the clump again at the next update.
TEST_F(BlendClumpTest, EachSetterAlonePosesAgainAndAFullWeightBlendLeavesRoomForTheAddedOne)
{
    BlendClump clump;
    LoadBlend(clump);
    clump.SetAnimation(0, 0.25f);
    clump.Update(0.0f);
    ExpectNear(Head(clump.GetHierarchy()), HeadAt(0.05f, 15.0f), "walk at 0.25");

    struct Step
    {
        const char* what;
        std::function<void()> set;
        float lift;
        float spine;
    };
    const Step steps[] = {
        {"half the lean", [&clump] { clump.SetBlendAnimation(1, 0.0f, 0.5f); }, 0.025f, 27.5f},
        {"full weight: the walk alone", [&clump] { clump.SetBlendAnimation(1, 0.0f, 1.0f); }, 0.05f, 15.0f},
        {"the walk change added", [&clump] { clump.SetAddedAnimation(2, 0.5f); }, 0.15f, 45.0f},
        {"the added time moves", [&clump] { clump.SetAddedAnimation(2, 0.25f); }, 0.1f, 30.0f},
        {"a blend outside the list", [&clump] { clump.SetBlendAnimation(7, 0.0f, 0.5f); }, 0.1f, 30.0f},
    };
    for (const Step& step : steps)
    {
        step.set();
        EXPECT_TRUE(clump.IsDirty()) << step.what;
        clump.Update(0.0f);
        ExpectNear(Head(clump.GetHierarchy()), HeadAt(step.lift, step.spine), step.what);
    }

    // Things hung on a bone follow its frame, which takes the pose too.
    RwFrame* head = clump.GetHierarchy()->nodeInfo[rtSAMPLEBONEHEAD].pFrame;
    ASSERT_NE(head, nullptr);
    ExpectNear(RwFrameGetLTM(head)->pos, HeadAt(0.1f, 30.0f), "the head bone's frame");
}

// A change animation is measured from its first pose, so one that ends
// elsewhere than it starts adds only what it has turned since its start.
TEST_F(BlendClumpTest, AChangeAnimationCountsFromItsFirstPose)
{
    RtAnimAnimation* turn = TurningSpine(20.0f);
    ASSERT_TRUE(WriteKit("Turn.anm", [turn](RwStream* s) { return RtAnimAnimationStreamWrite(turn, s) != nullptr; }));
    RtAnimAnimationDestroy(turn);
    BlendClump clump;
    LoadBlend(clump);
    ASSERT_TRUE(clump.AddAnimation(folder_.Engine("Turn.anm").c_str(), true));
    clump.SetAnimation(1, 0.0f);
    clump.SetAddedAnimation(3, 0.5f);
    clump.Update(0.0f);
    ExpectNear(Head(clump.GetHierarchy()), HeadAt(0.0f, kLeanDegrees + 10.0f), "lean + half the turn");
}

// A blend clump poses only when told to, so the first animation handed in
// must put the skeleton in its first pose itself; later ones wait for a setter.
TEST_F(BlendClumpTest, TheFirstHandedInAnimationShowsItsFirstPoseAtOnce)
{
    RtAnimAnimation* lean = HeldSpine(20.0f, true);
    RtAnimAnimation* nod = HeldSpine(kNodDegrees, true);
    {
        BlendClump clump;
        ASSERT_TRUE(clump.LoadClump("Models\\Body.dff", "", kClumpLoadBindPose));
        ExpectNear(Head(clump.GetHierarchy()), HeadAt(0.0f, 0.0f), "bind pose");
        ASSERT_TRUE(clump.AddAnimation(lean));
        ExpectNear(Head(clump.GetHierarchy()), HeadAt(0.0f, 20.0f), "the first pose, before any setter");
        ASSERT_TRUE(clump.AddAnimation(nod));
        backend_->ClearRecord();
        clump.Render();
        ASSERT_EQ(backend_->draws.size(), 1u);
        ExpectNear(Head(clump.GetHierarchy()), HeadAt(0.0f, 20.0f), "still the first, drawn");
        clump.SetAnimation(1, 0.0f);
        clump.Update(0.0f);
        ExpectNear(Head(clump.GetHierarchy()), HeadAt(0.0f, kNodDegrees), "the second once set");
    }
    RtAnimAnimationDestroy(lean);
    RtAnimAnimationDestroy(nod);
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
    EXPECT_FALSE(clump.AddAnimation("Anims\\Missing.anm", false));
    std::unique_ptr<Clump> clone(clump.Clone());
    EXPECT_EQ(dynamic_cast<BlendClump*>(clone.get()), nullptr);
    EXPECT_NE(clone->GetRpClump(), nullptr);
}
