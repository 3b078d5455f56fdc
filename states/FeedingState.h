#pragma once

#include "framework/gui/BackgroundImage.h"
#include "states/base/BaseState.h"

#include <array>
#include <memory>

class ImageSprite;
class PcMenuBar;
class SoundVoice;

// The kitchen: the player buys one of four foods from the side menu and the
// pet eats it. The money goes once, before anything happens to the pet; the
// pet's values change when the eat animation begins, and the screen leaves
// for the house after the meal or at the player's click once the pet has
// eaten for a while.
class FeedingState : public BaseState
{
public:
    static constexpr int kFoodCount = 4;
    static constexpr int kBreathingAnimation = 15;
    static constexpr int kStandEatAnimation = 35;
    static constexpr int kStartEatAnimation = 36;
    static constexpr int kEatAnimation = 37;
    static constexpr int kPurchaseSound = 18;
    static constexpr int kDogEatingSound = 17;
    static constexpr int kCatEatingSound = 16;
    static constexpr float kMealSeconds = 8.0f;
    // A click leaves early only after a third of the meal.
    static constexpr float kClickableSeconds = kMealSeconds / 3.0f;
    static constexpr int kFoodSpriteSize = 512;
    static constexpr int kDogFoodX = 238;
    static constexpr int kCatFoodX = 210;
    static constexpr int kFoodY = 256;
    static constexpr int kFoodDepth = 8191;
    static constexpr int kMenuDepth = 4;
    static constexpr int kDescriptionPosition = 2;
    static constexpr int kRefusalPosition = 1;
    static constexpr const char* kFoodImageName = "foodSprites";

    enum Phase
    {
        kChoosing = 0,
        kBought = 1,
        kWaitingForEating = 3,
        kEating = 4,
        kLeaving = 5,
    };

    FeedingState();
    ~FeedingState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    const char* GetName() const override { return "FeedingState"; }
    void LoadScene(const XmlNode* node) override;
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;

    int GetPhase() const { return m_phase; }
    int GetPrice(int food) const;
    float GetEatTimer() const { return m_eatTimer; }
    bool IsFoodShown() const { return m_showFood; }
    PcMenuBar* GetFoodMenu() const { return m_foodMenu.get(); }
    ImageSprite* GetFoodSprite() const { return m_foodSprite.get(); }

private:
    void BuildScreen();
    void Buy(int food);
    void Describe(int food);
    void StepPhase(float seconds);
    void StopEatingSound();

    BackgroundImage m_background;
    std::unique_ptr<PcMenuBar> m_foodMenu;
    std::unique_ptr<ImageSprite> m_foodSprite;
    bool m_showFood = false;
    float m_eatTimer = 0.0f;
    int m_phase = kChoosing;
    int m_food = 0;
    std::array<int, kFoodCount> m_prices = {};
    SoundVoice* m_eatingSound = nullptr;
};
