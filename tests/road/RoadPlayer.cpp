/*
 * Drives the game through the screen harness by turning a wanted target into stylus positions and
 * fixed time steps. Button and picture actions probe the target's own hit test over the whole
 * virtual screen, take the mean of the points that hit, and tap or rest the stylus there. Menu
 * actions first scroll the entry into view and then use the same path. Waiting converts seconds
 * into harness steps of kWait, so time passes only as the harness is stepped.
 */
#include "tests/road/RoadPlayer.h"

#include "framework/gui/Button.h"
#include "framework/gui/GraphicsManager.h"
#include "framework/gui/PcMenuBar.h"
#include "framework/gui/Sprite.h"
#include "states/base/InfoBox.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>

namespace
{
// Buttons are at least this wide, so a scan at this pitch finds each.
constexpr int kScanPitch = 4;
}

RoadPlayer::RoadPlayer(ScreenHarness& harness, std::string screenshotFolder, int firstShot)
    : m_harness(harness), m_folder(std::move(screenshotFolder)), m_nextShot(firstShot)
{
    // The error_code overload does not throw, and an existing folder keeps its pictures, so a
    // second player can add to the same series.
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
}

bool RoadPlayer::WaitUntil(const std::function<bool()>& condition, float seconds)
{
    // Rounding up gives a partial step a full one: 0.25 seconds become 3 steps of 0.1.
    return m_harness.RunUntil(condition, static_cast<int>(std::ceil(seconds / kWait)), kWait);
}

void RoadPlayer::Wait(float seconds)
{
    m_harness.Steps(static_cast<int>(std::ceil(seconds / kWait)), kWait);
}

bool RoadPlayer::Reach(const std::string& state, float seconds)
{
    // The name alone is not enough: a switch may still be pending while that state is current.
    return WaitUntil([&] { return m_harness.CurrentState() == state && m_harness.PendingState().empty(); }, seconds);
}

bool RoadPlayer::Centre(const std::function<bool(int, int)>& takes, int* x, int* y)
{
    // The mean of the accepted grid points is the centre. A button taking x from 100 to 131 is hit
    // at 100, 104 and so on to 128, which gives 114. Without a hit, x and y stay untouched.
    long sumX = 0;
    long sumY = 0;
    long hits = 0;
    for (int py = 0; py < GraphicsManager::kScreenHeight; py += kScanPitch)
    {
        for (int px = 0; px < GraphicsManager::kScreenWidth; px += kScanPitch)
        {
            if (takes(px, py))
            {
                sumX += px;
                sumY += py;
                ++hits;
            }
        }
    }
    if (hits == 0)
        return false;
    *x = static_cast<int>(sumX / hits);
    *y = static_cast<int>(sumY / hits);
    return true;
}

bool RoadPlayer::TapCentre(const std::function<bool(int, int)>& takes)
{
    int x = 0;
    int y = 0;
    if (!Centre(takes, &x, &y))
        return false;
    m_harness.Tap(x, y);
    return true;
}

bool RoadPlayer::Click(Button* button)
{
    return button != nullptr && TapCentre([button](int x, int y) { return button->HitTest(x, y); });
}

bool RoadPlayer::Click(const Sprite* picture)
{
    return picture != nullptr && TapCentre([picture](int x, int y) { return picture->HitTest(x, y); });
}

bool RoadPlayer::Hover(Button* button)
{
    int x = 0;
    int y = 0;
    if (button == nullptr || !Centre([button](int px, int py) { return button->HitTest(px, py); }, &x, &y))
        return false;
    // The stylus is placed without being pressed, and the step lets the screen see it there.
    m_harness.SetStylus(x, y, false);
    m_harness.Step();
    return true;
}

bool RoadPlayer::ScrollIntoView(PcMenuBar* menu, int entry)
{
    if (menu == nullptr || menu->GetEntry(entry) == nullptr)
        return false;
    // Every click on the lower arrow moves the list on by one entry.
    for (int click = 0; click <= menu->GetCount(); ++click)
    {
        if (!menu->IsScrolling())
            return true;
        for (int slot = 0; slot < PcMenuBar::kVisibleEntries; ++slot)
        {
            if (menu->GetEntryInSlot(slot) == entry)
                return true;
        }
        if (!Click(menu->GetOnArrow()))
            return false;
    }
    return false;
}

bool RoadPlayer::ChooseEntry(PcMenuBar* menu, int entry)
{
    // ScrollIntoView must run first: it rejects a null menu or entry and moves the entry to where
    // the hit test can find it.
    return ScrollIntoView(menu, entry) && Click(menu->GetEntry(entry));
}

bool RoadPlayer::HoverEntry(PcMenuBar* menu, int entry)
{
    return ScrollIntoView(menu, entry) && Hover(menu->GetEntry(entry));
}

bool RoadPlayer::WaitForOk(const InfoBox* box, float seconds)
{
    return box != nullptr && WaitUntil(
                                 [box] {
                                     return box->okShown && !box->IsSliding() &&
                                            box->GetCurrentHeight() != InfoBox::kHidden;
                                 },
                                 seconds);
}

void RoadPlayer::PressKey(int code)
{
    m_harness.PressKey(code);
}

void RoadPlayer::Type(const std::string& capitals)
{
    // The virtual key of a capital letter or digit is its character code.
    for (char c : capitals)
        m_harness.PressKey(c);
}

bool RoadPlayer::Shoot(const std::string& name)
{
    char number[8];
    // The counter advances even when the screenshot fails. With 7 as the next number, "house" is
    // written as "07-house.tga".
    std::snprintf(number, sizeof number, "%02d-", m_nextShot++);
    return m_harness.Screenshot(m_folder + "/" + number + name + ".tga");
}
