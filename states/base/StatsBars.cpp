/*
 * Draws the pet's statistics as a stack of bars cut from one picture. GetCurrentValue turns a pet
 * value into a bar length, Update moves each displayed length towards it through SetValue, and
 * Render scales the fill to match. HitTest picks the highlighted bar, which Render then draws with
 * its name and percentage in place of the fill. The static functions need no bars, only the pet's
 * values or the key table, and the HUD's statistics panel uses some of them.
 */
#include "states/base/StatsBars.h"

#include "framework/NDSUtil.h"
#include "framework/gui/GraphicsManager.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"
#include "framework/text/NDSTextManager.h"
#include "graphics/TextDisplay.h"
#include "graphics/TextureManager.h"
#include "pet/PetBehaviour.h"

#include <cstdio>

namespace
{
const char* const kBarKeys[StatsBars::kBarCount] = {"Energy", "Confidence", "Bond",   "Hunger",
                                                    "Hygiene", "Health",    "Ability"};

constexpr int kBarFull = 65536;
constexpr int kBackgroundWidth = 176;
constexpr int kBarFillWidth = 128;
// Seven strips of 21 rows take 147, so the backgrounds from 0, the fills from 160 and the
// highlights from 320 stay apart. Bar 2 uses rows 42, 202 and 362.
constexpr int kFillRow = 160;
constexpr int kHighlightRow = 320;
constexpr int kSpriteDepth = 1;
constexpr const char* kBarFont = "sharp12";
constexpr float kTextScale = 0.5f;
constexpr int kNameX = 8;
constexpr int kValueX = 150;
constexpr int kNameWidth = 128;
constexpr int kValueWidth = 32;
constexpr int kBarTextHeight = 32;
constexpr float kFollow = 0.125f;

// A text of a bar: laid out over the whole screen from its origin.
std::unique_ptr<NDSTextBox> MakeText(int width, int x, int y, const std::string& text)
{
    auto box = std::make_unique<NDSTextBox>(width, kBarTextHeight);
    box->clip = NDSIntRect(0, 0, GraphicsManager::kScreenWidth, GraphicsManager::kScreenHeight);
    box->SetScale(kTextScale, kTextScale);
    box->SetPosition(x, y, 0);
    box->SetText(text.c_str());
    return box;
}

std::unique_ptr<TextureSprite> MakeStrip(Texture* texture, int sourceY, int width, int x, int y)
{
    auto sprite = std::make_unique<TextureSprite>(texture, NDSIntRect(0, sourceY, width, StatsBars::kBarHeight));
    sprite->x = x;
    sprite->y = y;
    sprite->depth = kSpriteDepth;
    return sprite;
}

int Scaled(int value, int full)
{
    // Multiplies before dividing, as value / full alone would be 0 for anything short of full.
    // 32768 of 65536 gives 54 + 20 = 74.
    return value * StatsBars::kSpan / full + StatsBars::kEmpty;
}
}

StatsBars::StatsBars(int x, int y, bool fromCurrent)
{
    // Has to precede Build, which writes the first texts from these values.
    for (int i = 0; i < kBarCount; ++i)
        m_bars[i].displayed = fromCurrent ? static_cast<float>(GetCurrentValue(i)) : 0.0f;
    Build(x, y);
}

// Defaulted here because the header only declares NDSTextBox and TextureSprite, and unique_ptr
// needs the complete types to delete them.
StatsBars::~StatsBars() = default;

int StatsBars::GetAbilitySum()
{
    int sum = 0;
    for (const PetProperty& ability : PetBehaviour::Instance()->abilities)
        sum += ability.GetValue();
    return sum;
}

int StatsBars::GetCurrentValue(int bar)
{
    const PetBehaviour* pet = PetBehaviour::Instance();
    switch (bar)
    {
    case 0:
        return Scaled(pet->energy.GetValue(), kBarFull);
    case 1:
        return Scaled(pet->confidence.GetValue(), kBarFull);
    case 2:
        return Scaled(pet->bond.GetValue(), kBarFull);
    case 3:
        return Scaled(pet->repletion.GetValue(), kBarFull);
    case 4:
        // Two values share this bar, so full is 131072: one at 65536 with the other at 0 gives 74,
        // the middle of the bar.
        return Scaled(pet->hygiene.GetValue() + pet->hygieneHouse.GetValue(), 2 * kBarFull);
    case 5:
        return Scaled(pet->health.GetValue(), kBarFull);
    case 6:
        // The sum is not averaged first; even nine full abilities times kSpan, about 64 million,
        // fit an int.
        return Scaled(GetAbilitySum(), kAbilityCount * kBarFull);
    default:
        return kEmpty;
    }
}

void StatsBars::Build(int x, int y)
{
    Texture* texture = TextureManager::Instance()->GetTexture(kPicture, nullptr, false);
    for (int i = 0; i < kBarCount; ++i)
    {
        Bar& bar = m_bars[i];
        const int top = y + kBarHeight * i;
        bar.background = MakeStrip(texture, kBarHeight * i, kBackgroundWidth, x, top);
        bar.fill = MakeStrip(texture, kFillRow + kBarHeight * i, kBarFillWidth, x, top);
        bar.highlight = MakeStrip(texture, kHighlightRow + kBarHeight * i, kBackgroundWidth, x, top);
        bar.name = MakeText(kNameWidth, x + kNameX, top - 1, GetBarName(i));
        bar.value = MakeText(kValueWidth, x + kValueX, top - 1, "");
        // The target equals the displayed value here, so nothing moves and only the text is
        // written.
        SetValue(i, static_cast<int>(bar.displayed));
    }
}

void StatsBars::SetValue(int bar, int target)
{
    if (!IsBar(bar))
        return;
    float& value = m_bars[bar].displayed;
    // Goes an eighth of the remaining way per call: from 20 towards 128 the first step adds 13.5
    // and gives 33.5.
    if (value != static_cast<float>(target))
        value += (static_cast<float>(target) - value) * kFollow;
    char text[16];
    // Takes the offset of Scaled off again, so 74 shows as 50. The text follows the displayed
    // value, not the target, and the fraction is cut.
    std::snprintf(text, sizeof(text), "%2d", static_cast<int>((value - kEmpty) * 100.0f / kSpan));
    m_bars[bar].value->SetText(text);
}

void StatsBars::Update()
{
    for (int i = 0; i < kBarCount; ++i)
        SetValue(i, GetCurrentValue(i));
}

void StatsBars::Render()
{
    for (int i = 0; i < kBarCount; ++i)
    {
        Bar& bar = m_bars[i];
        bar.background->Render();
        // The highlighted bar shows its name and value instead of the fill, hence the continue
        // below.
        if (i == m_highlighted)
        {
            bar.highlight->Render();
            // The bars' own font where the display has it.
            if (TextDisplay::Instance()->FindFont(kBarFont) != nullptr)
                bar.name->SetFont(kBarFont);
            bar.name->Render();
            bar.value->Render();
            continue;
        }
        // The fill is squeezed to the displayed length: 74 leaves 54 empty and gives a scale of 74
        // / 128. The clamp keeps the scale within 0..1. At kEmpty a stub of 20 pixels still shows.
        const int empty = Clamp(static_cast<int>(kBarFillWidth - bar.displayed), 0, kBarFillWidth);
        bar.fill->scaleX = static_cast<float>(kBarFillWidth - empty) / kBarFillWidth;
        bar.fill->scaleY = 1.0f;
        bar.fill->Render();
    }
}

int StatsBars::HitTest(int x, int y)
{
    // The choice is kept for later calls of Render, and a miss clears it.
    m_highlighted = -1;
    for (int i = 0; i < kBarCount; ++i)
    {
        if (m_bars[i].background->HitTest(x, y))
        {
            m_highlighted = i;
            break;
        }
    }
    return m_highlighted;
}

std::string StatsBars::GetBarName(int bar) const
{
    return IsBar(bar) ? NDSTextManager::Instance()->GetText(kBarKeys[bar]) : std::string();
}

const char* StatsBars::GetBarKey(int bar)
{
    // Callers that pass the key on as text have to stay within 0..6 or check for null.
    return IsBar(bar) ? kBarKeys[bar] : nullptr;
}

float StatsBars::GetBarValue(int bar) const
{
    return IsBar(bar) ? m_bars[bar].displayed : 0.0f;
}

const NDSTextBox* StatsBars::GetValueText(int bar) const
{
    return IsBar(bar) ? m_bars[bar].value.get() : nullptr;
}
