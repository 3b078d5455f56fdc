#include "PWMenuTestSupport.h"

#include "graphics/Font.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextDisplay.h"
#include "graphics/TextManager.h"
#include "tests/graphics/FontTestUtil.h"
#include "MenuGlSuite.h"

namespace
{
constexpr int kTargetWidth = 400;
constexpr int kTargetHeight = 300;
// Half the virtual screen: glyph blocks of 16 x 8 become 8 x 4 pixels.
constexpr float kHalf = 0.5f;

// The controller drawing into a target of its own through the GL backend,
// with block fonts under the names the menus use.
class PWMenuRenderTest : public MenuGlSuite
{
protected:
    void SetUp() override
    {
        MenuGlSuite::SetUp();
        if (HasFatalFailure())
            return;
        m_menus.SetUp();
        RwInstallFileSystem();
        RwImageRegisterImageFormat("tga", ImageReadTGA, ImageWriteTGA);
        m_dictionary = RwTexDictionaryCreate();
        RwTexDictionarySetCurrent(m_dictionary);
        m_font = std::make_unique<Font>();
        ASSERT_TRUE(MakeBlockFont(*m_font, m_folder, "block", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 16, 1.0f));
        TextDisplay::DestroyInstance();
        for (const char* name : {"default", "heading", "normal"})
            TextDisplay::Instance()->AddFont(name, m_font.get());
        TextDisplay::Instance()->Init();
        TextManager::DestroyInstance();
        ASSERT_TRUE(m_target.Create(kTargetWidth, kTargetHeight, true, false, 0, 0));
        RwGraphics::Instance()->SetCamera(&m_target, false);
    }

    void TearDown() override
    {
        RwGraphics::Instance()->SetCamera(nullptr, false);
        m_target.Destroy();
        TextManager::DestroyInstance();
        TextDisplay::DestroyInstance();
        m_font.reset();
        RwTexDictionarySetCurrent(nullptr);
        if (m_dictionary != nullptr)
            RwTexDictionaryDestroy(m_dictionary);
        RwImageUnregisterImageFormats();
        RwImageSetPath("");
        RwUninstallFileSystem();
        m_menus.TearDown();
        MenuGlSuite::TearDown();
    }

    // One frame of the controller's drawing over a plain background, the
    // text box first reset to the whole target as the states do.
    std::vector<RwRGBA> Draw(const Color& background = Color(0.0f, 0.0f, 0.0f, 1.0f))
    {
        TextDisplay::Instance()->SetViewport(0.0f, 0.0f, kTargetWidth, kTargetHeight);
        m_target.Clear(background, 3);
        EXPECT_TRUE(m_target.BeginUpdate());
        PWMenu::Instance()->Render();
        m_target.EndUpdate();
        return ReadBack(m_target.GetFrameRaster());
    }

    static const RwRGBA& At(const std::vector<RwRGBA>& pixels, float x, float y)
    {
        return pixels[static_cast<size_t>(static_cast<int>(y) * kTargetWidth + static_cast<int>(x))];
    }

    // The fixture's controller, input and screens without its test body.
    class Menus : public PWMenuFixture
    {
    public:
        void SetUp() override { PWMenuFixture::SetUp(); }
        void TearDown() override { PWMenuFixture::TearDown(); }
        void TestBody() override {}
        using PWMenuFixture::Frame;
        using PWMenuFixture::Screen;
        using PWMenuFixture::Show;
    };

    Menus m_menus;
    TempFolder m_folder;
    RwTexDictionary* m_dictionary = nullptr;
    std::unique_ptr<Font> m_font;
    Camera m_target;
};
}

TEST_F(PWMenuRenderTest, TheScreenIsDrawnInCameraPixelsAndTheTextLayoutIsLeftForTheLevel)
{
    m_menus.Show("main");
    // "Main" at (100, 100): its first block at (50, 50), 8 x 4 pixels below
    // an empty half row.
    const std::vector<RwRGBA> pixels = Draw();
    EXPECT_TRUE(Near(At(pixels, 54.0f, 52.5f), 255, 255, 255, 4));
    EXPECT_TRUE(Near(At(pixels, 54.0f, 58.0f), 0, 0, 0));
    EXPECT_TRUE(Near(At(pixels, 46.0f, 52.5f), 0, 0, 0));
    EXPECT_FLOAT_EQ(m_menus.Screen()->GetScaleX(), kHalf);
    EXPECT_FLOAT_EQ(m_menus.Screen()->GetScaleY(), kHalf);

    // Afterwards the text is centred in the middle 80 % at the same scale,
    // and the style stack is as it was.
    TextDisplay* display = TextDisplay::Instance();
    EXPECT_EQ(display->GetDefaultHAlign(), kTextAlignCentre);
    const Rect box = display->GetViewport();
    EXPECT_FLOAT_EQ(box.x, 40.0f);
    EXPECT_FLOAT_EQ(box.y, 30.0f);
    EXPECT_FLOAT_EQ(box.width, 320.0f);
    EXPECT_FLOAT_EQ(box.height, 240.0f);
    EXPECT_FLOAT_EQ(display->GetDisplayScaleX(), kHalf);
    EXPECT_FLOAT_EQ(display->GetDisplayScaleY(), kHalf);
    EXPECT_EQ(display->GetStyleDepth(), 0);
    EXPECT_FALSE(display->GetBatchMode());
}

TEST_F(PWMenuRenderTest, StartGameFadesTheFrameToBlackOverOneSecond)
{
    m_menus.Show("start");
    const Color grey(0.8f, 0.8f, 0.8f, 1.0f);
    EXPECT_TRUE(Near(At(Draw(grey), 300.0f, 250.0f), 204, 204, 204));
    MenuCommand command;
    PWMenu::Instance()->HandleMessage(MessageServer::Instance()->GetMessageId("StartGame"), &command);
    EXPECT_TRUE(Near(At(Draw(grey), 300.0f, 250.0f), 204, 204, 204));
    m_menus.Frame({}, 0.25f);
    EXPECT_TRUE(Near(At(Draw(grey), 300.0f, 250.0f), 153, 153, 153, 3));
    m_menus.Frame({}, 0.5f);
    EXPECT_TRUE(Near(At(Draw(grey), 300.0f, 250.0f), 51, 51, 51, 3));
    // The screen still draws under the fade.
    const std::vector<RwRGBA> pixels = Draw();
    EXPECT_GT(At(pixels, 54.0f, 52.5f).red, 10);
    EXPECT_TRUE(Near(At(pixels, 300.0f, 250.0f), 0, 0, 0));
}

TEST_F(PWMenuRenderTest, CreditsScrollUpOverADarkenedAreaAndEndInTheMainScreen)
{
    const std::string table = "99999;AAA\r\n99999;BBB\r\n99999;CCC\r\n";
    TextManager::Instance()->LoadBuffer(std::vector<unsigned char>(table.begin(), table.end()), "credits");
    m_menus.Show("credits");
    // Two half-second frames scrolled 50 units: the first line waits at 650.
    EXPECT_FLOAT_EQ(PWMenu::Instance()->GetCreditsScroll(), 50.0f);
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    std::vector<RwRGBA> pixels = Draw(white);
    // 60 % black over white, and no line on it yet.
    for (float y : {10.0f, 150.0f, 290.0f})
        EXPECT_TRUE(Near(At(pixels, 200.0f, y), 102, 102, 102, 3)) << y;

    // Three seconds later the first line is at 500 (250 pixels), centred.
    m_menus.Frame({}, 3.0f);
    pixels = Draw(white);
    int lit = 0;
    for (float x = 150.0f; x < 250.0f; x += 1.0f)
        lit += At(pixels, x, 252.5f).red > 120 ? 1 : 0;
    EXPECT_GT(lit, 10);
    EXPECT_TRUE(Near(At(pixels, 200.0f, 150.0f), 102, 102, 102, 3));
    EXPECT_TRUE(Near(At(pixels, 20.0f, 252.5f), 102, 102, 102, 3));
    EXPECT_EQ(m_menus.Screen()->GetTransitionState(), kMenuShown);
    EXPECT_EQ(PWMenu::Instance()->GetNextMenuName(), "");

    // Once the end has passed -100 x 0.5 the screen asks for "main".
    m_menus.Frame({}, 17.0f);
    Draw(white);
    EXPECT_EQ(PWMenu::Instance()->GetNextMenuName(), "main");
    EXPECT_EQ(m_menus.Screen()->GetTransitionState(), kMenuFadingOut);
    EXPECT_EQ(TextDisplay::Instance()->GetStyleDepth(), 0);
}
