/*
 * Runs a fold-out panel that shows the pet's values as eased bars with percentages. The
 * constructor reads the placements, builds the parts, places them and steps each row once; after
 * that Update handles the toggle, moves the bars through ValueStep and finds the bar under the
 * stylus, and Render draws the result. Nearly everything depends on m_state: while closed, the
 * bars stand still and only the closed panel and the toggle are drawn. The row number ties a row's
 * property, name, strip of the fills picture and place together.
 */
#include "states/base/StatisticsHud.h"

#include "app/input/Input.h"
#include "framework/NDSImage.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/NDSUtil.h"
#include "framework/gui/Gauge.h"
#include "framework/gui/HudLayout.h"
#include "framework/gui/HudParts.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"
#include "framework/text/NDSTextManager.h"
#include "graphics/TextDisplay.h"
#include "pet/PetBehaviour.h"
#include "states/base/StatsBars.h"

#include <cmath>
#include <string>

namespace
{
constexpr const char* kClosedPicture = "<PP>\\HUD\\stats_bar_closed.tga";
constexpr const char* kOpenPicture = "<PP>\\HUD\\stats_bar_open.tga";
constexpr const char* kButtonBackgroundPicture = "<PP>\\HUD\\stats_button_bg.tga";
constexpr const char* kTogglePicture = "<PP>\\HUD\\stats_button.tga";
constexpr const char* kFillsPicture = "<PP>\\HUD\\stats_bar_fills.tga";

constexpr int kToggleSize = 32;
constexpr int kFillWidth = 128;
constexpr int kFillHeight = 16;
// Each row of the fills picture: the empty bar above the full one.
constexpr int kFillRowHeight = 2 * kFillHeight;

constexpr int kPanelHitWidth = 224;
constexpr int kOpenHitHeight = 206;
constexpr int kClosedHitHeight = 48;

constexpr float kLabelScale = 0.51f;
constexpr float kValueScale = 0.71f;
constexpr const char* kStatisticsFont = "sharp12";

constexpr int kFull = 65536;
constexpr int kMaxPercent = 100;

// The pet's properties by row; the last row is the abilities' average.
constexpr int kRowProperties[StatisticsHud::kRowCount - 1] = {
    kPropertyEnergy, kPropertyConfidence, kPropertyBond, kPropertyRepletion, kPropertyHygiene, kPropertyHealth,
};

void UseRowFont(NDSTextBox& box)
{
    // The panel's font where the display has it; without it the current one.
    if (TextDisplay::Instance()->FindFont(kStatisticsFont) != nullptr)
        box.SetFont(kStatisticsFont);
}

std::string BarName(int row)
{
    // The rows rely on StatsBars keeping its keys in the order of kRowProperties: row 3 reads the
    // repletion property and is named by the key "Hunger". Reordering one means reordering the
    // other, and the strips of the fills picture too.
    return NDSTextManager::Instance()->FormatText(StatsBars::GetBarKey(row));
}

NDSPoint3 RowPlace(const NDSPoint3& first, int row)
{
    // Only y changes from row to row: row 2 lies 52 below the first.
    return NDSPoint3{first.x, first.y + StatisticsHud::kRowSpacing * row, first.z};
}
}

StatisticsHud::StatisticsHud(int baseDepth) : m_baseDepth(baseDepth)
{
    // PlaceParts uses both the placements and the finished parts, so it has to come after this and
    // BuildRows.
    ReadLayout();
    m_closedPanel = MakeOwnedImageSprite(kClosedPicture, NDSIntRect(0, 0, 256, 64));
    m_openPanel = MakeOwnedImageSprite(kOpenPicture, NDSIntRect(0, 0, 256, 256));
    m_buttonBackground = MakeOwnedImageSprite(kButtonBackgroundPicture, NDSIntRect(0, 0, 64, 64));
    m_toggle = MakeOwnedImageSprite(kTogglePicture, NDSIntRect(0, 0, 2 * kToggleSize, kToggleSize), 2, kToggleSize,
                                    kToggleSize);
    m_fills.reset(NDSImage::Create(kFillsPicture));
    BuildRows();
    PlaceParts();
    // Fills the percentage texts and starts each bar a quarter of the way to its value; the bars
    // then wait until the panel opens.
    for (int row = 0; row < kRowCount; ++row)
        ValueStep(row);
}

StatisticsHud::~StatisticsHud()
{
    // The gauges draw from the fills picture: they go before it.
    for (Row& row : m_rows)
        row.gauge.reset();
}

void StatisticsHud::ReadLayout()
{
    HudLayout(kLayoutPath).ReadPlacements("Positions", m_placements, kPlacementCount);
}

void StatisticsHud::BuildRows()
{
    for (int i = 0; i < kRowCount; ++i)
    {
        Row& row = m_rows[i];
        // Each gauge has its own strip of the shared picture, with two frames of 128 x 16: row 3
        // starts at y 96.
        row.gauge = std::make_unique<Gauge>(
            new ImageSprite(m_fills.get(), NDSIntRect(0, kFillRowHeight * i, kFillWidth, kFillRowHeight), 2,
                            kFillWidth, kFillHeight));
        row.label = MakeTextBox(128, 16, NDSTextBox::kDefaultHorizontalAlignment, kTextAlignBottom, kLabelScale);
        row.label->SetText(BarName(i).c_str());
        UseRowFont(*row.label);
        row.value = MakeTextBox(64, 16, kTextAlignRight, kTextAlignBottom, kValueScale);
        UseRowFont(*row.value);
    }
}

void StatisticsHud::PlaceParts()
{
    PlaceSprite(m_closedPanel.get(), m_placements[kClosedPanel], m_baseDepth);
    PlaceSprite(m_openPanel.get(), m_placements[kOpenPanel], m_baseDepth);
    PlaceSprite(m_buttonBackground.get(), m_placements[kButtonBackground], m_baseDepth);
    PlaceToggle();
    for (int i = 0; i < kRowCount; ++i)
    {
        Row& row = m_rows[i];
        const NDSPoint3 bar = RowPlace(m_placements[kFirstBar], i);
        PlaceSprite(row.gauge->GetSprite(), bar, m_baseDepth);
        PlaceTextBox(row.label.get(), bar, m_baseDepth);
        PlaceTextBox(row.value.get(), RowPlace(m_placements[kFirstValue], i), m_baseDepth);
    }
}

void StatisticsHud::PlaceToggle()
{
    // Frame and place both follow m_state, so this has to run after each change of it.
    const bool open = m_state == kOpen;
    m_toggle->SetFrame(open ? 1 : 0);
    PlaceSprite(m_toggle.get(), m_placements[open ? kToggleOpen : kToggleClosed], m_baseDepth);
}

void StatisticsHud::ReloadLayout()
{
    // Only the places change; the state, the shown values and the texts stay as they are.
    ReadLayout();
    PlaceParts();
}

void StatisticsHud::Open()
{
    m_state = kOpen;
    // Set again on each opening, so the names come from the text tables as they are now and not as
    // they were at construction.
    for (int i = 0; i < kRowCount; ++i)
        m_rows[i].label->SetText(BarName(i).c_str());
    PlaceToggle();
}

void StatisticsHud::Close()
{
    m_state = kClosed;
    PlaceToggle();
}

int StatisticsHud::GetPetValue(int row)
{
    // Has to come before the table lookup: IsRow accepts this row too, but kRowProperties has no
    // entry for it. The division drops the remainder.
    if (row == kRowCount - 1)
        return StatsBars::GetAbilitySum() / kAbilityCount;
    if (!IsRow(row))
        return 0;
    const PetProperty* property = PetBehaviour::Instance()->GetProperty(kRowProperties[row]);
    return property != nullptr ? property->GetValue() : 0;
}

int StatisticsHud::Percentage(int value)
{
    // The scale overshoots at both ends and is then clamped: 0 gives -2 and shows 0, 32768 gives
    // 50, 65536 gives 102 and shows 100. Values from 64276 up already read 100.
    return Clamp(static_cast<int>(static_cast<double>(value) * 13.0 / 8192.0 - 2.0), 0, kMaxPercent);
}

int StatisticsHud::GaugeValue(float shown)
{
    // Half a property, 32768, fills 58 of the 116 steps.
    return Clamp(static_cast<int>(shown / static_cast<float>(kFull) * static_cast<float>(kGaugeSpan)), 0, kGaugeSpan);
}

void StatisticsHud::ValueStep(int index)
{
    Row& row = m_rows[index];
    const int value = GetPetValue(index);
    if (value != static_cast<int>(row.shown))
    {
        // Covers a quarter of the remaining distance per call: from 0 towards 65536 the bar goes
        // to 16384, then 28672. The pace depends on the number of updates, not on the time passed.
        row.shown += (static_cast<float>(value) - row.shown) * kEasing;
        // A quarter of less than a unit would stay short of a full bar for good.
        if (std::fabs(static_cast<float>(value) - row.shown) < 1.0f)
            row.shown = static_cast<float>(value);
    }
    // The text takes the pet's value at once; only the bar eases.
    row.value->SetText(std::to_string(Percentage(value)).c_str());
    row.gauge->value = GaugeValue(row.shown);
}

void StatisticsHud::Update(float)
{
    if (!visible)
        return;
    const int x = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusX));
    const int y = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusY));
    // The toggle is tested at its present place, which can differ between the states. An opening
    // touch goes on to step the bars in this same update; a closing one stops at the check below.
    if (Input::GetValue(NDSInputMapperPW::kTouchBegan) != 0.0f && m_toggle->HitTest(x, y))
    {
        if (m_state == kClosed)
            Open();
        else
            Close();
    }
    if (m_state == kClosed)
        return;
    for (int row = 0; row < kRowCount; ++row)
        ValueStep(row);
    // Found afresh in each open update and without a touch, so the name disappears once the point
    // leaves the bars.
    m_hovered = -1;
    for (int row = 0; row < kRowCount; ++row)
    {
        if (m_rows[row].gauge->HitTest(x, y))
        {
            m_hovered = row;
            break;
        }
    }
}

void StatisticsHud::Render()
{
    if (!visible)
        return;
    if (m_state == kClosed)
    {
        m_closedPanel->Render();
        m_toggle->Render();
        return;
    }
    m_openPanel->Render();
    m_buttonBackground->Render();
    m_toggle->Render();
    for (Row& row : m_rows)
    {
        row.gauge->Render();
        row.value->Render();
    }
    // -1 stands for no bar, and the check keeps it from being used as an index.
    if (IsRow(m_hovered))
        m_rows[m_hovered].label->Render();
}

bool StatisticsHud::HitTest(int x, int y) const
{
    // Tested apart from the panel because the layout places it freely, possibly outside the
    // panel's rectangle.
    if (m_toggle->HitTest(x, y))
        return true;
    // The panel answers on less than its picture: 224 x 206 of 256 x 256 when open, 224 x 48 of
    // 256 x 64 when closed.
    if (m_state == kOpen)
        return m_openPanel->Contains(x, y, 0, 0, kPanelHitWidth, kOpenHitHeight);
    return m_closedPanel->Contains(x, y, 0, 0, kPanelHitWidth, kClosedHitHeight);
}

float StatisticsHud::GetShownValue(int row) const
{
    return IsRow(row) ? m_rows[row].shown : 0.0f;
}

const Gauge* StatisticsHud::GetGauge(int row) const
{
    // The row keeps ownership; the pointer is good only as long as the panel lives.
    return IsRow(row) ? m_rows[row].gauge.get() : nullptr;
}

const NDSTextBox* StatisticsHud::GetValueText(int row) const
{
    return IsRow(row) ? m_rows[row].value.get() : nullptr;
}

const NDSTextBox* StatisticsHud::GetLabel(int row) const
{
    return IsRow(row) ? m_rows[row].label.get() : nullptr;
}

const NDSPoint3& StatisticsHud::GetPlacement(int index) const
{
    // Static, so the reference returned for a bad index stays valid after the call.
    static const NDSPoint3 kNone;
    return index >= 0 && index < kPlacementCount ? m_placements[index] : kNone;
}
