#pragma once

#include "framework/NDSIntRect.h"

#include <memory>

class Gauge;
class ImageSprite;
class NDSTextBox;
struct NDSImage;

// The fold-out panel under the pet's header: seven bars (energy, confidence,
// bond, hunger, hygiene, health and the average ability) with a percentage
// beside each and the name of the bar under the stylus; a toggle opens and
// closes it. The bars ease towards the pet's values while the panel is open.
// Laid out from "<PP>\HUD\StatisticsHud.xml".
class StatisticsHud
{
public:
    static constexpr const char* kLayoutPath = "<PP>\\HUD\\StatisticsHud.xml";
    static constexpr int kRowCount = 7;
    static constexpr int kRowSpacing = 26;
    // A full property fills this many of the gauge's 127 steps.
    static constexpr int kGaugeSpan = 116;
    static constexpr float kEasing = 0.25f;

    enum Placement
    {
        kClosedPanel = 0,
        kOpenPanel = 1,
        kButtonBackground = 2,
        kToggleClosed = 3,
        kToggleOpen = 4,
        kFirstBar = 5,
        kFirstValue = 6,
        kPlacementCount = 7,
    };

    enum State
    {
        kClosed = 0,
        kOpen = 1,
    };

    explicit StatisticsHud(int baseDepth);
    ~StatisticsHud();
    StatisticsHud(const StatisticsHud&) = delete;
    StatisticsHud& operator=(const StatisticsHud&) = delete;

    void Open();
    void Close();
    void Update(float dt);
    void Render();
    bool HitTest(int x, int y) const;
    void ReloadLayout();

    // The pet's value that a row shows, 0..65536; 0 outside the rows.
    static int GetPetValue(int row);
    // The percentage shown beside a bar for the pet's value.
    static int Percentage(int value);
    // The gauge's fill for a shown value.
    static int GaugeValue(float shown);

    int GetState() const { return m_state; }
    int GetHoveredBar() const { return m_hovered; }
    float GetShownValue(int row) const;
    const Gauge* GetGauge(int row) const;
    const NDSTextBox* GetValueText(int row) const;
    const NDSTextBox* GetLabel(int row) const;
    const ImageSprite& GetToggle() const { return *m_toggle; }
    const NDSPoint3& GetPlacement(int index) const;

    bool visible = true;

private:
    struct Row
    {
        std::unique_ptr<Gauge> gauge;
        std::unique_ptr<NDSTextBox> value;
        std::unique_ptr<NDSTextBox> label;
        float shown = 0.0f;
    };

    void ReadLayout();
    void BuildRows();
    void PlaceParts();
    void PlaceToggle();
    void ValueStep(int index);
    static bool IsRow(int row) { return row >= 0 && row < kRowCount; }

    NDSPoint3 m_placements[kPlacementCount];
    std::unique_ptr<ImageSprite> m_closedPanel;
    std::unique_ptr<ImageSprite> m_openPanel;
    std::unique_ptr<ImageSprite> m_buttonBackground;
    std::unique_ptr<ImageSprite> m_toggle;
    std::unique_ptr<NDSImage> m_fills;
    Row m_rows[kRowCount];
    int m_baseDepth = 0;
    int m_state = kClosed;
    int m_hovered = -1;
};
