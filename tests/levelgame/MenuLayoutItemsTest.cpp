/*
 * Builds small screens from inline XML and checks the item kinds that react to input areas, show
 * pictures or shift the drawing. Items are fetched from the menu by name and cast to their class,
 * so a null result also exposes an element built as the wrong kind. The tests then send messages,
 * switch the transition state and compare bounds, colours and offsets. The last test uses no
 * screen and creates items straight from the registry.
 */
#include "MenuTestSupport.h"

#include "levelgame/menu/MenuCustomElement.h"
#include "levelgame/menu/MenuImage.h"
#include "levelgame/menu/MenuOrigin.h"

namespace
{
class MenuLayoutItemsTest : public MenuFixture
{
protected:
    // Owns the items, so a pointer taken from it dies as soon as a test loads the next screen.
    std::unique_ptr<CueMenu> m_menu;
};
}

TEST_F(MenuLayoutItemsTest, ACustomElementTurnsInputIntoItsScriptsInAnyState)
{
    m_menu = LoadText("<Screen>"
                      "<CustomElement name='pad' position='100,50' size='200,100' OnSelect='Go' OnUp='U' "
                      "OnDown='D' OnLeft='L;Twice' OnRight='R'/>"
                      "<CustomElement name='bare'/>"
                      "</Screen>");
    auto* pad = dynamic_cast<MenuCustomElement*>(m_menu->GetItem("pad", 0));
    ASSERT_NE(pad, nullptr);
    EXPECT_FALSE(pad->IsSelectable());
    // Still sliding in and not selected, it answers all the same.
    m_menu->Transition(kMenuFadingIn);
    for (const char* message : {"menu select", "menu up", "menu down", "menu left", "menu right", "menu back"})
        pad->HandleMessage(MessageId(message), nullptr);
    // Five scripts give six commands because OnLeft holds two, and they arrive in the order of the
    // messages. "menu back" has no script here and adds nothing.
    EXPECT_EQ(m_recorder.Commands(), (std::vector<std::string>{"Go", "U", "D", "L", "Twice", "R"}));
    EXPECT_EQ(m_recorder.sent[0].item, pad);
    // Of the five messages that ran a script, only the select played a cue.
    EXPECT_EQ(m_menu->cues, std::vector<std::string>{"select"});

    // Without scripts nothing runs and no cue plays.
    m_recorder.sent.clear();
    m_menu->cues.clear();
    MenuItem* bare = m_menu->GetItem("bare", 0);
    for (const char* message : {"menu select", "menu left"})
        bare->HandleMessage(MessageId(message), nullptr);
    EXPECT_TRUE(m_recorder.sent.empty());
    EXPECT_TRUE(m_menu->cues.empty());

    // Its bounds follow its slide; the bare one covers the virtual screen.
    pad->SetFadeDelay(0.0f);
    // With no delay left and no time passed the slide stands at its very start, a full fade
    // distance to the left of the place.
    m_menu->Update(0.0f);
    EXPECT_FLOAT_EQ(pad->GetBounds().x, 100.0f - MenuItem::kFadeDistance);
    EXPECT_FLOAT_EQ(pad->GetBounds().width, 200.0f);
    m_menu->Transition(kMenuShown);
    m_menu->Update(0.0f);
    EXPECT_FLOAT_EQ(pad->GetBounds().x, 100.0f);
    EXPECT_FLOAT_EQ(pad->GetBounds().y, 50.0f);
    EXPECT_FLOAT_EQ(pad->GetBounds().height, 100.0f);
    const Rect whole = bare->GetBounds();
    EXPECT_FLOAT_EQ(whole.width, 800.0f);
    EXPECT_FLOAT_EQ(whole.height, 600.0f);
}

TEST_F(MenuLayoutItemsTest, ImagesReadTheirRectangleColourAndFilter)
{
    // Colour numbers are parts of 255, so 51 reads as 0.2 and 102 as 0.4. A fourth number is the
    // alpha, which stays 1 when it is left out. The filter word must match in case.
    const struct
    {
        const char* attributes;
        float r, g, b, a;
        bool nearest;
    } cases[] = {
        {"", 1.0f, 1.0f, 1.0f, 1.0f, false},
        {"color='255,0,51'", 1.0f, 0.0f, 0.2f, 1.0f, false},
        {"color='0,255,0,102'", 0.0f, 1.0f, 0.0f, 0.4f, false},
        {"color='7'", 1.0f, 1.0f, 1.0f, 1.0f, false},  // too few numbers: white stays
        {"filtermode='nearest'", 1.0f, 1.0f, 1.0f, 1.0f, true},
        {"filtermode='Nearest'", 1.0f, 1.0f, 1.0f, 1.0f, false},
    };
    for (const auto& c : cases)
    {
        m_menu = LoadText(std::string("<Screen><Image name='i' position='10,20' size='30,40' ") + c.attributes +
                          "/></Screen>");
        auto* image = dynamic_cast<MenuImage*>(m_menu->GetItem("i", 0));
        ASSERT_NE(image, nullptr) << c.attributes;
        const Color& colour = image->GetColour();
        EXPECT_NEAR(colour.r, c.r, 0.01f) << c.attributes;
        EXPECT_NEAR(colour.g, c.g, 0.01f) << c.attributes;
        EXPECT_NEAR(colour.b, c.b, 0.01f) << c.attributes;
        EXPECT_NEAR(colour.a, c.a, 0.01f) << c.attributes;
        EXPECT_EQ(image->IsNearestFiltered(), c.nearest) << c.attributes;
        // Without "texture" no picture is asked for.
        EXPECT_TRUE(image->GetTexturePath().empty());
        EXPECT_EQ(image->GetTexture(), nullptr);
    }
    // The screen of the last case is still loaded, and its rectangle is the same as in the other
    // cases.
    auto* image = dynamic_cast<MenuImage*>(m_menu->GetItem("i", 0));
    const Rect bounds = image->GetBounds();
    EXPECT_FLOAT_EQ(bounds.x, 10.0f);
    EXPECT_FLOAT_EQ(bounds.y, 20.0f);
    EXPECT_FLOAT_EQ(bounds.width, 30.0f);
    EXPECT_FLOAT_EQ(bounds.height, 40.0f);
    image->SetPosition(70.0f, 80.0f);
    EXPECT_FLOAT_EQ(image->GetBounds().x, 70.0f);
    EXPECT_FLOAT_EQ(image->GetBounds().y, 80.0f);
    EXPECT_FALSE(image->IsSelectable());

    // Highlighted, the alpha pulses; disabled, it halves.
    image->Disable();
    // The last case left the colour white with alpha 1, so half of it is 0.5.
    EXPECT_FLOAT_EQ(image->DrawColour().a, 0.5f);
    image->SetHighlight(true);
    // This test sets no clock, so the phase of the pulse is unknown and only its lowest point can
    // be checked: 55 of 255, about 0.216, less a small margin. The image is still disabled here.
    EXPECT_GE(image->DrawColour().a, 55.0f / 255.0f - 0.01f);
}

TEST_F(MenuLayoutItemsTest, AnOriginMovesTheScreensDrawingOffsetWhateverItsVisibleFlag)
{
    m_menu = LoadText("<Screen><Origin name='o' position='100,50'/></Screen>");
    auto* origin = dynamic_cast<MenuOrigin*>(m_menu->GetItem("o", 0));
    ASSERT_NE(origin, nullptr);
    EXPECT_FLOAT_EQ(origin->GetBounds().width, 0.0f);
    EXPECT_FALSE(origin->IsSelectable());
    origin->Hide();
    m_menu->Transition(kMenuShown);
    // The offset is read back only after a render, with the origin hidden, to show that hiding
    // does not stop it.
    m_menu->Render();
    float x = 0.0f;
    float y = 0.0f;
    m_menu->GetOffset(x, y);
    EXPECT_FLOAT_EQ(x, 100.0f);
    EXPECT_FLOAT_EQ(y, 50.0f);
}

TEST(MenuItemRegistrationTest, TheValueGraphicAndKeyboardKindsAreRegisteredUnderTheirClassNames)
{
    for (const char* name : {"MenuClump", "MenuCustomElement", "MenuGridButton", "MenuImage", "MenuOrigin",
                             "MenuToggleButton", "MenuTwoWayButton", "MenuVirtualKeyboard"})
    {
        // The registry hands out a raw pointer, which the test takes over and frees after each
        // name.
        std::unique_ptr<MenuItem> item(MenuElementRegistry().Create(name, false));
        EXPECT_NE(item, nullptr) << name;
    }
}
