/*
 * Draws and moves a text panel that slides by one shared vertical offset, and turns its two
 * buttons into messages for its listeners. ShowText and MoveTo pick a target height and Hide picks
 * the hidden one; Update then steps the offset until it gets there, refreshes the clock and counts
 * down to hiding. The current height reads kSliding on the way, and the OK parts show only at
 * rest. A listener may delete the box during Update, so a shared flag is checked after each button
 * is served.
 */
#include "states/base/InfoBox.h"

#include "app/input/Input.h"
#include "core/Debug.h"
#include "core/XmlNode.h"
#include "framework/NDSImage.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/NDSSoundEngine.h"
#include "framework/gui/Button.h"
#include "framework/gui/GraphicsManager.h"
#include "framework/gui/HudLayout.h"
#include "framework/gui/HudParts.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"
#include "framework/gui/Strapline.h"
#include "framework/text/NDSTextManager.h"
#include "graphics/TextDisplay.h"
#include "pet/GameData.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr const char* kHeadTopPicture = "<PP>\\HUD\\infoBox_head_top.tga";
constexpr const char* kHeadBottomPicture = "<PP>\\HUD\\infoBox_head_bottom.tga";
constexpr const char* kLinePicture = "<PP>\\HUD\\infoBox_line.tga";
constexpr const char* kBackPicture = "<PP>\\HUD\\exitButton.tga";
constexpr const char* kOkPicture = "<PP>\\HUD\\okButton_textbox.tga";
constexpr const char* kStraplinePicture = "<PP>\\HUD\\okstrapline_textbox.tga";

constexpr int kPanelWidth = 1024;
constexpr int kHeadTopHeight = 64;
constexpr int kStripHeight = 32;

const NDSIntRect kBackHitRect(0, 0, 60, 62);
const NDSIntRect kInfoOkHitRect(0, 0, 37, 38);
constexpr int kBackAnchor = 32;
constexpr int kOkAnchorX = 64;
// The header's middle, through which the screen stays reachable.
const NDSIntRect kHeaderGap(318, 0, 629, 48);

constexpr const char* kTitleColour = "<color 51 230 228>";
constexpr const char* kColourEnd = "</color>";

constexpr int kMinutesPerHour = 60;
constexpr int kDaysPerWeek = 7;

// "left" (and anything unknown), "center" and "right" measure x from that
// part of the screen.
int AlignOffset(const std::string& align)
{
    if (align == "center")
        return GraphicsManager::kScreenWidth / 2;
    if (align == "right")
        return GraphicsManager::kScreenWidth;
    return 0;
}

// A missing node gives the fallback, and text without a number reads as 0. strtof stops at the
// first character that is no part of a number, so "1.0f" gives 1.
float ReadValue(const XmlNode* node, const char* fallback)
{
    // Read as a float directly: a value beyond float's range is then
    // infinite, where narrowing a double would be undefined.
    return std::strtof(node != nullptr ? node->GetAttribute("value", fallback).c_str() : fallback, nullptr);
}

std::unique_ptr<Button> MakeButton(const char* path, int frames, const NDSIntRect& hitRect)
{
    // Through an image handle: pictures shared with other panels are
    // counted, so deleting the box leaves theirs in place.
    auto button = std::make_unique<Button>(NDSImage::Create(path), frames);
    button->GetSprite()->owns = true;
    button->SetHitRect(hitRect);
    button->SetSounds(InfoBox::kConfirmSound, -1);
    return button;
}
}

InfoBox::InfoBox(int baseDepth) : m_baseDepth(baseDepth)
{
    // The layout comes first: the fade-out time and the placements BuildParts uses are read from
    // it.
    ReadLayout();
    fadeOutTimer = m_autoFadeOutTime;
    BuildParts();
}

InfoBox::~InfoBox()
{
    *m_alive = false;
}

// A missing section keeps the values held before: the defaults on the first read, the last ones on
// a reload.
void InfoBox::ReadLayout()
{
    const HudLayout layout(kLayoutPath);
    if (const XmlNode* constants = layout.Find("Constants"))
    {
        m_fadeSpeed = ReadValue(layout.FindIn(constants, "FadeSpeed"), "20.0");
        m_autoFadeOutTime = ReadValue(layout.FindIn(constants, "AutoFadeOutTime"), "1.0f");
        // A slide that never moves would never end; an endless speed times
        // a still frame is no offset at all.
        if (!(m_fadeSpeed > 0.0f) || std::isinf(m_fadeSpeed))
        {
            DebugError("%s: FadeSpeed %g is no speed; %g is used\n", kLayoutPath, m_fadeSpeed, kDefaultFadeSpeed);
            m_fadeSpeed = kDefaultFadeSpeed;
        }
    }
    if (const XmlNode* heights = layout.Find("Positions"))
    {
        const int count = heights->GetChildCount() < kHeightCount ? heights->GetChildCount() : kHeightCount;
        for (int i = 0; i < count; ++i)
        {
            // The box stands at a height in whole screen units, moved along
            // with the placements: it must be a number that stays in int.
            const float height = ReadValue(heights->GetChild(i), "0.0");
            if (std::fabs(height) <= static_cast<float>(HudLayout::kMaxValue))
                m_heights[i] = height;
            else
                DebugError("%s: height %d is %g, beyond any screen; it stays %g\n", kLayoutPath, i, height,
                           m_heights[i]);
        }
        if (count < kHeightCount)
            DebugError("%s: \"Positions\" gives %d of %d heights\n", kLayoutPath, count, kHeightCount);
    }
    if (const XmlNode* offsets = layout.Find("Offsets"))
    {
        const int read = layout.ReadPlacements(offsets, m_placements, kPlacementCount);
        // Only entries just read are shifted, or a reload would move the others a second time. The
        // file counts y from the bottom: -64 becomes the screen height less 64.
        for (int i = 0; i < read; ++i)
        {
            m_placements[i].x += AlignOffset(offsets->GetChild(i)->GetAttribute("align", "left"));
            m_placements[i].y += GraphicsManager::kScreenHeight;
        }
    }
}

void InfoBox::BuildParts()
{
    m_headTop = MakeTextureSprite(kHeadTopPicture, NDSIntRect(0, 0, kPanelWidth, kHeadTopHeight), false);
    m_headBottom = MakeTextureSprite(kHeadBottomPicture, NDSIntRect(0, 0, kPanelWidth, kStripHeight), false);
    m_line = MakeTextureSprite(kLinePicture, NDSIntRect(0, 0, kPanelWidth, kStripHeight), false);

    m_back = MakeButton(kBackPicture, 2, kBackHitRect);
    m_back->GetSprite()->SetAnchor(kBackAnchor, kBackAnchor, -1);
    m_back->RegisterListener(this);
    m_okButton = MakeButton(kOkPicture, 3, kInfoOkHitRect);
    m_okButton->GetSprite()->SetAnchor(kOkAnchorX, 0, -1);
    m_okButton->RegisterListener(this);
    // Update heeds the confirm key only while this button is enabled, so okShown alone does not
    // bring the key to life.
    m_okButton->Disable();

    m_continue = MakeTextBox(256, 64, kTextAlignRight, kTextAlignBottom, 0.914f);
    m_continue->SetText(NDSTextManager::Instance()->FormatText("Continue").c_str());
    m_title = MakeTextBox(1024, 64, kTextAlignLeft, kTextAlignBottom, 0.743f);
    m_title->clip.w = 944;
    m_title->clip.h = 256;
    m_body = MakeTextBox(1024, 256, kTextAlignLeft, NDSTextBox::kDefaultVerticalAlignment, 0.743f);
    m_body->clip.w = 984;
    m_clock = MakeTextBox(128, 64, kTextAlignCentre, kTextAlignBottom, 1.0f);
    m_dayName = MakeTextBox(64, 64, kTextAlignCentre, kTextAlignBottom, 0.78f);
    m_weekLabel = MakeTextBox(64, 64, kTextAlignLeft, kTextAlignBottom, 0.52f);
    m_weekNumber = MakeTextBox(64, 64, kTextAlignRight, kTextAlignBottom, 1.0f);
    PlaceParts();
}

// The OK button, strapline and "Continue" stand at fixed places and ignore the offset; ShowsOk
// keeps them out of sight during a slide. The strapline takes its place when built, so a reload
// makes a new one.
void InfoBox::PlaceParts()
{
    PlaceButton(m_okButton.get(), m_placements[kOk], m_baseDepth);
    const NDSPoint3& strap = m_placements[kOkStrapline];
    m_strapline = std::make_unique<Strapline>(kStraplinePicture, strap.x, strap.y, strap.z + m_baseDepth);
    PlaceTextBox(m_continue.get(), m_placements[kContinue], m_baseDepth);
    PlaceSlidingParts();
}

// One whole-number offset serves all the parts placed here, so they cannot drift apart by
// rounding: -37.8 becomes -37 for each. The strips below the head follow it in ForEachPanelPiece
// instead.
void InfoBox::PlaceSlidingParts()
{
    const int offset = static_cast<int>(m_offset);
    auto lowered = [offset](const NDSPoint3& at) { return NDSPoint3{at.x, at.y + offset, at.z}; };
    PlaceSprite(m_headTop.get(), lowered(m_placements[kHead]), m_baseDepth);
    PlaceButton(m_back.get(), lowered(m_placements[kBack]), m_baseDepth);
    PlaceTextBox(m_title.get(), lowered(m_placements[kTitle]), m_baseDepth);
    PlaceTextBox(m_body.get(), lowered(m_placements[kBody]), m_baseDepth);
    PlaceTextBox(m_clock.get(), lowered(m_placements[kClock]), m_baseDepth);
    // The three texts of the date share the day name's depth.
    const int dateDepth = m_placements[kDayName].z;
    NDSTextBox* date[] = {m_dayName.get(), m_weekLabel.get(), m_weekNumber.get()};
    // Relies on kDayName, kWeekLabel and kWeekNumber being consecutive and in the order of the
    // array.
    for (int i = 0; i < 3; ++i)
    {
        NDSPoint3 at = lowered(m_placements[kDayName + i]);
        at.z = dateDepth;
        PlaceTextBox(date[i], at, m_baseDepth);
    }
}

void InfoBox::ReloadLayout()
{
    ReadLayout();
    PlaceParts();
}

float InfoBox::GetSlideHeight(int height) const
{
    return height >= 0 && height < kHeightCount ? m_heights[height] : 0.0f;
}

const NDSPoint3& InfoBox::GetPlacement(int index) const
{
    static const NDSPoint3 kNone;
    return index >= 0 && index < kPlacementCount ? m_placements[index] : kNone;
}

// Keeps the result usable as an index into m_heights: 7 becomes 5 and -2 becomes 0, both logged
// with the caller's name.
int InfoBox::BoundedHeight(int height, const char* caller) const
{
    if (height >= 0 && height < kHeightCount)
        return height;
    DebugError("InfoBox::%s: height %d outside 0..%d\n", caller, height, kHighest);
    return height < 0 ? kHidden : kHighest;
}

void InfoBox::WarnWhenSliding() const
{
    if (m_current == kSliding)
        DebugPrintf("\nWARNING: ShowText is called during fading!");
}

void InfoBox::SetAutoFadeOutTime(float seconds)
{
    // Written as a negated comparison so that not-a-number is refused too; 0 passes.
    if (!(seconds >= 0.0f))
    {
        DebugError("InfoBox: %g seconds is no fade-out time; %g is kept\n", seconds, m_autoFadeOutTime);
        return;
    }
    m_autoFadeOutTime = seconds;
}

// Leaves okShown alone, so a caller that wants confirmation sets it itself, and again after a
// Hide, which clears it. During a slide a warning is logged, but the new text and height still
// take effect.
void InfoBox::ShowText(std::string title, std::string body, int height)
{
    WarnWhenSliding();
    // The closing tag alone marks a title as coloured: a plain "Hello" gets both tags around it, a
    // title holding the closing tag anywhere stays as it is.
    if (title.find(kColourEnd) == std::string::npos)
        title = kTitleColour + title + kColourEnd;
    m_titleText = std::move(title);
    m_bodyText = std::move(body);
    m_title->SetText(m_titleText.c_str());
    m_body->SetText(m_bodyText.c_str());
    MoveTo(height);
}

void InfoBox::MoveTo(int height)
{
    // Screen y grows downwards, so a negative speed lifts the box.
    m_slideSpeed = -m_fadeSpeed;
    // The timer restarts even when the box already stands at the height and no slide begins.
    fadeOutTimer = m_autoFadeOutTime;
    m_target = BoundedHeight(height, "MoveTo");
    if (m_current != m_target)
        m_current = kSliding;
}

// Also turns round a slide already under way: the offset goes on from where it is, and only target
// and speed change.
void InfoBox::Hide()
{
    WarnWhenSliding();
    m_target = kHidden;
    if (m_current != kHidden)
        m_current = kSliding;
    m_slideSpeed = m_fadeSpeed;
    okShown = false;
}

void InfoBox::SlideStep(float dt)
{
    if (m_target == m_current)
        return;
    m_offset += dt * m_slideSpeed;
    const float goal = m_heights[m_target];
    // A box going up has arrived once the offset is at or below the goal, one going down once it
    // is at or above. A step that overshoots is set back: with speed -20 and dt 0.1, -59 becomes
    // -61 and ends at a goal of -60.
    const bool arrived = m_target > kHidden ? m_offset <= goal : m_offset >= goal;
    if (arrived)
    {
        m_current = m_target;
        m_offset = goal;
    }
    PlaceSlidingParts();
}

// The day counts from 0: day 9 gives "DayShort3" (9 % 7 + 1) and week 2 (9 / 7 + 1). The time is
// in minutes, so 615 reads 10:15.
void InfoBox::UpdateClock()
{
    const GameData* data = GameData::Instance();
    const NDSTextManager* texts = NDSTextManager::Instance();
    const int day = data->GetDay();
    char key[32];
    std::snprintf(key, sizeof(key), "DayShort%i", day % kDaysPerWeek + 1);
    m_dayName->SetText(texts->FormatText(key).c_str());
    m_weekLabel->SetText(texts->FormatText("Week").c_str());
    const int minutes = data->GetTime();
    char clock[32];
    std::snprintf(clock, sizeof(clock), "%02i:%02i", minutes / kMinutesPerHour, minutes % kMinutesPerHour);
    m_clock->SetText(clock);
    m_weekNumber->SetText(std::to_string(day / kDaysPerWeek + 1).c_str());
}

// Sliding, clock and timer run for an invisible box too; only the buttons and the confirm key need
// it visible.
void InfoBox::Update(float dt)
{
    if (visible)
    {
        // A listener of the buttons' messages may delete the box.
        const std::shared_ptr<bool> alive = m_alive;
        if (m_back->IsEnabled())
            m_back->Update(dt);
        // Reads through the local copy, since m_alive itself is gone if a listener deleted the
        // box.
        if (!*alive)
            return;
        if (ShowsOk())
        {
            m_okButton->Update(dt);
            if (!*alive)
                return;
            if (m_okButton->IsEnabled() && Input::WasPressed(NDSInputMapperPW::kConfirm))
            {
                Send("OkClicked");
                if (*alive)
                    NDSSoundEngine::Instance()->PlaySound(kConfirmSound);
                return;
            }
        }
    }
    SlideStep(dt);
    UpdateClock();
    // The timer runs while the box slides in; once it has run out the box
    // goes down, and is told so once, not on every step of the way.
    if (autoFadeOut && m_current != kHidden && !okShown && m_target != kHidden)
    {
        // With 1.0 left and steps of 0.25 the timer reaches 0 on the fourth step, and Hide comes
        // on the fifth.
        if (fadeOutTimer > 0.0f)
            fadeOutTimer -= dt;
        else
            Hide();
    }
}

// Stacks the strips from the head top's present place, so they follow the slide. One line sprite
// serves all six lines: it is moved for each visit, so visit must draw or test it at once and not
// keep it. With frame heights of 64 and 32 the strips start 64, 96, 128 and so on to 256 below the
// head's top. A visit returning true ends the walk.
template <typename Visit>
bool InfoBox::ForEachPanelPiece(Visit visit)
{
    TextureSprite* top = m_headTop.get();
    int y = top->y + top->frameHeight;
    PlaceSprite(m_headBottom.get(), NDSPoint3{top->x, y, top->depth});
    if (visit(*m_headBottom))
        return true;
    y += m_headBottom->frameHeight;
    for (int i = 0; i < kLineCount; ++i, y += m_line->frameHeight)
    {
        PlaceSprite(m_line.get(), NDSPoint3{top->x, y, top->depth});
        if (visit(*m_line))
            return true;
    }
    return false;
}

void InfoBox::Render()
{
    if (!visible)
        return;
    m_headTop->Render();
    ForEachPanelPiece([](Sprite& piece) {
        piece.Render();
        return false;
    });
    m_back->Render();
    if (ShowsOk())
    {
        m_strapline->Render();
        m_okButton->Render();
        m_continue->Render();
    }
    m_title->Render();
    m_body->Render();
    if (clockShown)
    {
        m_clock->Render();
        m_dayName->Render();
        m_weekLabel->Render();
        m_weekNumber->Render();
    }
}

// Not const, as the walk over the strips moves their sprites.
bool InfoBox::HitTest(int x, int y)
{
    // Asked first, since the head's own test could otherwise claim the gap.
    if (m_headTop->Contains(x, y, kHeaderGap.x, kHeaderGap.y, kHeaderGap.w, kHeaderGap.h))
        return false;
    if (m_headTop->HitTest(x, y))
        return true;
    if (ForEachPanelPiece([x, y](Sprite& piece) { return piece.HitTest(x, y); }))
        return true;
    return m_back->HitTest(x, y) || m_okButton->HitTest(x, y);
}

// The sender is a base pointer, so the buttons are turned into base pointers before comparing.
// After Send nothing of the box is touched, as a listener may have deleted it.
bool InfoBox::OnMessage(NDSMessageServer* sender, int messageId, int)
{
    NDSMessageServer* back = m_back.get();
    NDSMessageServer* ok = m_okButton.get();
    if (sender == back && messageId == back->GetMessageId("Clicked"))
        Send("BackClicked");
    else if (sender == ok && messageId == ok->GetMessageId("Clicked"))
        Send("OkClicked");
    return false;
}
