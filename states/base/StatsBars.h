#pragma once

#include <memory>
#include <string>

class NDSTextBox;
class TextureSprite;

// Seven bars of the pet's statistics: energy, confidence, bond, hunger,
// hygiene, health and ability, each with a background, a fill that grows
// with the value and a highlight that shows the bar's name and value in per
// cent. The displayed values follow the pet's by an eighth of the way per
// update. No screen of the game creates one; the statistics panel of the HUD
// serves the states.
class StatsBars
{
public:
    static constexpr int kBarCount = 7;
    static constexpr int kBarHeight = 21;
    static constexpr const char* kPicture = "<PP>\\HUD\\Statsbars.tga";
    // The value of a bar runs from kEmpty to kEmpty + kSpan.
    static constexpr int kEmpty = 20;
    static constexpr int kSpan = 108;

    // fromCurrent: the bars start at the pet's values, else at 0.
    StatsBars(int x, int y, bool fromCurrent);
    ~StatsBars();
    StatsBars(const StatsBars&) = delete;
    StatsBars& operator=(const StatsBars&) = delete;

    void Update();
    void Render();
    // The first bar under the point becomes the highlighted one (-1: none),
    // which is returned.
    int HitTest(int x, int y);
    // The bar's text from the text tables.
    std::string GetBarName(int bar) const;
    // The key of the bar's text ("Energy" .. "Ability"); null outside the
    // bars. The statistics panel names its rows with the same keys.
    static const char* GetBarKey(int bar);
    // The displayed value; 0 outside the bars.
    float GetBarValue(int bar) const;
    int GetHighlighted() const { return m_highlighted; }
    // The value in per cent as shown; null outside the bars.
    const NDSTextBox* GetValueText(int bar) const;
    // The sum of the pet's nine abilities, 0..9 * 65536.
    static int GetAbilitySum();
    // What the pet's values give a bar now, 20..128; 20 outside the bars.
    static int GetCurrentValue(int bar);

private:
    struct Bar
    {
        std::unique_ptr<NDSTextBox> name;
        std::unique_ptr<NDSTextBox> value;
        float displayed = 0.0f;
        std::unique_ptr<TextureSprite> background;
        std::unique_ptr<TextureSprite> fill;
        std::unique_ptr<TextureSprite> highlight;
    };

    void Build(int x, int y);
    void SetValue(int bar, int target);
    static bool IsBar(int bar) { return bar >= 0 && bar < kBarCount; }

    Bar m_bars[kBarCount];
    int m_highlighted = -1;
};
