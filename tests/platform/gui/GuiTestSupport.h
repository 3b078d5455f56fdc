#pragma once

#include "platform/gui/GuiContext.h"
#include "platform/gui/GuiDialog.h"
#include "platform/os/Window.h"
#include "tests/core/TempFolder.h"
#include "tests/platform/os/ScopedConfigHome.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// A window's pixel at (x, y) from its top left as red, green and blue; the
// window hands its rows over bottom up, so it needs its height.
inline std::vector<int> WindowRgb(platform::Window& window, int height, int x, int y)
{
    uint8_t rgba[4] = {};
    EXPECT_TRUE(window.ReadPixels(x, height - 1 - y, 1, 1, rgba));
    return {rgba[0], rgba[1], rgba[2]};
}

// True when each of the three channels is within the tolerance.
inline bool RgbNear(const std::vector<int>& got, const std::vector<int>& want, int tolerance)
{
    for (size_t i = 0; i < 3; ++i)
        if (std::abs(got[i] - want[i]) > tolerance)
            return false;
    return true;
}

// A GUI context without a window, with the stored window positions kept in a
// fresh temporary configuration folder.
class GuiFixture : public testing::Test
{
protected:
    static constexpr int kDisplayWidth = 1024;
    static constexpr int kDisplayHeight = 768;
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    void SetUp() override
    {
        m_gui = platform::gui::Context::CreateHeadless(kDisplayWidth, kDisplayHeight);
        ASSERT_NE(m_gui, nullptr);
    }

    void TearDown() override
    {
        m_gui.reset();
    }

    void Frames(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            m_gui->RunFrame(kFrameSeconds);
    }

    // Clicks the middle of a control where it was drawn last.
    void ClickControl(const platform::gui::Control& control, int dx = -1, int dy = -1)
    {
        const platform::gui::Rect& r = control.ScreenRect();
        const float x = static_cast<float>(dx < 0 ? (r.left + r.right) / 2 : r.left + dx);
        const float y = static_cast<float>(dy < 0 ? (r.top + r.bottom) / 2 : r.top + dy);
        m_gui->Click(x, y, kFrameSeconds);
    }

    // Clicks into an edit field, replaces its contents by typing and ends
    // the edit with Enter.
    void TypeInto(const platform::gui::Control& control, const char* text)
    {
        ClickControl(control);
        m_gui->TextInput(text);
        Frames();
        m_gui->KeyEvent(platform::gui::Key::Enter, true);
        Frames();
        m_gui->KeyEvent(platform::gui::Key::Enter, false);
        Frames();
    }

    // Declared first: the positions a context stores on its way out still
    // go to the fixture's own folder.
    TempFolder m_configFolder;
    ScopedConfigHome m_configHome{m_configFolder.Path()};
    std::unique_ptr<platform::gui::Context> m_gui;
};
