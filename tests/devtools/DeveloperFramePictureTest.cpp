#include "devtools/DeveloperFrame.h"

#include "app/RenderWindow.h"
#include "app/input/MouseInput.h"
#include "core/Color.h"
#include "graphics/RwGraphics.h"
#include "platform/os/Cursor.h"
#include "platform/os/EventPump.h"
#include "platform/os/Window.h"
#include "platform/rw/RwCamera.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
constexpr int kWidth = 320;
constexpr int kHeight = 240;
// The game's picture: one colour, and that colour as the window shows it.
const Color kPicture(0.25f, 0.75f, 0.5f, 1.0f);
constexpr int kPictureRgb = (64 << 16) | (191 << 8) | 128;

bool NearRgb(int got, int want)
{
    for (int shift : {0, 8, 16})
    {
        if (std::abs(((got >> shift) & 0xFF) - ((want >> shift) & 0xFF)) > 2)
            return false;
    }
    return true;
}

// Drawn for real: the render window with the renderer started on it, once
// for the suite; a game frame shown as a game state shows it, and mouse
// messages passed on as the application passes them.
class DeveloperFramePictureTest : public GuiFixture
{
protected:
    static void SetUpTestSuite()
    {
        if (!RenderWindow::Get().Create(false, kWidth, kHeight))
            return;
        RwGraphics* graphics = RwGraphics::Instance();
        graphics->screenWidth = kWidth;
        graphics->screenHeight = kHeight;
        graphics->SetWindow(RenderWindow::Get().GetWindow(), -1);
        s_started = graphics->Initialise();
    }

    static void TearDownTestSuite()
    {
        RwGraphics::Instance()->Exit();
        RwGraphics::DestroyInstance();
        RenderWindow::Get().ReleaseWindow();
        s_started = false;
    }

    void SetUp() override
    {
        GuiFixture::SetUp();
        ASSERT_TRUE(s_started) << "the renderer did not start on the render window";
        m_window = RenderWindow::Get().GetWindow();
    }

    void TearDown() override
    {
        RwGraphics::Instance()->DestroyCamera();
        GuiFixture::TearDown();
    }

    // The window's pixel at (x, y) from its top left, as 0xRRGGBB.
    int PixelAt(int x, int y)
    {
        unsigned char rgba[4] = {};
        EXPECT_TRUE(m_window->ReadPixels(x, kHeight - 1 - y, 1, 1, rgba));
        return (rgba[0] << 16) | (rgba[1] << 8) | rgba[2];
    }

    // One game frame: the camera made as a new state makes it, filled with
    // the picture's colour and shown.
    void ShowPicture()
    {
        RwGraphics* graphics = RwGraphics::Instance();
        graphics->CreateCamera();
        ASSERT_TRUE(graphics->GetPrimaryCamera()->Clear(kPicture, rwCAMERACLEARIMAGE | rwCAMERACLEARZ));
        ASSERT_TRUE(graphics->EndFrame(true));
    }

    float PictureHeight() const { return RwGraphics::Instance()->GetPrimaryCamera()->GetHeight(); }

    // A left click at (x, y) of the window; the buttons the game saw go down.
    int Click(DeveloperFrame& frame, int x, int y)
    {
        MouseInput* mouse = MouseInput::Instance();
        platform::Event event;
        event.type = platform::EventType::MouseButtonDown;
        event.button = platform::MouseButton::Left;
        event.x = x;
        event.y = y;
        event.buttonFlags = platform::kMouseLeft;
        if (!frame.TakesEvent(event))
            RenderWindow::Get().HandleEvent(event);
        mouse->Update(kFrameSeconds);
        int pressed = 0;
        mouse->GetPressedButtons(pressed);
        event.type = platform::EventType::MouseButtonUp;
        event.buttonFlags = 0;
        if (!frame.TakesEvent(event))
            RenderWindow::Get().HandleEvent(event);
        mouse->Update(kFrameSeconds);
        return pressed;
    }

    static inline bool s_started = false;
    platform::Window* m_window = nullptr;
};
}

TEST_F(DeveloperFramePictureTest, ThePictureFillsTheWindowOfThePlainGame)
{
    ShowPicture();
    EXPECT_EQ(m_window->ClientTop(), 0);
    EXPECT_EQ(PictureHeight(), static_cast<float>(kHeight));
    for (int y : {0, kHeight - 1})
        EXPECT_TRUE(NearRgb(PixelAt(5, y), kPictureRgb)) << y;
}

TEST_F(DeveloperFramePictureTest, TheGamesPictureAndMouseAreInTheClientAreaBelowTheMenuBar)
{
    DeveloperFrame frame(platform::gui::Context::CreateForWindow(*m_window), m_window);
    const int bar = frame.GetContext().MenuBarHeight();
    ASSERT_GT(bar, 0);
    // The bar's own look, drawn alone on black, away from its titles.
    m_window->ClearBlack();
    frame.DrawWindows();
    const int barLook = PixelAt(kWidth - 5, bar / 2);
    EXPECT_FALSE(NearRgb(barLook, 0));

    ShowPicture();
    EXPECT_EQ(PictureHeight(), static_cast<float>(kHeight - bar));
    for (int y : {bar, bar + 1, kHeight - 1})
        EXPECT_TRUE(NearRgb(PixelAt(5, y), kPictureRgb)) << y;
    for (int y : {0, bar / 2, bar - 1})
        EXPECT_FALSE(NearRgb(PixelAt(kWidth - 5, y), kPictureRgb)) << y;
    EXPECT_TRUE(NearRgb(PixelAt(kWidth - 5, bar / 2), barLook));

    // A click on the picture's top-left pixel is the game's (0, 0); a click
    // on the bar is not the game's at all.
    MouseInput* mouse = MouseInput::Instance();
    int x = -1;
    int y = -1;
    EXPECT_EQ(Click(frame, 0, bar), platform::kMouseLeft);
    mouse->GetPosition(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(Click(frame, kWidth / 2, bar / 2), 0);
    mouse->GetPosition(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(Click(frame, kWidth - 1, kHeight - 1), platform::kMouseLeft);
    mouse->GetPosition(x, y);
    EXPECT_EQ(x, kWidth - 1);
    EXPECT_EQ(y, kHeight - 1 - bar);
}
