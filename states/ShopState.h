#pragma once

#include "framework/gui/BackgroundImage.h"
#include "states/base/BaseState.h"

#include <memory>
#include <string>
#include <vector>

class NDSMessageBox;
class PcMenuBar;
struct Item;

// A shop on a walk map: a side menu of the goods that the shop sells for the
// pet's species. Hovering an entry describes the item, clicking it asks
// whether to buy, and confirming takes the money and puts the item into the
// career's inventory. The purchase stays in memory until the night's save.
// Leaving (the info box's back button) returns to the walk the shop lies on.
//
// The four shops differ only in their number, their walk, their scene file,
// their icons and how many entries their menu has; each says so in its two
// slots below.
class ShopState : public BaseState
{
public:
    enum ShopMode
    {
        kEntering = 0,
        kWelcomed = 1,
        kBrowsing = 2,
        kAsking = 3,
        kNotice = 4,
    };

    static constexpr int kShopCount = 4;
    static constexpr int kBellSound = 43;
    static constexpr int kPurchaseSound = 18;
    // All treats share one counter; the pet's bag holds this many.
    static constexpr int kMaxTreats = 9;
    static constexpr float kWelcomeSeconds = 2.5f;
    static constexpr float kDescriptionSeconds = 1.5f;
    static constexpr int kInfoPosition = 3;
    static constexpr int kMenuDepth = 4;
    static constexpr int kQuestionLines = 7;
    // The question stands a little higher than a message box, clear of the
    // info box's description.
    static constexpr int kQuestionShiftY = -64;
    static constexpr const char* kBackgroundPath = "<PP>\\Shop\\shop_bg.tga";
    static constexpr int kTreatIdCount = 6;
    static const char* const kTreatIds[kTreatIdCount];
    static const char* const kScenePaths[kShopCount];

    ShopState();
    ~ShopState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;

    // The shop's number and the walk it returns to.
    virtual void ReturnState() = 0;
    // The item menu with the shop's icons for the pet's species.
    virtual void LoadItemsTexture() = 0;

    static bool IsTreat(const Item& item);
    // What the player owns of the item: the shared treat count for a treat.
    static int OwnedNumber(const Item& item);
    // What the item costs here: its catalogue price, or nothing for a price
    // below 0, which would pay the player.
    static int PriceOf(const Item& item);

    int GetMode() const { return m_mode; }
    int GetShopIndex() const { return m_shopIndex; }
    int GetSelected() const { return m_selected; }
    const std::vector<Item*>& GetGoods() const { return m_goods; }
    PcMenuBar* GetItemMenu() const { return m_itemMenu.get(); }
    NDSMessageBox* GetQuestionBox() const { return m_questionBox.get(); }

protected:
    void SetShop(int shopIndex, const char* backState);
    void BuildItemMenu(const char* dogIcons, const char* catIcons, int entryCount);

private:
    void StepMode(float seconds);
    // The goods item behind a menu entry; null for an entry without one.
    Item* GoodsAt(int entry) const;
    void Describe(int entry);
    void Choose(int entry);
    void Buy();
    void DisableUnaffordableEntries();
    void ShowQuestion(int type, const char* bodyKey, int mode);
    void CloseQuestion();

    int m_mode = kEntering;
    int m_shopIndex = -1;
    int m_selected = 0;
    std::vector<Item*> m_goods;
    BackgroundImage m_background;
    std::unique_ptr<PcMenuBar> m_itemMenu;
    std::unique_ptr<NDSMessageBox> m_questionBox;
};

// The shop of the first walk.
class ShopState1 : public ShopState
{
public:
    static constexpr int kEntryCount = 9;
    const char* GetName() const override { return "ShopState1"; }
    void ReturnState() override;
    void LoadItemsTexture() override;
};

// The shop of the second walk.
class ShopState2 : public ShopState
{
public:
    static constexpr int kEntryCount = 10;
    const char* GetName() const override { return "ShopState2"; }
    void ReturnState() override;
    void LoadItemsTexture() override;
};

// The shop of the third walk.
class ShopState3 : public ShopState
{
public:
    static constexpr int kEntryCount = 10;
    const char* GetName() const override { return "ShopState3"; }
    void ReturnState() override;
    void LoadItemsTexture() override;
};

// The shop of the fourth walk.
class ShopState4 : public ShopState
{
public:
    static constexpr int kEntryCount = 10;
    const char* GetName() const override { return "ShopState4"; }
    void ReturnState() override;
    void LoadItemsTexture() override;
};
