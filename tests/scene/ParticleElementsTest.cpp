/*
 * Tests for two particle elements of a scene, GeParticleSystem with its billboards and
 * GeFastParticleSystem, on the recording backend. A test makes an element drawable, runs Update
 * and then Render, and looks at both the living particles and the recorded draws, which tells an
 * element that stopped moving from one that only stopped drawing. The last tests cover settings as
 * text, passed on from an element to its clones or copied to another element.
 */
#include "SceneText.h"

#include "scene/ElementCopyBySerialization.h"
#include "scene/GameElementSettings.h"
#include "scene/GeFastParticleSystem.h"
#include "scene/GeParticleSystem.h"
#include "tests/graphics/RecordedScene.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class ParticleElementsTest : public RecordedScene
{
protected:
    void TearDown() override
    {
        // The query belongs to the class, not to an element, so it would stay in force for the
        // tests that follow.
        GameElementSettings::SetQualityLevelQuery(nullptr);
        RecordedScene::TearDown();
    }

    static void SetQualityLevel(int level)
    {
        // Static, so that the lambda can read it without a capture; a later call changes the level
        // through the same variable.
        static int s_level = 0;
        s_level = level;
        GameElementSettings::SetQualityLevelQuery([]() { return s_level; });
    }

    // A fast element at z with a live, drawable system of sheet particles.
    static void MakeDrawable(GeFastParticleSystem& element, float z)
    {
        FastParticleSystem* system = element.GetParticleSystem();
        system->SetNumParticles(4);
        system->SetTextureNames("sheet", "");
        system->SetEmissionRate(10.0f);
        // The cast holds only while the lifetime emitter is of the constant kind. Five seconds of
        // life outlast the half-second steps of the tests, so emitted particles are still there to
        // be counted.
        static_cast<ConstantEmitter*>(system->GetLifetimeEmitter().GetEmitter())->SetValue(5.0f);
        system->Allocate();
        element.SetPosition(Vector3(0, 0, z));
    }

    // A billboard element system reading the sheet, at z.
    static void MakeDrawable(GeParticleSystem& element, float z)
    {
        element.GetTexture()->Load("sheet", nullptr);
        ParticleSystem* system = element.GetParticleSystem();
        system->SetEmitterSpeed(10.0f);
        static_cast<ConstantEmitter*>(system->GetLifetimeEmitter().GetEmitter())->SetValue(5.0f);
        element.SetPosition(Vector3(0, 0, z));
    }
};
}

TEST_F(ParticleElementsTest, QualityBelowTheElementsStopsUpdateAndDrawing)
{
    SetQualityLevel(GameElementSettings::kQualityMedium);
    struct Case
    {
        int quality;
        bool active;
    };
    // An element runs while its quality isn't above the program's level: at medium, 2 is stopped
    // and 1 and 0 run. The particle count shows that Update was held back, not just the drawing.
    for (const Case& c : {Case{2, false}, Case{1, true}, Case{0, true}})
    {
        backend_->ClearRecord();
        GeParticleSystem billboards;
        MakeDrawable(billboards, 10.0f);
        billboards.SetQuality(c.quality);
        billboards.Update(0.5f);
        billboards.Render();
        EXPECT_EQ(billboards.GetParticleSystem()->GetParticleCount() > 0, c.active) << c.quality;
        EXPECT_EQ(!backend_->draws.empty(), c.active) << c.quality;
        // The billboards' draws are dropped, so that the count below is the fast system's alone.
        backend_->ClearRecord();

        GeFastParticleSystem fast;
        MakeDrawable(fast, 10.0f);
        fast.SetQuality(c.quality);
        fast.Update(0.5f);
        fast.Render();
        EXPECT_EQ(fast.GetParticleSystem()->GetAliveCount() > 0, c.active) << c.quality;
        EXPECT_EQ(backend_->draws.size(), c.active ? 1u : 0u) << c.quality;
    }
}

TEST_F(ParticleElementsTest, SortingOffsetBringsTheElementForwardButNotPastTheCamera)
{
    GeFastParticleSystem element;
    // The offset is taken from the distance and the result stops at 0: 30 - 50 gives 0, 80 - 50
    // gives 30. The system's own position stays at 80.
    element.SetSortingOffset(50.0f);
    element.SetPosition(Vector3(0, 0, 30));
    EXPECT_EQ(element.GetCameraDistance(), 0.0f);
    element.SetPosition(Vector3(0, 0, 80));
    EXPECT_EQ(element.GetCameraDistance(), 30.0f);
    EXPECT_EQ(*element.GetParticleSystem()->GetPosition(), Vector3(0, 0, 80));
}

TEST_F(ParticleElementsTest, BeyondTheViewDistanceFastSystemsKeepMovingAndOthersStop)
{
    GeFastParticleSystem fast;
    MakeDrawable(fast, 400.0f);
    fast.Update(0.5f);
    fast.Render();
    EXPECT_GT(fast.GetParticleSystem()->GetAliveCount(), 0);

    GeParticleSystem billboards;
    MakeDrawable(billboards, 400.0f);
    billboards.Update(0.5f);
    billboards.Render();
    EXPECT_EQ(billboards.GetParticleSystem()->GetParticleCount(), 0);
    EXPECT_TRUE(backend_->draws.empty());
}

TEST_F(ParticleElementsTest, HiddenOrTexturelessElementsDrawNothingAndFogIsTheElementsChoice)
{
    GeParticleSystem textureless;
    // Without a texture Update emits nothing, though half a second at 10 a second would give five
    // particles.
    textureless.GetParticleSystem()->SetEmitterSpeed(10.0f);
    textureless.Update(0.5f);
    EXPECT_EQ(textureless.GetParticleSystem()->GetParticleCount(), 0);

    GeFastParticleSystem hidden;
    MakeDrawable(hidden, 10.0f);
    hidden.Update(0.5f);
    // The flags are replaced after the update, so living particles are there and the flags alone
    // keep them from being drawn.
    hidden.SetStatusFlags(GameElement::kEnabled);
    hidden.Render();
    EXPECT_TRUE(backend_->draws.empty());

    GeFastParticleSystem fogless;
    MakeDrawable(fogless, 10.0f);
    ReadSettings(fogless, "f", WithValue(WriteSettings(fogless, "f"), "enable fog", "0"));
    // Made drawable again, so that the drawing doesn't hang on what reading the settings left of
    // the particles.
    MakeDrawable(fogless, 10.0f);
    // Fog is on before the render: the draw must switch it off for this element, and Render must
    // put the 1 back.
    RwRenderStateSet(rwRENDERSTATEFOGENABLE, reinterpret_cast<void*>(uintptr_t{1}));
    fogless.Update(0.5f);
    fogless.Render();
    ASSERT_FALSE(backend_->draws.empty());
    EXPECT_EQ(backend_->draws[0].states.Get(rwRENDERSTATEFOGENABLE), 0);
    EXPECT_EQ(RwRenderStatesCurrent().Get(rwRENDERSTATEFOGENABLE), 1);
}

TEST_F(ParticleElementsTest, ResetEmptiesOnlyTheBillboardSystem)
{
    GeParticleSystem billboards;
    MakeDrawable(billboards, 10.0f);
    billboards.Update(0.5f);
    // Zero flags before Reset show that it leaves them as they are.
    billboards.SetStatusFlags(0);
    billboards.Reset();
    EXPECT_EQ(billboards.GetParticleSystem()->GetParticleCount(), 0);
    EXPECT_EQ(billboards.GetStatusFlags(), 0);

    GeFastParticleSystem fast;
    MakeDrawable(fast, 10.0f);
    fast.Update(0.5f);
    fast.Reset();
    EXPECT_GT(fast.GetParticleSystem()->GetAliveCount(), 0);
}

TEST_F(ParticleElementsTest, ReadingParametersCopiesThemIntoEveryCloneButNotTheirNames)
{
    GeFastParticleSystem source;
    source.SetName("fountain");
    // The clones are declared after the source and so are destroyed before it, while its list
    // still exists.
    std::unique_ptr<GeFastParticleSystem> first = source.Clone();
    std::unique_ptr<GeFastParticleSystem> second = source.Clone();
    first->SetName("copy one");
    ASSERT_EQ(source.GetClones().size(), 2u);
    std::string text = WriteSettings(source, "f");
    text = WithValue(text, "group", "6");
    text = WithValue(text, "displayDistance", "77");
    text = WithValue(text, "numParticles", "12");
    ReadSettings(source, "f", text);
    for (GeFastParticleSystem* clone : {first.get(), second.get()})
    {
        EXPECT_EQ(clone->GetGroup(), 6);
        EXPECT_EQ(clone->GetDisplayDistance(), 77);
        EXPECT_EQ(clone->GetParticleSystem()->GetNumParticles(), 12);
    }
    EXPECT_STREQ(first->GetName(), "copy one");
    EXPECT_EQ(second->GetName(), nullptr);

    first.reset();
    EXPECT_EQ(source.GetClones().size(), 1u) << "a destroyed clone leaves the list";
    // The read goes through the clone list again, where a pointer left by the destroyed clone
    // would be followed.
    ReadSettings(source, "f", text);
}

TEST_F(ParticleElementsTest, CopyingSettingsKeepsTextBeyondFiveThousandBytes)
{
    GeParticleSystem source;
    std::string text = WriteSettings(source, "p");
    // 120 actions make the text longer than 5000 bytes, and stay below the 256 a system may hold.
    text = WithValue(text, "Actions Count", "120");
    ReadSettings(source, "p", text);
    text = WriteSettings(source, "p");
    ASSERT_GT(text.size(), 5000u);
    // Changed after the text was written, so the copy has to take the source's present values.
    static_cast<ConstantEmitter*>(source.GetParticleSystem()->GetLifetimeEmitter().GetEmitter())->SetValue(4.5f);
    source.SetGroup(3);

    GeParticleSystem target;
    ASSERT_TRUE(ElementCopyBySerialization(&source, &target));
    EXPECT_EQ(target.GetParticleSystem()->GetActionCount(), 120);
    EXPECT_EQ(target.GetGroup(), 3);
    const auto* lifetime =
        static_cast<ConstantEmitter*>(target.GetParticleSystem()->GetLifetimeEmitter().GetEmitter());
    EXPECT_EQ(lifetime->GetValue(), 4.5f);
    EXPECT_EQ(WriteSettings(target, "p"), WriteSettings(source, "p"));
}
