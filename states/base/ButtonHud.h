#pragma once

#include "framework/NDSIntRect.h"
#include "framework/gui/NDSMessageServer.h"

#include <memory>

class ImageSprite;
class NDSTextBox;
class TextureSprite;

// The HUD corner at the right of the screen: the treat bar with a bone (dog)
// or fish (cat) and the treats left, which the player taps to give the pet a
// treat, and the money counter, which follows the career's money every
// frame. Laid out from "<PP>\HUD\ButtonHud.xml", whose x values count from
// the screen's right edge. It sends no messages.
class ButtonHud : public NDSMessageServer
{
public:
    static constexpr const char* kLayoutPath = "<PP>\\HUD\\ButtonHud.xml";
    static constexpr int kPositionCount = 6;
    static constexpr int kDogTreatSound = 28;
    static constexpr int kCatTreatSound = 29;

    enum Position
    {
        kTreatBar = 0,
        kTreatIcon = 1,
        kTreatHighlight = 2,
        kTreatCount = 3,
        kMoneyCounter = 4,
        kMoneyText = 5,
    };

    explicit ButtonHud(bool isDog);
    ~ButtonHud() override;

    // A count of 0 shows the empty icon and no number.
    void SetTreats(int count);
    void SetMoney(int money);
    // Follows the money; a touch that begins on the treat bar gives a treat.
    void Update(float dt);
    void Render();
    // On the treat bar (only while it is shown and holds treats).
    bool TreatHitTest(int x, int y) const;
    // On the treats or on the money counter.
    bool HitTest(int x, int y) const;
    void ReloadLayout();

    const NDSPoint3& GetPosition(int index) const;
    bool HasTreats() const { return m_hasTreats; }
    const NDSTextBox& GetTreatText() const { return *m_treatText; }
    const NDSTextBox& GetMoneyText() const { return *m_moneyText; }
    const ImageSprite& GetTreatIcon() const { return *m_treatIcon; }
    const TextureSprite& GetTreatBar() const { return *m_treatBar; }
    const TextureSprite& GetMoneyCounter() const { return *m_moneyCounter; }

    bool visible = true;
    // States without a use for treats clear it: only the money shows.
    bool treatBarShown = true;

private:
    void ReadLayout();
    void PlaceParts();

    NDSPoint3 m_positions[kPositionCount];
    std::unique_ptr<TextureSprite> m_treatBar;
    std::unique_ptr<ImageSprite> m_treatIcon;
    std::unique_ptr<TextureSprite> m_treatHighlight;
    std::unique_ptr<TextureSprite> m_moneyCounter;
    std::unique_ptr<NDSTextBox> m_treatText;
    std::unique_ptr<NDSTextBox> m_moneyText;
    bool m_hasTreats = true;
};
