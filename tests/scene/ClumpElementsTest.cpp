/*
 * Checks how clump, animated clump and billboard elements turn their settings text into behaviour
 * and drawing. The tests follow one path: write an element's settings, replace single entries in
 * the text, read the text back, then look at the element or at the draws the recording backend
 * kept. Render states are taken from the recorded draws, because the elements put the states back
 * once they have drawn. The order of reads matters where an entry appears in the text only after
 * another one has been read.
 */
#include "SceneLevel.h"
#include "SceneText.h"

#include "graphics/AnimationControl.h"
#include "platform/rw/RpGeometry.h"
#include "scene/AnimatedClumpElement.h"
#include "scene/BillboardElement.h"
#include "scene/ClumpElement.h"
#include "tests/graphics/ClumpScene.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace
{
class ClumpElementsTest : public ClumpScene
{
protected:
    // The element's parameters with its clump set to the sample body.
    template <class Element>
    void ReadWithBody(Element& element, std::vector<std::pair<std::string, std::string>> values = {})
    {
        // Starting from the element's own text keeps the present value of each entry that is not
        // replaced, so a second call on the same element changes only the listed entries.
        std::string text = WriteSettings(element, "e");
        text = WithValue(text, "geometry", "\"models\\BODY.dff\"");
        // Values go into the text as they stand, so a string value must bring its own quotes, as
        // the geometry above does.
        for (const auto& [key, value] : values)
            text = WithValue(text, key, value);
        ReadSettings(element, "e", text);
    }

    // Returns pointers into the backend's record, in drawing order. They must not be used after
    // ClearRecord.
    std::vector<const RwRecordingBackend::Draw*> AtomicDraws() const
    {
        std::vector<const RwRecordingBackend::Draw*> atomics;
        for (const auto& draw : backend_->draws)
            if (draw.kind == RwRecordingBackend::Kind::Atomic)
                atomics.push_back(&draw);
        return atomics;
    }
};
}

// The file counts blend modes from 0 while RenderWare counts them from 1: source alpha is 5 and is
// written as 4, inverse source alpha is 6 and is written as 5. The two kinds spell the entries
// with different capitals.
TEST_F(ClumpElementsTest, DefaultBlendValuesStandInTheFileAsTheirListIndex)
{
    ClumpElement clump;
    BillboardElement billboard;
    const std::string clumpText = WriteSettings(clump, "c");
    const std::string billboardText = WriteSettings(billboard, "b");
    EXPECT_NE(clumpText.find("\"Blend Src\" 4"), std::string::npos);
    EXPECT_NE(clumpText.find("\"Blend Dest\" 5"), std::string::npos);
    EXPECT_NE(billboardText.find("\"blend src\" 4"), std::string::npos);
    EXPECT_NE(billboardText.find("\"blend dest\" 5"), std::string::npos);
    // Index 1 becomes blend value 2, which is rwBLENDONE. The destination was not edited and must
    // come back unchanged.
    ReadSettings(clump, "c", WithValue(clumpText, "Blend Src", "1"));
    EXPECT_EQ(clump.GetBlendSource(), rwBLENDONE);
    EXPECT_EQ(clump.GetBlendDestination(), rwBLENDINVSRCALPHA);
}

TEST_F(ClumpElementsTest, BlendIndexesAtTheEndsOfTheIntRangeReadAndWriteBack)
{
    // The file holds the blend value minus 1; an index at either end of the
    // int range must not overflow on its way in or out.
    struct Case
    {
        const char* index;
        int blend;
        const char* written;
    };
    // Reading adds 1 and writing takes 1 away. At 2147483647 the sum is held at INT_MAX, so the
    // text comes back one lower, as 2147483646. The lowest index becomes INT_MIN + 1 and comes
    // back exactly. A number too large for an int gives the same result as the largest int.
    const Case cases[] = {
        {"2147483647", INT_MAX, "\"Blend Src\" 2147483646"},
        {"-2147483648", INT_MIN + 1, "\"Blend Src\" -2147483648"},
        {"99999999999", INT_MAX, "\"Blend Src\" 2147483646"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        ClumpElement clump;
        ReadSettings(clump, "c", WithValue(WriteSettings(clump, "c"), "Blend Src", c.index));
        EXPECT_EQ(clump.GetBlendSource(), c.blend);
        EXPECT_NE(WriteSettings(clump, "c").find(c.written), std::string::npos);
    }
}

// Status flags are the run-time state and the "Enabled" entry belongs to the saved flags. Only the
// clump element copies the saved flags over after a read, leaving kVisible alone. The other two
// keep 3, which is kEnabled and kVisible together, so "Enabled" 0 does not switch them off here.
TEST_F(ClumpElementsTest, ReadingDisabledOnlyTheClumpElementTakesTheSavedFlags)
{
    ClumpElement clump;
    AnimatedClumpElement animated;
    BillboardElement billboard;
    ReadSettings(clump, "e", WithValue(WriteSettings(clump, "e"), "Enabled", "0"));
    ReadSettings(animated, "e", WithValue(WriteSettings(animated, "e"), "Enabled", "0"));
    ReadSettings(billboard, "e", WithValue(WriteSettings(billboard, "e"), "Enabled", "0"));
    EXPECT_EQ(clump.GetStatusFlags(), GameElement::kVisible);
    EXPECT_EQ(animated.GetStatusFlags(), 3);
    EXPECT_EQ(billboard.GetStatusFlags(), 3);
}

TEST_F(ClumpElementsTest, ModifiedColourGoesIntoEveryMaterial)
{
    ClumpElement element;
    ReadWithBody(element, {{"modify color", "1"}, {"color", "1.0 0.5 0.0 1.0"}});
    std::vector<RpAtomic*> atomics;
    ASSERT_GT(element.GetClump()->GetAtomics(atomics), 0);
    int materials = 0;
    for (RpAtomic* atomic : atomics)
    {
        RpGeometry* geometry = RpAtomicGetGeometry(atomic);
        // RenderWare uses a material's colour only when the geometry carries this flag, so setting
        // the colours alone would not show.
        EXPECT_NE(RpGeometryGetFlags(geometry) & rpGEOMETRYMODULATEMATERIALCOLOR, 0u);
        for (RwInt32 i = 0; i < RpGeometryGetNumMaterials(geometry); ++i, ++materials)
        {
            const RwRGBA* colour = RpMaterialGetColor(RpGeometryGetMaterial(geometry, i));
            EXPECT_EQ(colour->red, 255);
            // A half is 127.5 of 255 and is cut down to 127, not rounded up.
            EXPECT_EQ(colour->green, 127);
            EXPECT_EQ(colour->blue, 0);
            EXPECT_EQ(colour->alpha, 255);
        }
    }
    // The counter runs on across the atomics. Without this check, geometries that have no
    // materials would let the colour checks pass without running once.
    EXPECT_GT(materials, 0);
}

TEST_F(ClumpElementsTest, ClumpElementDrawsWithItsStateOverridesAndPutsThemBack)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> values;
        RwRenderState state;
        RwInt32 expected;
    };
    // Each case changes the settings and names one render state to look at. "alpha clip" stands
    // here twice because it sets two states, the reference value and the compare function.
    const Case cases[] = {
        {"blend", {{"override blend mode", "1"}, {"Blend Src", "1"}}, rwRENDERSTATESRCBLEND, rwBLENDONE},
        {"cull back", {{"cull mode", "1"}}, rwRENDERSTATECULLMODE, rwCULLMODECULLBACK},
        {"cull front", {{"cull mode", "2"}}, rwRENDERSTATECULLMODE, rwCULLMODECULLFRONT},
        {"cull none", {{"cull mode", "3"}}, rwRENDERSTATECULLMODE, rwCULLMODECULLNONE},
        {"alpha clip", {{"alpha clip", "100"}}, rwRENDERSTATEALPHATESTFUNCTIONREF, 100},
        {"alpha test", {{"alpha clip", "100"}}, rwRENDERSTATEALPHATESTFUNCTION, rwALPHATESTFUNCTIONGREATEREQUAL},
        {"no depth write", {{"z-write", "0"}}, rwRENDERSTATEZWRITEENABLE, 0},
    };
    for (const Case& c : cases)
    {
        // Drops the draws of the case before, so that atomics[0] belongs to this element.
        backend_->ClearRecord();
        const RwRenderStates before = RwRenderStatesCurrent();
        ClumpElement element;
        auto values = c.values;
        // Ten units along z puts the element in front of the camera and inside its display
        // distance.
        values.emplace_back("Position", "0.0 0.0 10.0");
        ReadWithBody(element, values);
        element.Update(0.0f);
        element.Render();
        const auto atomics = AtomicDraws();
        ASSERT_FALSE(atomics.empty()) << c.what;
        // Looks at the states stored with the draw, since the current states have already been put
        // back when Render returns.
        EXPECT_EQ(atomics[0]->states.Get(c.state), c.expected) << c.what;
        // Compares the whole set of states, so an override that leaks into some other state also
        // fails.
        EXPECT_EQ(RwRenderStatesCurrent().values, before.values) << c.what;
    }
}

// At 400 units the element lies beyond the default limit, which GameElementTest places at 300.
// Render has to make this check itself, as no Update runs before it.
TEST_F(ClumpElementsTest, ElementsBeyondTheirDisplayDistanceAreNotDrawn)
{
    ClumpElement element;
    ReadWithBody(element, {{"Position", "0.0 0.0 400.0"}});
    element.Render();
    EXPECT_TRUE(AtomicDraws().empty());
}

TEST_F(ClumpElementsTest, AnimatedElementPlaysItsStartAnimationUnderItsMode)
{
    AnimatedClumpElement element;
    std::string text = WriteSettings(element, "a");
    text = WithValue(text, "anim count", "2");
    ReadSettings(element, "a", text);
    // The text is written again after the count of 2 has been read, so that it has the entries
    // "animation 00" and "animation 01" to fill in.
    text = WriteSettings(element, "a");
    text = WithValue(text, "geometry", "\"models\\BODY.dff\"");
    text = WithValue(text, "animation 00", "\"Anims\\Walk.anm\"");
    text = WithValue(text, "animation 01", "\"Anims\\Lean.anm\"");
    // The start animation is an index from 0, so 1 picks the second file.
    text = WithValue(text, "start animation", "1");
    text = WithValue(text, "animation mode", "1");
    ReadSettings(element, "a", text);
    AnimatedClump* clump = element.GetClump();
    ASSERT_EQ(clump->GetAnimationCount(), 2);
    EXPECT_EQ(clump->GetCurrentAnimation(), 1);
    AnimationControl* control = clump->GetAnimationControl();
    ASSERT_NE(dynamic_cast<AnimationControlForward*>(control), nullptr);

    // The steps add up to 1.5 s and run past the end of the animation. The time stops just short
    // of 1 s instead of wrapping round.
    for (int i = 0; i < 3; ++i)
        element.Update(0.5f);
    EXPECT_NEAR(clump->GetTime(), 1.0f - 0.000001f, 1e-6f) << "forward stays on the last frame";
    EXPECT_EQ(control->IsFinished(), 1);

    // From here on only the address of the former control is compared, to see that the reset put
    // another one in its place.
    element.HandleMessage(GameElement::kResetMessage, nullptr);
    EXPECT_NE(clump->GetAnimationControl(), control) << "message 256 installs a new control";
    EXPECT_NE(dynamic_cast<AnimationControlForward*>(clump->GetAnimationControl()), nullptr);
}

TEST_F(ClumpElementsTest, AnimatedElementWithoutAnimationsStillGetsAControlAndBadModesKeepIt)
{
    AnimatedClumpElement element;
    // Mode 3 is the looping control. It is installed although the clump has no animation to play,
    // and Update then leaves the time at 0.
    ReadWithBody(element, {{"animation mode", "3"}});
    EXPECT_EQ(element.GetClump()->GetAnimationCount(), 0);
    AnimationControl* control = element.GetClump()->GetAnimationControl();
    ASSERT_NE(dynamic_cast<AnimationControlLooping*>(control), nullptr);
    element.Update(1.0f);
    EXPECT_EQ(element.GetClump()->GetTime(), 0.0f);

    ReadWithBody(element, {{"animation mode", "9"}});
    EXPECT_NE(dynamic_cast<AnimationControlLooping*>(element.GetClump()->GetAnimationControl()), nullptr)
        << "a mode of no kind keeps the control installed before it was read";
    // CreateControl answers an unknown mode with null, so a caller has to check the result before
    // it replaces a working control.
    EXPECT_EQ(AnimatedClumpElement::CreateControl(9, 1.0f), nullptr);
}

// The count decides how long the file list becomes, so a damaged file must not choose it freely.
// The list is cut to kMaxAnimations and the bad value goes to the log.
TEST_F(ClumpElementsTest, AnimCountFromAFileIsBounded)
{
    AnimatedClumpElement element;
    ReadSettings(element, "a", WithValue(WriteSettings(element, "a"), "anim count", "99999999"));
    EXPECT_EQ(static_cast<int>(element.GetAnimationFiles().size()), AnimatedClumpElement::kMaxAnimations);
    EXPECT_TRUE(log_.Contains("\"anim count\" 99999999 is outside"));
}

TEST_F(ClumpElementsTest, ParentedAnimatedElementFollowsAndSavesItsOwnPlacement)
{
    CurrentSceneLevel level;
    BillboardElement parent;
    parent.SetName("cart");
    parent.SetPosition(Vector3(5, 0, 20));
    SceneTestLevel::elements = {&parent};

    AnimatedClumpElement child;
    // Two reads are needed, because "parent name" is written only by an element that is already
    // parented.
    ReadWithBody(child, {{"Position", "0.0 1.0 0.0"}, {"is parented", "1"}});
    std::string text = WriteSettings(child, "a");
    text = WithValue(text, "parent name", "\"cart\"");
    ReadSettings(child, "a", text);
    child.Update(0.0f);
    // The second Update shows that the parent's placement is not added again. The result stays at
    // (5, 1, 20), where adding it twice would give (10, 1, 40).
    child.Update(0.0f);
    EXPECT_EQ(*child.GetClump()->GetPosition(), Vector3(5, 1, 20));
    EXPECT_TRUE(child.IsWorldTransformValid()) << "children of the clump follow the clump";
    EXPECT_NE(WriteSettings(child, "a").find("\"Position\" 0.000000 1.000000 0.000000"), std::string::npos)
        << "the file keeps the placement relative to the parent";
}

TEST_F(ClumpElementsTest, BillboardBlinksAfterItsStartDelay)
{
    BillboardElement element;
    std::string text = WriteSettings(element, "b");
    text = WithValue(text, "texture", "\"sheet\"");
    text = WithValue(text, "blink start delay", "2.0");
    text = WithValue(text, "blink off time", "0.5");
    text = WithValue(text, "color", "1.0 1.0 1.0 0.8");
    ReadSettings(element, "b", text);
    ASSERT_NE(element.GetTexture(), nullptr);
    // The start delay is held as a negative timer, so the first visible phase lasts the 2 s delay
    // plus the normal on time.
    EXPECT_FLOAT_EQ(element.GetBlinkTimer(), -2.0f);
    // Steps of 0.25 s: visible for 3 s, hidden for 0.5 s, then 1 s on, 0.5 s off.
    std::string pattern;
    for (int i = 0; i < 24; ++i)
    {
        element.Update(0.25f);
        // Hidden means an alpha of 0. The alpha of 0.8 from the settings marks the visible steps.
        pattern += element.GetBillboard()->GetColor().a > 0.0f ? 'x' : '.';
    }
    // The timer climbs from -2 by 0.25 a step: step 11 reaches 0.75 and step 12 reaches 1.0, which
    // is already hidden. The samples at 1.0, 1.25 and 1.5 are all hidden, giving three dots in
    // each cycle of six steps.
    EXPECT_EQ(pattern, "xxxxxxxxxxx...xxx...xxx.");
    EXPECT_FLOAT_EQ(element.GetBillboard()->GetAngle(), BillboardElement::kAngle);
    EXPECT_TRUE(element.GetBillboard()->IsUpright());
}

TEST_F(ClumpElementsTest, BillboardDrawsOnlyWithATextureAndClipsAlpha)
{
    BillboardElement bare;
    bare.Update(0.1f);
    bare.Render();
    // An empty record here also makes sure that the single draw counted below comes from the
    // textured billboard.
    EXPECT_TRUE(backend_->draws.empty());

    BillboardElement element;
    std::string text = WriteSettings(element, "b");
    text = WithValue(text, "texture", "\"sheet\"");
    text = WithValue(text, "position", "0.0 0.0 10.0");
    ReadSettings(element, "b", text);
    element.Update(0.1f);
    element.Render();
    ASSERT_EQ(backend_->draws.size(), 1u);
    // With "greater or equal" and a reference of 128, pixels with an alpha of 127 or less are
    // dropped.
    EXPECT_EQ(backend_->draws[0].states.Get(rwRENDERSTATEALPHATESTFUNCTIONREF), 128);
    EXPECT_EQ(backend_->draws[0].states.Get(rwRENDERSTATEALPHATESTFUNCTION), rwALPHATESTFUNCTIONGREATEREQUAL);
    EXPECT_EQ(RwRenderStatesCurrent().Get(rwRENDERSTATEALPHATESTFUNCTION), rwALPHATESTFUNCTIONALWAYS);
}
