/*
 * Draws the treat bar and the money counter and turns a tap on the bar into a treat for the pet.
 * The constructor reads the layout, builds the sprites and text boxes, places them and only then
 * fills in the counts from GameData. Update refreshes the money in each frame it is visible, while
 * the treat display changes only through SetTreats, so code that changes the treats elsewhere has
 * to call it.
 */
#include "states/base/ButtonHud.h"

#include "app/input/Input.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/NDSSoundEngine.h"
#include "framework/gui/GraphicsManager.h"
#include "framework/gui/HudLayout.h"
#include "framework/gui/HudParts.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"
#include "graphics/TextDisplay.h"
#include "pet/GameData.h"
#include "pet/PetBehaviour.h"

#include <string>

namespace
{
constexpr const char* kTreatBarPicture = "<PP>\\HUD\\treat_bar.tga";
constexpr const char* kBonePicture = "<PP>\\HUD\\treat_bone.tga";
constexpr const char* kFishPicture = "<PP>\\HUD\\treat_fish.tga";
constexpr const char* kHighlightPicture = "<PP>\\HUD\\treat_bar_active.tga";
constexpr const char* kMoneyPicture = "<PP>\\HUD\\money_counter.tga";

// The icon picture is 256 x 128, two square frames side by side: frame 0 while there are treats,
// frame 1 when there are none.
constexpr int kIconSize = 128;
constexpr int kIconWithTreats = 0;
constexpr int kIconWithout = 1;
// The part of the bar that takes a tap.
constexpr int kTreatAreaWidth = 155;
constexpr int kTreatAreaHeight = 81;

constexpr float kTreatTextScale = 1.3f;
constexpr float kMoneyTextScale = 1.1f;
}

ButtonHud::ButtonHud(bool isDog)
{
    ReadLayout();
    m_treatBar = MakeTextureSprite(kTreatBarPicture, NDSIntRect(0, 0, 256, 128), false);
    m_treatIcon = MakeOwnedImageSprite(isDog ? kBonePicture : kFishPicture, NDSIntRect(0, 0, 2 * kIconSize, kIconSize),
                                       2, kIconSize, kIconSize);
    m_treatHighlight = MakeTextureSprite(kHighlightPicture, NDSIntRect(0, 0, 64, 64), false);
    m_moneyCounter = MakeTextureSprite(kMoneyPicture, NDSIntRect(0, 0, 256, 64), false);
    m_treatText = MakeTextBox(64, 64, kTextAlignCentre, kTextAlignBottom, kTreatTextScale);
    m_treatText->SetText("3");
    m_moneyText = MakeTextBox(96, 64, kTextAlignCentre, kTextAlignBottom, kMoneyTextScale);
    m_moneyText->SetText("10");
    PlaceParts();

    const GameData* data = GameData::Instance();
    SetTreats(data->GetTreats());
    SetMoney(data->GetMoney());
}

ButtonHud::~ButtonHud() = default;

void ButtonHud::ReadLayout()
{
    // Only the entries that were read are shifted, so on a reload the others keep their earlier
    // values and do not move right again. An x of -200 in the file becomes kScreenWidth - 200.
    const int read = HudLayout(kLayoutPath).ReadPlacements("Positions", m_positions, kPositionCount);
    // The file counts x from the right edge of the screen.
    for (int i = 0; i < read; ++i)
        m_positions[i].x += GraphicsManager::kScreenWidth;
}

void ButtonHud::PlaceParts()
{
    PlaceSprite(m_treatBar.get(), m_positions[kTreatBar]);
    PlaceSprite(m_treatIcon.get(), m_positions[kTreatIcon]);
    PlaceSprite(m_treatHighlight.get(), m_positions[kTreatHighlight]);
    PlaceTextBox(m_treatText.get(), m_positions[kTreatCount]);
    PlaceSprite(m_moneyCounter.get(), m_positions[kMoneyCounter]);
    PlaceTextBox(m_moneyText.get(), m_positions[kMoneyText]);
}

void ButtonHud::ReloadLayout()
{
    ReadLayout();
    PlaceParts();
}

const NDSPoint3& ButtonHud::GetPosition(int index) const
{
    // An index out of range gets this static default point, so the returned reference never
    // dangles.
    static const NDSPoint3 kNone;
    return index >= 0 && index < kPositionCount ? m_positions[index] : kNone;
}

void ButtonHud::SetTreats(int count)
{
    m_hasTreats = count != 0;
    m_treatText->SetText(m_hasTreats ? std::to_string(count).c_str() : "");
    m_treatIcon->SetFrame(m_hasTreats ? kIconWithTreats : kIconWithout);
}

void ButtonHud::SetMoney(int money)
{
    m_moneyText->SetText(std::to_string(money).c_str());
}

void ButtonHud::Update(float)
{
    if (!visible)
        return;
    GameData* data = GameData::Instance();
    SetMoney(data->GetMoney());
    if (Input::GetValue(NDSInputMapperPW::kTouchBegan) == 0.0f)
        return;
    const int x = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusX));
    const int y = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusY));
    // TreatHitTest relies on the count last shown, so the live count is checked as well before a
    // treat is given.
    if (!TreatHitTest(x, y) || data->GetTreats() <= 0)
        return;
    PetBehaviour::Instance()->GiveTreat();
    // The count is read again because the bar must show what is left after GiveTreat; at 0 this
    // also switches to the empty icon and ends further taps.
    SetTreats(data->GetTreats());
    NDSSoundEngine::Instance()->PlaySound(data->IsDog() ? kDogTreatSound : kCatTreatSound);
}

void ButtonHud::Render()
{
    if (!visible)
        return;
    if (treatBarShown)
    {
        m_treatBar->Render();
        m_treatIcon->Render();
        if (m_hasTreats)
            m_treatHighlight->Render();
        m_treatText->Render();
    }
    m_moneyCounter->Render();
    m_moneyText->Render();
}

bool ButtonHud::TreatHitTest(int x, int y) const
{
    if (!treatBarShown || !m_hasTreats)
        return false;
    // Only an area of 155 x 81 pixels of the 256 x 128 bar answers, plus the icon wherever the
    // layout has put it.
    return m_treatBar->Contains(x, y, 0, 0, kTreatAreaWidth, kTreatAreaHeight) || m_treatIcon->HitTest(x, y);
}

bool ButtonHud::HitTest(int x, int y) const
{
    return (visible && m_hasTreats && TreatHitTest(x, y)) || m_moneyCounter->HitTest(x, y);
}
