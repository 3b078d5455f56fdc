#include "platform/gui/GuiContext.h"
#include "platform/gui/GuiDialog.h"
#include "platform/gui/GuiMenu.h"
#include "platform/os/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace platform::gui;

namespace
{
// A solid block of one colour, drawn through the painter.
class Block : public CustomControl
{
public:
    Block(int id, const Rect& rect, Colour colour) : CustomControl(id, rect, {}), m_colour(colour) {}

protected:
    void Paint(Painter& painter, int width, int height) override { painter.FillRect(0, 0, width, height, m_colour); }

private:
    Colour m_colour;
};

struct Rgb
{
    int r, g, b;
};

Rgb PixelAt(platform::Window& window, int x, int y, int height)
{
    uint8_t rgba[4] = {};
    // Rows are read bottom up.
    window.ReadPixels(x, height - 1 - y, 1, 1, rgba);
    return Rgb{rgba[0], rgba[1], rgba[2]};
}

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// A window of kWidth x kHeight on the offscreen display.
std::unique_ptr<platform::Window> MakeWindow(const char* title)
{
    platform::WindowDesc desc;
    desc.title = title;
    desc.width = kWidth;
    desc.height = kHeight;
    return platform::Window::Create(desc);
}

bool Near(Rgb got, Rgb want, int tolerance = 3)
{
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
           std::abs(got.b - want.b) <= tolerance;
}
}

TEST(GuiDraw, ADialogIsDrawnIntoTheWindowWhereItWasPlaced)
{
    std::unique_ptr<platform::Window> window = MakeWindow("gui test");
    ASSERT_NE(window, nullptr);
    std::unique_ptr<Context> gui = Context::CreateForWindow(*window);
    ASSERT_NE(gui, nullptr);

    Dialog dialog("Drawn", 100, 80);
    dialog.SetPosition(20, 10);
    dialog.Add<Block>(1, Rect{10, 10, 40, 30}, Colour{250, 20, 30, 255});
    dialog.Show(true);

    // The first frame lays the window out; the second is checked.
    for (int frame = 0; frame < 2; ++frame)
    {
        window->ClearBlack();
        gui->RunFrame(1.0f / 60.0f);
    }
    const int top = 10 + Dialog::TitleBarHeight();
    EXPECT_TRUE(Near(PixelAt(*window, 20 + 25, top + 20, kHeight), Rgb{250, 20, 30}));
    // Just outside the block: the window's background, not the block.
    EXPECT_FALSE(Near(PixelAt(*window, 20 + 45, top + 20, kHeight), Rgb{250, 20, 30}, 60));
    // Outside the dialog the window stays black.
    EXPECT_TRUE(Near(PixelAt(*window, 5, 5, kHeight), Rgb{0, 0, 0}));
    EXPECT_TRUE(Near(PixelAt(*window, 150, 110, kHeight), Rgb{0, 0, 0}));
    // The title bar is drawn in a colour of its own.
    EXPECT_FALSE(Near(PixelAt(*window, 60, 12, kHeight), Rgb{0, 0, 0}, 20));
}

TEST(GuiDraw, AMenuBarTakesItsRowsFromTheWindowsClientArea)
{
    std::unique_ptr<platform::Window> window = MakeWindow("gui menu test");
    ASSERT_NE(window, nullptr);
    std::unique_ptr<Context> gui = Context::CreateForWindow(*window);
    ASSERT_NE(gui, nullptr);
    MenuBar bar;
    bar.SetMenus({MenuItem::Submenu("File", {MenuItem::Command(1, "Exit")})});
    EXPECT_EQ(window->ClientTop(), 0);

    // Known before anything is drawn: the game's first picture already
    // goes below the bar.
    gui->SetMenuBar(&bar);
    const int rows = window->ClientTop();
    EXPECT_GT(rows, 0);
    EXPECT_EQ(rows, gui->MenuBarHeight());

    // The bar is drawn exactly that high: its last row is the bar's, the
    // next is left to the picture (black here), away from the titles.
    window->ClearBlack();
    gui->RunFrame(1.0f / 60.0f);
    EXPECT_EQ(window->ClientTop(), rows);
    EXPECT_FALSE(Near(PixelAt(*window, kWidth - 5, rows - 1, kHeight), Rgb{0, 0, 0}, 20));
    EXPECT_TRUE(Near(PixelAt(*window, kWidth - 5, rows, kHeight), Rgb{0, 0, 0}));

    // Hidden, the bar gives its rows back from the next frame; shown, takes them again.
    bar.Show(false);
    gui->RunFrame(1.0f / 60.0f);
    EXPECT_EQ(window->ClientTop(), 0);
    bar.Show(true);
    gui->RunFrame(1.0f / 60.0f);
    EXPECT_EQ(window->ClientTop(), rows);

    gui->SetMenuBar(nullptr);
    EXPECT_EQ(window->ClientTop(), 0);
    // A context that goes with its bar set gives the rows back too.
    gui->SetMenuBar(&bar);
    gui.reset();
    EXPECT_EQ(window->ClientTop(), 0);
}
