#include "MenuTestSupport.h"

#include "core/TimeInfo.h"
#include "graphics/Camera.h"
#include "graphics/DebugDisplay.h"
#include "graphics/Font.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextDisplay.h"
#include "graphics/TextureManager.h"
#include "levelgame/GameParameters.h"
#include "levelgame/SaveGameMenu.h"
#include "levelgame/menu/MenuClump.h"
#include "levelgame/menu/MenuImage.h"
#include "levelgame/menu/MenuVirtualKeyboard.h"
#include "graphics/AmbientLight.h"
#include "graphics/AnimatedClump.h"
#include "graphics/World.h"
#include "platform/rw/RpClump.h"
#include "platform/rw/RpGeometry.h"
#include "platform/rw/RtSampleScene.h"
#include "platform/rw/RwStream.h"
#include "tests/graphics/FontTestUtil.h"
#include "MenuDrawSuite.h"

#include <algorithm>

namespace
{
constexpr int kItemsWidth = 200;
constexpr int kItemsHeight = 150;
// Virtual units to pixels of the target.
constexpr float kItemsScale = 0.25f;
// At 0.25 s the pulse is at its brightest, at 0.75 s at its dimmest.
constexpr float kBrightest = 0.25f;
constexpr float kDimmest = 0.75f;

// The menu items drawn off screen with a font of solid blocks (5 wide, 8
// high under an empty row) for every font name the menus use, and a white
// picture "white" in the menus' picture folder.
class MenuItemsPixelTest : public MenuDrawSuite
{
protected:
    void SetUp() override
    {
        MenuGlSuite::SetUp();
        if (HasFatalFailure())
            return;
        StartDrawing(kItemsWidth, kItemsHeight, "blocks",
                     "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789<>",
                     {"default", "normal", "selected", "heading"}, kBrightest);
        if (HasFatalFailure())
            return;
        GameParameters::DestroyInstance();
        TextureManager::DestroyInstance();

        // The images' folder "<PP>\Menu\Screens\<TP>\".
        ASSERT_TRUE(Strip(4, 4).Ink(0, 0, 4, 4).Save(m_folder.Disk("pictures/Menu/Screens/textures/white.tga")));
        FileSystem::Instance()->AddShortcut("<PP>", m_folder.Engine("pictures"));
        FileSystem::Instance()->AddShortcut("<TP>", "textures");
    }

    void TearDown() override
    {
        m_menu.reset();
        SaveGameMenu::DestroyInstance();
        TextureManager::DestroyInstance();
        GameParameters::DestroyInstance();
        StopDrawing();
        RwRenderStatesReset();
        MenuGlSuite::TearDown();
    }

    // A shown screen of the items, the integer "v" bound.
    void Load(const std::string& items, int value = 0)
    {
        m_value = value;
        m_menu = std::make_unique<Menu>();
        m_menu->SetListener(&m_recorder);
        m_menu->SetIntVariable("v", &m_value);
        const std::string xml = "<Screen>" + items + "</Screen>";
        XmlParser parser;
        std::unique_ptr<XmlNode> root = parser.ParseText(xml.c_str(), static_cast<int>(xml.size()));
        ASSERT_NE(root, nullptr);
        m_menu->Load(root.release(), true, false);
        m_menu->SetScale(kItemsScale, kItemsScale);
        m_menu->Transition(kMenuShown);
    }

    // One frame of the screen on black; the text box is the whole target.
    std::vector<RwRGBA> Draw()
    {
        TextDisplay::Instance()->SetViewport(0.0f, 0.0f, kItemsWidth, kItemsHeight);
        m_target.Clear(Color(0.0f, 0.0f, 0.0f, 1.0f), 3);
        EXPECT_TRUE(m_target.BeginUpdate());
        m_menu->Render();
        m_target.EndUpdate();
        return ReadBack(m_target.GetFrameRaster());
    }

    static const RwRGBA& At(const std::vector<RwRGBA>& pixels, float x, float y, int width = kItemsWidth)
    {
        return pixels[static_cast<size_t>(static_cast<int>(y) * width + static_cast<int>(x))];
    }

    // The middle of a virtual-screen rectangle.
    static const RwRGBA& Middle(const std::vector<RwRGBA>& pixels, float x, float y, float width, float height)
    {
        return At(pixels, (x + width / 2.0f) * kItemsScale, (y + height / 2.0f) * kItemsScale);
    }

    // The middle of the glyph centred in an arrow's text box (pixels).
    static const RwRGBA& ArrowGlyph(const std::vector<RwRGBA>& pixels, float boxX, float boxY, float boxWidth)
    {
        return At(pixels, boxX + boxWidth / 2.0f, boxY + 5.0f);
    }

    std::unique_ptr<Menu> m_menu;
    int m_value = 0;
};
}

TEST_F(MenuItemsPixelTest, ImagesAreDrawnInTheirColourMovedByTheOriginBeforeThem)
{
    Load("<Image name='before' texture='white' position='40,40' size='80,80' color='255,0,0'/>"
         "<Origin position='100,50'/>"
         "<Image name='moved' texture='white' position='40,200' size='80,80'/>"
         "<Image name='dim' texture='white' position='400,40' size='80,80'/>"
         "<Image name='pulse' texture='white' position='400,300' size='80,80' filtermode='nearest'/>"
         "<Image name='hidden' texture='white' position='600,400' size='80,80'/>"
         "<Image name='lost' texture='nowhere' position='40,400' size='80,80'/>");
    m_menu->GetItem("dim", 0)->Disable();
    m_menu->GetItem("pulse", 0)->SetHighlight(true);
    m_menu->GetItem("hidden", 0)->Hide();
    auto* lost = dynamic_cast<MenuImage*>(m_menu->GetItem("lost", 0));
    EXPECT_EQ(lost->GetTexture(), nullptr);
    EXPECT_EQ(lost->GetTexturePath(), "<PP>\\Menu\\Screens\\<TP>\\nowhere");
    RwInt32 cullBefore = 0;
    RwRenderStateGet(rwRENDERSTATECULLMODE, &cullBefore);
    RwInt32 filterBefore = 0;
    RwRenderStateGet(rwRENDERSTATETEXTUREFILTER, &filterBefore);
    std::vector<RwRGBA> pixels = Draw();

    EXPECT_TRUE(Near(Middle(pixels, 40, 40, 80, 80), 255, 0, 0));
    // The origin moves only what follows it.
    EXPECT_TRUE(Near(Middle(pixels, 140, 250, 80, 80), 255, 255, 255));
    EXPECT_TRUE(Near(Middle(pixels, 40, 200, 80, 80), 0, 0, 0));
    EXPECT_TRUE(Near(At(pixels, 141 * kItemsScale, 251 * kItemsScale), 255, 255, 255));
    EXPECT_TRUE(Near(At(pixels, 138 * kItemsScale, 251 * kItemsScale), 0, 0, 0));
    // Disabled at half alpha; highlighted at the pulse's alpha.
    EXPECT_TRUE(Near(Middle(pixels, 500, 90, 80, 80), 128, 128, 128, 3));
    EXPECT_TRUE(Near(Middle(pixels, 500, 350, 80, 80), 255, 255, 255));
    EXPECT_TRUE(Near(Middle(pixels, 700, 450, 80, 80), 0, 0, 0));
    EXPECT_TRUE(Near(Middle(pixels, 140, 450, 80, 80), 0, 0, 0));

    TimeInfo::Instance()->SetTotalTime(kDimmest);
    pixels = Draw();
    EXPECT_TRUE(Near(Middle(pixels, 500, 350, 80, 80), 55, 55, 55, 3));
    // The culling and filtering states are put back.
    RwInt32 cullAfter = 0;
    RwRenderStateGet(rwRENDERSTATECULLMODE, &cullAfter);
    RwInt32 filterAfter = 0;
    RwRenderStateGet(rwRENDERSTATETEXTUREFILTER, &filterAfter);
    EXPECT_EQ(cullAfter, cullBefore);
    EXPECT_EQ(filterAfter, filterBefore);
}

TEST_F(MenuItemsPixelTest, SlidingImagesAreDrawnAwayFromTheirPlaces)
{
    Load("<Image name='in' texture='white' position='400,200' size='80,80' fademode='scroll left'/>");
    MenuItem* image = m_menu->GetItem("in", 0);
    image->SetFadeState(kMenuFadeSlideIn);
    image->SetFadeDelay(0.0f);
    image->UpdateFade(0.5f / MenuItem::kDefaultFadeSpeed);
    const std::vector<RwRGBA> pixels = Draw();
    EXPECT_TRUE(Near(Middle(pixels, 400, 200, 80, 80), 0, 0, 0));
    EXPECT_TRUE(Near(Middle(pixels, 650, 200, 80, 80), 255, 255, 255));
}

TEST_F(MenuItemsPixelTest, AToggleGreysTheArrowOfAClosedEnd)
{
    const struct
    {
        const char* attributes;
        int value;
        bool leftGrey;
        bool rightGrey;
    } cases[] = {
        {"", 0, true, false},
        {"", 1, false, false},
        {"", 2, false, true},
        {"wrap='1'", 0, false, false},
        {"invertDirection='true'", 0, false, true},
        {"invertDirection='true'", 2, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.attributes << " at " << c.value);
        Load(std::string("<StaticText name='vol' text='AAA' position='400,200' targetLOffset='4,0' "
                         "targetROffset='0,4'/>"
                         "<ToggleButton name='t' text='B' position='40,40' value='v' minValue='0' maxValue='2' "
                         "target='vol' ") +
                 c.attributes + "/>",
             c.value);
        m_menu->Select("t");
        const std::vector<RwRGBA> pixels = Draw();
        const Rect t = m_menu->GetItem("vol", 0)->GetBounds();
        ASSERT_GT(t.height, 0.0f);
        // The boxes are 25 units wide, 26 + the left offset before the target
        // and 5 + the right offset after it, both raised 5 + their y offset.
        const RwRGBA& left = ArrowGlyph(pixels, t.x - 30 * kItemsScale, t.y - 5 * kItemsScale, 25 * kItemsScale);
        const RwRGBA& right =
            ArrowGlyph(pixels, t.x + t.width + 5 * kItemsScale, t.y - 9 * kItemsScale, 25 * kItemsScale);
        EXPECT_TRUE(c.leftGrey ? Near(left, 64, 64, 64, 4) : Near(left, 255, 255, 255, 4));
        EXPECT_TRUE(c.rightGrey ? Near(right, 64, 64, 64, 4) : Near(right, 255, 255, 255, 4));
    }

    // Unselected or still sliding, a toggle draws no arrows.
    Load("<StaticText name='vol' text='AAA' position='400,200'/>"
         "<ToggleButton name='t' text='B' position='40,40' value='v' maxValue='2' target='vol'/>",
         1);
    std::vector<RwRGBA> pixels = Draw();
    Rect t = m_menu->GetItem("vol", 0)->GetBounds();
    EXPECT_TRUE(Near(ArrowGlyph(pixels, t.x - 26 * kItemsScale, t.y - 5 * kItemsScale, 25 * kItemsScale), 0, 0, 0));
    // Waiting to slide out, it stands at its place but is not at rest.
    m_menu->Select("t");
    m_menu->GetItem("t", 0)->SetFadeState(kMenuFadeWaitOut);
    m_menu->GetItem("t", 0)->SetFadeDelay(1.0f);
    pixels = Draw();
    EXPECT_TRUE(Near(ArrowGlyph(pixels, t.x - 26 * kItemsScale, t.y - 5 * kItemsScale, 25 * kItemsScale), 0, 0, 0));
    // Its own text is drawn all the same, selected in the selected font.
    EXPECT_TRUE(Near(At(pixels, 40 * kItemsScale + 2.5f, 40 * kItemsScale + 5.0f), 255, 255, 255, 4));
}

TEST_F(MenuItemsPixelTest, AGridHidesTheArrowOfAClosedEndUnlessItWasJustUsed)
{
    Load("<StaticText name='lv' text='AAA' position='400,200'/>"
         "<GridButton name='g' text='B' position='40,40' value='v' minValue='0' maxValue='3' gridWidth='2' "
         "target='lv'/>",
         1);
    m_menu->Select("g");
    std::vector<RwRGBA> pixels = Draw();
    const Rect t = m_menu->GetItem("lv", 0)->GetBounds();
    const auto left = [&]() -> const RwRGBA& {
        return ArrowGlyph(pixels, t.x - 30 * kItemsScale, t.y, 25 * kItemsScale);
    };
    const auto right = [&]() -> const RwRGBA& {
        return ArrowGlyph(pixels, t.x + t.width + 5 * kItemsScale, t.y, 25 * kItemsScale);
    };
    EXPECT_TRUE(Near(left(), 255, 255, 255, 4));
    EXPECT_TRUE(Near(right(), 255, 255, 255, 4));

    m_menu->GetItem("g", 0)->HandleMessage(MessageServer::Instance()->GetMessageId("menu left"), nullptr);
    ASSERT_EQ(m_value, 0);
    pixels = Draw();
    EXPECT_TRUE(Near(left(), 255, 255, 255, 4)) << "lit by the change";
    m_menu->Update(0.25f);
    pixels = Draw();
    EXPECT_TRUE(Near(left(), 0, 0, 0)) << "at the minimum";
    EXPECT_TRUE(Near(right(), 255, 255, 255, 4));
}

TEST_F(MenuItemsPixelTest, TheKeyboardDrawsItsCursorKeyWhiteAndTheOthersOrange)
{
    Load("<VirtualKeyboard name='keys' position='0,100'/>");
    m_menu->Select("keys");
    std::vector<RwRGBA> pixels = Draw();
    // Labels are centred on their places in the text box: key "1" at
    // -250, 100 and OK (two glyphs, 11 pixels wide) at 32, 217.
    const float middle = kItemsWidth / 2.0f;
    const auto key1 = [&]() -> const RwRGBA& { return At(pixels, middle - 250 * kItemsScale, 25.0f + 5.0f); };
    const auto ok = [&]() -> const RwRGBA& { return At(pixels, middle + 32 * kItemsScale - 3.0f, 54.25f + 5.0f); };
    EXPECT_TRUE(Near(key1(), 255, 96, 0, 4));
    EXPECT_TRUE(Near(ok(), 255, 255, 255, 4));

    // The cursor moves to "1"; OK turns orange.
    auto* keyboard = dynamic_cast<MenuVirtualKeyboard*>(m_menu->GetItem("keys", 0));
    ASSERT_TRUE(keyboard->FindKey("1"));
    pixels = Draw();
    EXPECT_TRUE(Near(key1(), 255, 255, 255, 4));
    EXPECT_TRUE(Near(ok(), 255, 96, 0, 4));

    // Hidden, nothing.
    keyboard->Hide();
    pixels = Draw();
    EXPECT_TRUE(Near(key1(), 0, 0, 0));
}

TEST_F(MenuItemsPixelTest, TheProfileScreensAreScaledToTheCamera)
{
    std::string fixtures = std::string(PW_TEST_SOURCE_DIR) + "/fixtures";
    for (char& c : fixtures)
    {
        if (c == '/')
            c = '\\';
    }
    FileSystem::Instance()->AddShortcut("<CP>", fixtures);
    // A camera of the virtual screen's own size, where the scale is 1, and
    // one half as large again, where the screen grows with it: the selected
    // text's strokes, a pixel or so wide, grow longer, and it covers well
    // over a quarter more white pixels.
    int whiteAtOne = 0;
    for (const float scale : {1.0f, 1.5f})
    {
        const int width = static_cast<int>(800.0f * scale);
        const int height = static_cast<int>(600.0f * scale);
        Camera full;
        ASSERT_TRUE(full.Create(width, height, true, false, 0, 0));
        RwGraphics::Instance()->SetCamera(&full, false);
        SaveGameMenu::Instance()->SetMenu("profile_main");
        SaveGameMenu::Instance()->GetMenu()->Transition(kMenuShown);
        TextDisplay::Instance()->SetViewport(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
        full.Clear(Color(0.0f, 0.0f, 0.0f, 1.0f), 3);
        ASSERT_TRUE(full.BeginUpdate());
        SaveGameMenu::Instance()->Render();
        full.EndUpdate();
        const std::vector<RwRGBA> pixels = ReadBack(full.GetFrameRaster());
        RwGraphics::Instance()->SetCamera(&m_target, false);
        full.Destroy();

        // "Load" is selected (pulsing white), "Done" orange; the style is back.
        EXPECT_TRUE(Near(At(pixels, 102.5f * scale, 105.0f * scale, width), 255, 255, 255, 4)) << scale;
        EXPECT_TRUE(Near(At(pixels, 102.5f * scale, 145.0f * scale, width), 205, 77, 0, 4)) << scale;
        EXPECT_EQ(TextDisplay::Instance()->GetStyleDepth(), 0);
        EXPECT_FALSE(TextDisplay::Instance()->GetBatchMode());
        EXPECT_FLOAT_EQ(SaveGameMenu::Instance()->GetMenu()->GetScaleX(), scale);
        int white = 0;
        for (const RwRGBA& pixel : pixels)
            white += pixel.red > 200 && pixel.green > 200 && pixel.blue > 200 ? 1 : 0;
        if (scale == 1.0f)
        {
            whiteAtOne = white;
            EXPECT_GT(white, 0);
        }
        else
        {
            EXPECT_GT(white, whiteAtOne * 5 / 4) << whiteAtOne;
        }
    }
}

namespace
{
// A flat model of two squares, 1 unit wide, wound to face the camera once
// the menu turns it half round: material 0 above (y 0 to 0.5) and material 1
// below (y -0.5 to 0), prelit white and unlit, so the material colours show
// as they are; or, when lit, with no colour of its own, so that it shows the
// material colours only in white light.
RpClump* BuildTwoColourPanel(bool lit = false)
{
    RpClump* clump = RtSampleCreateClump("Panel");
    const RwUInt32 shading = lit ? rpGEOMETRYLIGHT | rpGEOMETRYNORMALS : rpGEOMETRYPRELIT;
    RpGeometry* geometry = RpGeometryCreate(8, 4, rpGEOMETRYPOSITIONS | shading | rpGEOMETRYMODULATEMATERIALCOLOR);
    RpMorphTarget* target = RpGeometryGetMorphTarget(geometry, 0);
    RpMaterial* materials[2] = {RpMaterialCreate(), RpMaterialCreate()};
    const RwRGBA colours[2] = {{200, 200, 200, 255}, {100, 100, 100, 255}};
    for (int half = 0; half < 2; ++half)
    {
        RpMaterialSetColor(materials[half], &colours[half]);
        const float top = half == 0 ? 0.5f : 0.0f;
        const RwV3d corners[4] = {{-0.5f, top, 0}, {0.5f, top, 0}, {0.5f, top - 0.5f, 0}, {-0.5f, top - 0.5f, 0}};
        for (int c = 0; c < 4; ++c)
        {
            target->verts[static_cast<size_t>(half * 4 + c)] = corners[c];
            if (lit)
                target->normals[static_cast<size_t>(half * 4 + c)] = {0.0f, 0.0f, 1.0f};
            else
                geometry->preLitLum[static_cast<size_t>(half * 4 + c)] = {255, 255, 255, 255};
        }
        const RwUInt16 base = static_cast<RwUInt16>(half * 4);
        RpTriangle* first = &geometry->triangles[static_cast<size_t>(half * 2)];
        RpTriangle* second = &geometry->triangles[static_cast<size_t>(half * 2 + 1)];
        RpGeometryTriangleSetVertexIndices(geometry, first, base, base + 2, base + 1);
        RpGeometryTriangleSetVertexIndices(geometry, second, base, base + 3, base + 2);
        RpGeometryTriangleSetMaterial(geometry, first, materials[half]);
        RpGeometryTriangleSetMaterial(geometry, second, materials[half]);
    }
    RpMaterialDestroy(materials[0]);
    RpMaterialDestroy(materials[1]);
    RpGeometryUnlock(geometry);
    RtSampleAddAtomic(clump, RpClumpGetFrame(clump), geometry);
    return clump;
}

// The menu models: the panel as "<CP>\Menu\Screens\Clumps\panel.dff".
class MenuClumpPixelTest : public MenuItemsPixelTest
{
protected:
    void SetUp() override
    {
        MenuItemsPixelTest::SetUp();
        WritePanel("panel.dff", false);
        FileSystem::Instance()->AddShortcut("<CP>", m_folder.Engine("common"));
        // The models' view: 0.8 x 0.6 units over the target, as their own
        // camera sees them.
        const RwV2d window = {0.4f, 0.3f};
        RwCameraSetViewWindow(m_target.GetRwCamera(), &window);
    }
    void TearDown() override
    {
        m_menu.reset();
        MenuClump::ShutdownSystem();
        MenuItemsPixelTest::TearDown();
    }

    void WritePanel(const std::string& file, bool lit)
    {
        const std::string path = "common/Menu/Screens/Clumps/" + file;
        m_folder.Write(path, "");
        RpClump* panel = BuildTwoColourPanel(lit);
        RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, m_folder.Disk(path).c_str());
        ASSERT_NE(stream, nullptr);
        ASSERT_NE(RpClumpStreamWrite(panel, stream), nullptr);
        RwStreamClose(stream, nullptr);
        RpClumpDestroy(panel);
    }

    // The panel's half that material 0 covers, at the middle of the target
    // for a model at (-0.4, -0.3): 0.2 units of 0.8 are a quarter of the width.
    const RwRGBA& Upper(const std::vector<RwRGBA>& pixels) const { return At(pixels, 100.0f, 75.0f - 8.0f); }
    const RwRGBA& Lower(const std::vector<RwRGBA>& pixels) const { return At(pixels, 100.0f, 75.0f + 8.0f); }

    static constexpr const char* kPanel =
        "<Clump name='c' clump='panel.dff' position='-0.4,-0.3,1.5' uniscale='0.4' color='255,0,0' color2='0,0,255'/>";
};
}

TEST_F(MenuClumpPixelTest, AModelIsDrawnInItsGivenColoursWithAParallelProjection)
{
    MenuClump::InitSystem(false);
    Load(kPanel);
    const RwCameraProjection before = RwCameraGetProjection(m_target.GetRwCamera());
    std::vector<RwRGBA> pixels = Draw();
    // 0.4 units of the model are half of the 0.8 x 0.6 units the target
    // shows: a square of 100 pixels in the middle.
    int minX = kItemsWidth, minY = kItemsHeight, maxX = -1, maxY = -1;
    for (int y = 0; y < kItemsHeight; ++y)
        for (int x = 0; x < kItemsWidth; ++x)
        {
            const RwRGBA& p = At(pixels, static_cast<float>(x), static_cast<float>(y));
            if (p.red + p.green + p.blue > 0)
            {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    EXPECT_NEAR(minX, 50, 1);
    EXPECT_NEAR(maxX, 149, 1);
    EXPECT_NEAR(minY, 25, 1);
    EXPECT_NEAR(maxY, 124, 1);
    EXPECT_TRUE(Near(Upper(pixels), 255, 0, 0, 4));
    EXPECT_TRUE(Near(Lower(pixels), 0, 0, 255, 4));
    EXPECT_EQ(RwCameraGetProjection(m_target.GetRwCamera()), before);
    EXPECT_FALSE(m_target.IsInUpdate());

    // Disabled, the model is drawn at half alpha, and enabled again in its
    // colours.
    m_menu->GetItem("c", 0)->Disable();
    pixels = Draw();
    EXPECT_TRUE(Near(Upper(pixels), 128, 0, 0, 4));
    EXPECT_TRUE(Near(Lower(pixels), 0, 0, 128, 4));
    m_menu->GetItem("c", 0)->Enable();
    pixels = Draw();
    EXPECT_TRUE(Near(Upper(pixels), 255, 0, 0, 4));

    // Hidden, nothing.
    m_menu->GetItem("c", 0)->Hide();
    pixels = Draw();
    EXPECT_TRUE(Near(Upper(pixels), 0, 0, 0));
}

TEST_F(MenuClumpPixelTest, TheOwnCameraDrawsIntoTheCurrentOneAndHandsItBack)
{
    MenuClump::InitSystem(true);
    Load(kPanel);
    const std::vector<RwRGBA> pixels = Draw();
    EXPECT_TRUE(Near(Upper(pixels), 255, 0, 0, 4));
    EXPECT_TRUE(Near(Lower(pixels), 0, 0, 255, 4));
    EXPECT_EQ(RwGraphics::Instance()->GetCamera(), &m_target);
}

TEST_F(MenuClumpPixelTest, TheOwnCameraLightsModelsWithItsWhiteLightAloneAndGivesTheWorldItsLightsBack)
{
    // A level lit only in green, in which a red or blue material shows black,
    // with a second light switched off.
    World world;
    ASSERT_TRUE(world.CreateWorld());
    AmbientLight green;
    ASSERT_TRUE(green.Init());
    green.SetColor(Color(0.0f, 1.0f, 0.0f), 1.0f);
    AmbientLight off;
    ASSERT_TRUE(off.Init());
    off.Enable(false);
    world.AddLight(&green, true);
    world.AddLight(&off, true);
    RwGraphics::Instance()->SetWorld(world.GetRpWorld());
    RwGraphics::Instance()->SetCamera(&m_target, true);
    WritePanel("lit.dff", true);

    MenuClump::InitSystem(true, &world);
    EXPECT_EQ(MenuClump::GetLightWorld(), &world);
    Load("<Clump name='c' clump='lit.dff' position='-0.4,-0.3,1.5' uniscale='0.4' color='255,0,0' "
         "color2='0,0,255'/>");
    const std::vector<RwRGBA> pixels = Draw();
    EXPECT_TRUE(Near(Upper(pixels), 255, 0, 0, 4));
    EXPECT_TRUE(Near(Lower(pixels), 0, 0, 255, 4));

    // The level's lights are as they were, and only they are in the world.
    EXPECT_TRUE(green.IsEnabled());
    EXPECT_FALSE(off.IsEnabled());
    EXPECT_EQ(world.GetLights(), (std::vector<Light*>{&green, &off}));
    EXPECT_EQ(RwGraphics::Instance()->GetCamera(), &m_target);

    m_menu.reset();
    MenuClump::ShutdownSystem();
    RwGraphics::Instance()->SetCamera(&m_target, false);
    world.RemoveLight(&green);
    world.RemoveLight(&off);
    RwGraphics::Instance()->SetWorld(nullptr);
}

TEST_F(MenuClumpPixelTest, ItemsNamingOneFileShareOneModel)
{
    MenuClump::InitSystem(false);
    Load(kPanel);
    auto* first = dynamic_cast<MenuClump*>(m_menu->GetItem("c", 0));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->GetClump(), nullptr);
    EXPECT_FALSE(first->GetClump()->IsDummy());
    EXPECT_FLOAT_EQ(first->GetUniformScale(), 0.4f);

    // A second screen recolours the shared model: the first shows it too.
    auto second = std::make_unique<Menu>();
    second->SetListener(&m_recorder);
    const std::string xml = "<Screen><Clump name='d' clump='panel.dff' color='0,255,0'/></Screen>";
    XmlParser parser;
    second->Load(parser.ParseText(xml.c_str(), static_cast<int>(xml.size())).release(), true, false);
    auto* other = dynamic_cast<MenuClump*>(second->GetItem("d", 0));
    EXPECT_EQ(other->GetClump(), first->GetClump());
    EXPECT_EQ(MenuClump::GetCachedClumpCount(), 1);
    const std::vector<RwRGBA> pixels = Draw();
    EXPECT_TRUE(Near(Upper(pixels), 0, 255, 0, 4));
    // The material without a colour of its own keeps the one it has.
    EXPECT_TRUE(Near(Lower(pixels), 0, 0, 255, 4));

    // Deleting an item in its disabled look puts the stored colours back.
    other->Disable();
    other->SetDisabledLook(true);
    second.reset();
    const std::vector<RwRGBA> after = Draw();
    EXPECT_TRUE(Near(Upper(after), 0, 255, 0, 4));
}

TEST_F(MenuClumpPixelTest, MissingModelsAndAMissingSystemAreLogged)
{
    MenuClump::InitSystem(false);
    Load("<Clump name='lost' clump='nowhere.dff' position='-0.4,-0.3,1.5'/>");
    auto* lost = dynamic_cast<MenuClump*>(m_menu->GetItem("lost", 0));
    ASSERT_NE(lost->GetClump(), nullptr);
    EXPECT_TRUE(lost->GetClump()->IsDummy());
    Draw();
    m_menu.reset();
    MenuClump::ShutdownSystem();
    EXPECT_EQ(MenuClump::GetCachedClumpCount(), 0);

    // An item that outlives the cache of its model leaves it alone, even
    // after the cache has been opened again.
    MenuClump::InitSystem(false);
    Load(kPanel);
    auto* orphan = dynamic_cast<MenuClump*>(m_menu->GetItem("c", 0));
    orphan->Disable();
    Draw();
    EXPECT_TRUE(orphan->HasDisabledLook());
    MenuClump::ShutdownSystem();
    MenuClump::InitSystem(false);
    EXPECT_EQ(orphan->GetClump(), nullptr);
    Draw();
    m_menu.reset();
    MenuClump::ShutdownSystem();

    const int errors = m_log.Errors();
    Load(kPanel);
    EXPECT_EQ(dynamic_cast<MenuClump*>(m_menu->GetItem("c", 0))->GetClump(), nullptr);
    EXPECT_EQ(m_log.Errors(), errors + 1);
    const std::vector<RwRGBA> pixels = Draw();
    EXPECT_TRUE(Near(Upper(pixels), 0, 0, 0));
}
