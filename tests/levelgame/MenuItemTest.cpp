/*
 * Checks how a menu item reads its common attributes, how its fade steps through its states and
 * how far the fade displaces it, and that the registry can create the text items. The fade tests
 * use a screen with a single probe and drive it by hand: they set a state, then a delay, and pass
 * chosen time steps to UpdateFade, so no real clock is involved. The registry test needs no screen
 * and stands outside the fixture.
 */
#include "MenuTestSupport.h"

namespace
{
class MenuItemFadeTest : public MenuFixture
{
protected:
    // One probe on a screen, built from its attributes.
    MenuProbe* Build(const std::string& attributes)
    {
        // Assigning the new menu destroys the previous one, so a probe from an earlier Build must
        // not be used after the next call.
        m_menu = LoadText("<Screen><Probe name='p' " + attributes + "/></Screen>");
        return Probe(*m_menu, "p");
    }

    std::unique_ptr<CueMenu> m_menu;
};
}

TEST_F(MenuItemFadeTest, FadeModeNamesAreExact)
{
    // Matching is case-sensitive, and an absent or unknown name falls back to kMenuFadeFromLeft:
    // "Scroll Left" gives that default, not the mode of "scroll left".
    const struct
    {
        const char* attribute;
        int mode;
    } cases[] = {
        {"", kMenuFadeFromLeft},
        {"fademode='none'", kMenuFadeNone},
        {"fademode='scroll right'", kMenuFadeFromLeft},
        {"fademode='scroll left'", kMenuFadeFromRight},
        {"fademode='Scroll Left'", kMenuFadeFromLeft},
        {"fademode='sideways'", kMenuFadeFromLeft},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Build(c.attribute)->GetFadeMode(), c.mode) << c.attribute;
}

TEST_F(MenuItemFadeTest, CommonAttributesAreRead)
{
    MenuProbe* item = Build("targetLOffset='-12.5,4' targetROffset='30,-2' OnUpdate='Blink;Count 2'");
    EXPECT_EQ(item->GetName(), "p");
    EXPECT_FLOAT_EQ(item->GetTargetLOffsetX(), -12.5f);
    EXPECT_FLOAT_EQ(item->GetTargetLOffsetY(), 4.0f);
    EXPECT_FLOAT_EQ(item->GetTargetROffsetX(), 30.0f);
    EXPECT_FLOAT_EQ(item->GetTargetROffsetY(), -2.0f);
    EXPECT_EQ(item->GetMenu(), m_menu.get());
    EXPECT_NE(item->GetNode(), nullptr);
    EXPECT_EQ(item->GetNode()->GetTag(), "Probe");
    // A new item is enabled, visible, not selected, settled and empty of
    // progress.
    EXPECT_TRUE(item->IsEnabled());
    EXPECT_TRUE(item->IsVisible());
    EXPECT_FALSE(item->IsSelected());
    EXPECT_EQ(item->GetFadeState(), kMenuFadeStill);
    EXPECT_EQ(item->GetFadeProgress(), 0.0f);

    // Its "OnUpdate" runs with the item on every update.
    m_recorder.sent.clear();
    m_menu->Update(0.0f);
    m_menu->Update(0.0f);
    // The script is split at the semicolon, so two updates of two commands give four entries, in
    // script order, even with a time step of 0.
    EXPECT_EQ(m_recorder.Commands(), (std::vector<std::string>{"Blink", "Count 2", "Blink", "Count 2"}));
    EXPECT_EQ(m_recorder.sent[0].item, item);

    // Offsets that are absent read as 0.
    MenuProbe* plain = Build("");
    EXPECT_EQ(plain->GetTargetLOffsetX(), 0.0f);
    EXPECT_EQ(plain->GetTargetROffsetY(), 0.0f);
    EXPECT_EQ(plain->GetUpdateScript(), "");
}

TEST_F(MenuItemFadeTest, TheFadeMachineWaitsSlidesAndSettles)
{
    MenuProbe* item = Build("");
    item->SetFadeState(kMenuFadeWaitIn);
    item->SetFadeDelay(0.0f);
    // A delay of 0 leaves the wait on the first update; the slide starts on
    // the next.
    item->UpdateFade(0.1f);
    EXPECT_EQ(item->GetFadeState(), kMenuFadeSlideIn);
    EXPECT_EQ(item->GetFadeProgress(), 0.0f);
    item->UpdateFade(0.125f);
    // Progress grows by 3 per second: 0.125 s gives 0.375. The 0.1 s that ended the wait added
    // nothing.
    EXPECT_FLOAT_EQ(item->GetFadeProgress(), 0.375f);
    item->UpdateFade(0.25f);
    // Another 0.25 s would bring 0.375 + 0.75 = 1.125; progress is capped at 1 and the item counts
    // as shown.
    EXPECT_EQ(item->GetFadeState(), kMenuFadeShown);
    EXPECT_EQ(item->GetFadeProgress(), 1.0f);
    item->UpdateFade(1.0f);
    EXPECT_EQ(item->GetFadeState(), kMenuFadeShown);

    item->SetFadeState(kMenuFadeWaitOut);
    // Steps of 0.125 s are exact in binary, so the second one uses up the delay of 0.25 s
    // precisely, and the wait ends at that point rather than one update later.
    item->SetFadeDelay(0.25f);
    EXPECT_EQ(item->GetFadeProgress(), 1.0f);
    item->UpdateFade(0.125f);
    EXPECT_EQ(item->GetFadeState(), kMenuFadeWaitOut);
    item->UpdateFade(0.125f);
    EXPECT_EQ(item->GetFadeState(), kMenuFadeSlideOut);
    item->UpdateFade(0.25f);
    // Sliding out runs at the same rate: 1 - 0.25 * 3 = 0.25. The next equal step would go below 0
    // and is held there.
    EXPECT_FLOAT_EQ(item->GetFadeProgress(), 0.25f);
    item->UpdateFade(0.25f);
    EXPECT_EQ(item->GetFadeState(), kMenuFadeGone);
    EXPECT_EQ(item->GetFadeProgress(), 0.0f);
    item->UpdateFade(1.0f);
    EXPECT_EQ(item->GetFadeState(), kMenuFadeGone);
}

TEST_F(MenuItemFadeTest, TheOffsetFollowsTheSquareOfTheRemainingWay)
{
    // The offset is the full distance times the square of (1 - progress): at progress 0.5, 1000 *
    // 0.25 = 250. "scroll left" starts on the positive side and "scroll right" on the negative.
    const struct
    {
        const char* attribute;
        float waiting;
        float halfway;
    } cases[] = {
        {"fademode='scroll left'", 1000.0f, 250.0f},
        {"fademode='scroll right'", -1000.0f, -250.0f},
        {"fademode='none'", 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        MenuProbe* item = Build(c.attribute);
        item->SetFadeState(kMenuFadeWaitIn);
        item->SetFadeDelay(0.0f);
        EXPECT_FLOAT_EQ(item->GetFadeOffset(), c.waiting) << c.attribute;
        // A step of 0 is enough to leave the wait, so the next step counts entirely towards the
        // slide.
        item->UpdateFade(0.0f);
        // Dividing by the speed gives the time for half the way, which keeps the test valid if the
        // default speed changes.
        item->UpdateFade(0.5f / MenuItem::kDefaultFadeSpeed);
        EXPECT_FLOAT_EQ(item->GetFadeProgress(), 0.5f) << c.attribute;
        EXPECT_FLOAT_EQ(item->GetFadeOffset(), c.halfway) << c.attribute;
        // Settled, the offset is 0 whatever the progress.
        item->SetFadeState(kMenuFadeStill);
        EXPECT_EQ(item->GetFadeOffset(), 0.0f) << c.attribute;
        // Gone, it is back at its full distance.
        item->SetFadeState(kMenuFadeWaitOut);
        item->SetFadeDelay(0.0f);
        item->UpdateFade(0.0f);
        // From progress 0.5 a whole second is more than the slide out needs, so it ends in this
        // one step.
        item->UpdateFade(1.0f);
        EXPECT_EQ(item->GetFadeState(), kMenuFadeGone) << c.attribute;
        EXPECT_FLOAT_EQ(item->GetFadeOffset(), c.waiting) << c.attribute;
    }
}

TEST(MenuElementRegistryTest, TheTextKindsAreRegisteredUnderTheirClassNames)
{
    for (const char* name : {"MenuStaticText", "MenuTextArea", "MenuTextButton"})
    {
        EXPECT_TRUE(MenuElementRegistry().Contains(name)) << name;
        // The unique_ptr takes over the created item and deletes it at the end of each round.
        std::unique_ptr<MenuItem> item(MenuElementRegistry().Create(name, false));
        EXPECT_NE(item, nullptr) << name;
    }
}
