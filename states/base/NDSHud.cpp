/*
 * Runs one training command from charge to verdict. BeginCommand arms it, Update turns stylus time
 * into a gauge level, and a release hands that level to EvaluateCommand, which tells the pet's
 * rules, the owner's emotion panel and the message listeners. A pass clears m_command, which
 * freezes the gauge while it fades out; a refusal keeps it, so the player can charge again. Fading
 * runs apart from this in every Update, and the caption follows m_textCommand, which outlives the
 * command.
 */
#include "states/base/NDSHud.h"

#include "framework/NDSImage.h"
#include "framework/NDSSoundEngine.h"
#include "framework/NDSUtil.h"
#include "framework/gui/Gauge.h"
#include "framework/gui/HudLayout.h"
#include "framework/gui/HudParts.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"
#include "framework/text/NDSTextManager.h"
#include "graphics/TextDisplay.h"
#include "pet/PetBehaviour.h"
#include "states/base/BaseState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr const char* kBarPicture = "<PP>\\HUD\\authority_bar.tga";
constexpr const char* kBackgroundPicture = "<PP>\\HUD\\authority_bar_bg.tga";

constexpr int kGaugeWidth = 256;
constexpr int kGaugeHeight = 32;
constexpr int kHudIconSize = 64;
constexpr int kIconFrames = 3;
constexpr int kTextWidth = 256;
constexpr int kTextHeight = 64;
constexpr const char* kFont = "sharp12";

// The gauge rises with the square of the charge time: full after about 1.06 s.
constexpr float kChargeRate = 30.0f;
constexpr float kFadeOutRate = 60.0f;
constexpr float kFadeInRate = 120.0f;

// Emotion frames of the pet's portrait for the outcomes.
constexpr int kEmotionObeyed = 1;
constexpr int kEmotionPerfect = 3;
constexpr int kEmotionRefused = 4;

// Indexed by the Command values 0 to 5, so the order must match that enum.
const char* const kCommandKeys[] = {"Command_Go",     "Command_Jump",   "Command_Come",
                                    "Command_Fetch",  "Command_Tunnel", "Command_Pole"};
}

NDSHud::NDSHud(BaseState* owner, int depthOffset) : m_owner(owner), m_depthOffset(depthOffset)
{
    LoadLayout();
    m_background = MakeOwnedImageSprite(kBackgroundPicture, NDSIntRect(0, 0, 512, 64));
    m_barImage.reset(NDSImage::Create(kBarPicture));
    m_gauge = std::make_unique<Gauge>(new ImageSprite(m_barImage.get(), NDSIntRect(0, 0, kGaugeWidth, 2 * kGaugeHeight),
                                                      2, kGaugeWidth, kGaugeHeight));
    // The icon faces lie in the same picture below the gauge's two 32-pixel rows, so their strip
    // starts at y 64.
    m_icon = std::make_unique<ImageSprite>(m_barImage.get(), NDSIntRect(0, kHudIconSize, kIconFrames * kHudIconSize, kHudIconSize),
                                           kIconFrames, kHudIconSize, kHudIconSize);
    m_text = MakeTextBox(kTextWidth, kTextHeight, kTextAlignCentre, NDSTextBox::kDefaultVerticalAlignment, 1.0f);
    if (TextDisplay::Instance()->FindFont(kFont) != nullptr)
        m_text->SetFont(kFont);
    PlaceParts();
    m_chargeSound = NDSSoundEngine::Instance()->GetSound(kChargeSound);
}

NDSHud::~NDSHud()
{
    // The voice is only borrowed from the sound engine, so destroying the gauge would not silence
    // it.
    StopChargeSound();
    // The gauge and the icon draw from the bar picture: they go before it.
    m_gauge.reset();
    m_icon.reset();
}

void NDSHud::LoadLayout()
{
    HudLayout(kLayoutPath).ReadPlacements("Positions", m_positions, kPositionCount);
}

void NDSHud::PlaceParts()
{
    PlaceSprite(m_background.get(), m_positions[kBackground], m_depthOffset);
    PlaceSprite(m_gauge->GetSprite(), m_positions[kGauge], m_depthOffset);
    PlaceSprite(m_icon.get(), m_positions[kIcon], m_depthOffset);
    // The text lies at the icon's depth.
    m_text->SetPosition(m_positions[kText].x, m_positions[kText].y, m_positions[kIcon].z + m_depthOffset);
}

void NDSHud::ReloadLayout()
{
    LoadLayout();
    PlaceParts();
}

const NDSPoint3& NDSHud::GetPosition(int index) const
{
    static const NDSPoint3 kNone;
    return index >= 0 && index < kPositionCount ? m_positions[index] : kNone;
}

std::string NDSHud::GetCommandText(int command)
{
    if (command == kNone)
        return std::string();
    if (command < kGo || command > kPole)
        return "Unknown";
    return NDSTextManager::Instance()->GetText(kCommandKeys[command]);
}

int NDSHud::LevelForChargeTime(float chargeTime)
{
    // With u = 30 t, half a second gives u = 15 and 14.06 + 30, cut to level 44; 0.8 s gives u =
    // 24 and 36 + 48 = 84, above the pass level of 80.
    const float u = kChargeRate * chargeTime;
    return Clamp(static_cast<int>(u * u / 16.0f + 2.0f * u), 0, Gauge::kFull);
}

bool NDSHud::IsChargeSoundPlaying() const
{
    return m_chargeSound != nullptr && m_chargeSound->IsPlaying();
}

void NDSHud::StopChargeSound()
{
    if (IsChargeSoundPlaying())
        m_chargeSound->Stop();
}

void NDSHud::ShowPetEmotion(int emotion) const
{
    if (m_owner != nullptr)
        m_owner->ShowPetEmotion(emotion);
}

void NDSHud::BeginCommand(int command, int ability)
{
    m_fadeState = kFadingIn;
    SetIconFrame(kIconNeutral);
    m_ability = ability;
    // Kept apart from m_command, which a pass or Hide clears, so that the caption stays readable
    // during the fade-out.
    m_textCommand = command;
    m_command = command;
    m_gaugeLevel = 0.0f;
    m_chargeTime = 0.0f;
}

void NDSHud::Update(float seconds, bool charging, bool released, int distance)
{
    if (m_command != kNone)
    {
        if (charging)
        {
            // PlaySound is called only while the voice is silent, so a held stylus repeats a
            // finished sound instead of restarting it each frame.
            if (chargeSoundEnabled && m_chargeSound != nullptr && !m_chargeSound->IsPlaying())
                NDSSoundEngine::Instance()->PlaySound(kChargeSound);
            m_chargeTime = std::min(m_chargeTime + seconds, kMaxChargeTime);
        }
        else if (released)
        {
            StopChargeSound();
            // The level is the one from the previous Update, since this frame's is computed
            // further down. At 5 or less nothing is judged and the command stays armed.
            if (m_gaugeLevel > kMinimumLevel)
                EvaluateCommand(distance);
        }
        else
        {
            // Neither held nor just released: the charge drains at the rate it built up, down to
            // zero.
            m_chargeTime = std::max(m_chargeTime - seconds, 0.0f);
        }
        const int level = LevelForChargeTime(m_chargeTime);
        m_gaugeLevel = static_cast<float>(level);
        m_gauge->value = level;
    }
    Fade(seconds);
}

// The gauge sprite's alpha is the running value and the other parts copy it, so a Show during a
// fade-out carries on from the alpha reached.
void NDSHud::Fade(float seconds)
{
    Sprite* gaugeSprite = m_gauge->GetSprite();
    int alpha = gaugeSprite->alpha;
    if (m_fadeState == kFadingOut)
    {
        // At least one step per frame: at 0.004 s the rate gives 0.24, which rounds to 0 and would
        // stall the fade.
        alpha -= std::max(1, static_cast<int>(std::lround(kFadeOutRate * seconds)));
        if (alpha <= 0)
        {
            alpha = 0;
            m_fadeState = kHidden;
        }
    }
    else if (m_fadeState == kFadingIn)
    {
        alpha += std::max(1, static_cast<int>(std::lround(kFadeInRate * seconds)));
        if (alpha >= Sprite::kOpaque)
        {
            alpha = Sprite::kOpaque;
            m_fadeState = kShown;
        }
    }
    m_text->SetAlpha(alpha);
    gaugeSprite->alpha = alpha;
    m_background->alpha = alpha;
    m_icon->alpha = alpha;
}

bool NDSHud::EvaluateCommand(int)
{
    PetBehaviour* pet = PetBehaviour::Instance();
    const int level = static_cast<int>(m_gaugeLevel);
    if (level >= kPassLevel)
    {
        const bool perfect = level >= PetBehaviour::GetPerfectCommandLevel();
        NDSSoundEngine::Instance()->PlaySound(perfect ? kPerfectSound : kObeyedSound);
        ShowPetEmotion(perfect ? kEmotionPerfect : kEmotionObeyed);
        SetIconFrame(perfect ? kIconPerfect : kIconObeyed);
        m_fadeState = kFadingOut;
        StopChargeSound();
        pet->CommandPassed(level, m_ability);
        const int command = m_command;
        // The command is cleared before the message goes out, so a listener that calls
        // BeginCommand from its handler keeps the new one.
        m_command = kNone;
        Send("CommandPassed", command);
        return true;
    }
    pet->CommandFailed(level, m_ability);
    SetIconFrame(kIconNeutral);
    ShowPetEmotion(kEmotionRefused);
    Send("CommandFailed", m_command);
    NDSSoundEngine::Instance()->PlaySound(kRefusedSound);
    return false;
}

void NDSHud::Render()
{
    m_background->Render();
    m_gauge->Render();
    m_icon->Render();
    char colour[32];
    // The text is rebuilt on each call because its colour tag carries the current alpha of the
    // fade.
    std::snprintf(colour, sizeof(colour), "<color 255 255 255 %d>", m_text->GetAlpha());
    const std::string text = colour + GetCommandText(m_textCommand) + "</color>";
    m_text->SetText(text.c_str());
    m_text->Render();
}

void NDSHud::Hide()
{
    // Dropping the command here judges nothing and sends no message. Show only fades back in; a
    // new try needs BeginCommand.
    m_fadeState = kFadingOut;
    m_command = kNone;
    StopChargeSound();
}

void NDSHud::Show()
{
    m_fadeState = kFadingIn;
}

bool NDSHud::HitTest(int x, int y) const
{
    return m_gauge->HitTest(x, y);
}

void NDSHud::SetIconFrame(int frame)
{
    const int bounded = BoundedFrame(*m_icon, frame, "NDSHud::SetIconFrame");
    if (m_icon->currentFrame != bounded)
        m_icon->SetFrame(bounded);
}

void NDSHud::ClearText()
{
    m_text->SetText("");
}
