/*
 * Steps a row of full-screen pictures through hold, fade to black and fade in, and calls the close
 * hook after the last. InitState loads the pictures up front; UpdateState then moves phase, index
 * and brightness, and RenderState draws the picture the index points at. The index changes only at
 * full black, which hides the swap.
 */
#include "states/PictureSequenceState.h"

#include "app/RenderWindow.h"
#include "app/input/Input.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/gui/GraphicsManager.h"

#include <algorithm>

namespace
{
constexpr int kMainScreen = 0;
PictureSequenceState::CloseHook g_closeHook = &CloseRenderWindow;
}

PictureSequenceState::PictureSequenceState(std::vector<std::string> paths, float holdSeconds)
    : m_paths(std::move(paths)), m_holdSeconds(holdSeconds), m_holdTimer(holdSeconds)
{
}

void PictureSequenceState::SetCloseHook(CloseHook hook)
{
    g_closeHook = hook != nullptr ? hook : &CloseRenderWindow;
}

void PictureSequenceState::InitState()
{
    BaseState::InitState();
    for (const std::string& path : m_paths)
    {
        auto picture = std::make_unique<BackgroundImage>();
        picture->Load(path.c_str());
        m_pictures.push_back(std::move(picture));
    }
    HideHud(kHudAll);
}

void PictureSequenceState::ExitState()
{
    BaseState::ExitState();
    for (const auto& picture : m_pictures)
        picture->Release();
    m_pictures.clear();
}

const BackgroundImage* PictureSequenceState::GetPicture(int index) const
{
    return index >= 0 && index < static_cast<int>(m_pictures.size()) ? m_pictures[static_cast<size_t>(index)].get()
                                                                     : nullptr;
}

void PictureSequenceState::UpdateState(float seconds)
{
    BaseState::UpdateState(seconds);
    if (m_closed)
        return;

    // At 30 updates a second this is about 1 unit, so the 16 units from kFull to kBlack take about
    // 16 updates.
    const float fade = kFadeSpeed * seconds;
    switch (m_fadePhase)
    {
    case kHolding:
    {
        m_holdTimer -= seconds;
        const float guard = m_pictureIndex == 0 ? kFirstPictureGuard : 0.0f;
        // The difference is the time held so far. With a 5 second hold and 3.5 left it is 1.5, not
        // above the first picture's guard of 2, so a touch does nothing yet.
        const bool skip = m_holdSeconds - m_holdTimer > guard &&
                          (Input::GetValue(NDSInputMapperPW::kTouching) != 0.0f ||
                           Input::WasPressed(NDSInputMapperPW::kConfirm));
        if (m_holdTimer <= 0.0f || skip)
            m_fadePhase = kFadingOut;
        break;
    }
    case kFadingOut:
        m_brightness -= fade;
        if (m_brightness <= kBlack)
        {
            m_fadePhase = kFadingIn;
            ++m_pictureIndex;
            m_holdTimer = m_holdSeconds;
            // With three paths the index is 3 after the last picture, and 3 > 2 closes. It then
            // lies past the end, which RenderState checks before drawing.
            if (m_pictureIndex > static_cast<int>(m_paths.size()) - 1)
            {
                // Once: the window closes at the end of the frame.
                m_closed = true;
                g_closeHook();
            }
        }
        break;
    case kFadingIn:
    default:
        m_brightness += fade;
        if (m_brightness >= kFull)
            m_fadePhase = kHolding;
        break;
    }

    // A long step can overshoot: -15 less 3 is -18, sent as -16.
    m_brightness = std::clamp(m_brightness, kBlack, kFull);
    GraphicsManager::Instance()->SetBrightness(m_brightness, kMainScreen);
}

void PictureSequenceState::RenderState()
{
    BaseState::RenderState();
    if (m_pictureIndex < static_cast<int>(m_pictures.size()))
        m_pictures[static_cast<size_t>(m_pictureIndex)]->Render();
    RenderOverlay();
}
