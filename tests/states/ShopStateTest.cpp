#include "states/ShopState.h"
#include "tests/states/FrontEndHarness.h"

#include "framework/GameLoop.h"
#include "framework/NDSSoundEngine.h"
#include "framework/SwitchManager.h"
#include "framework/gui/Button.h"
#include "framework/gui/NDSMessageBox.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/PcMenuBar.h"
#include "framework/gui/Sprite.h"
#include "framework/text/NDSTextManager.h"
#include "graphics/TextureManager.h"
#include "states/base/ButtonHud.h"
#include "states/base/InfoBox.h"
#include "states/base/PetEmotionHud.h"
#include "states/base/StatisticsHud.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int kShopDogBreed = 1;
constexpr int kShopCatBreed = 5;

std::string ShopTestText(const char* key)
{
    return NDSTextManager::Instance()->GetText(key);
}

// A played sound gets its volume set anew; a voice marked with an odd volume
// tells afterwards whether it was played, however short the sound and however
// slow the frames.
constexpr float kShopMarkVolume = 0.0123f;

void MarkShopSound(int sound)
{
    SoundVoice* voice = NDSSoundEngine::Instance()->GetSound(sound);
    ASSERT_NE(voice, nullptr) << sound;
    voice->Stop();
    voice->SetVolume(kShopMarkVolume);
}

bool ShopSoundPlayed(int sound)
{
    const SoundVoice* voice = NDSSoundEngine::Instance()->GetSound(sound);
    return voice != nullptr && (voice->IsPlaying() || voice->GetVolume() != kShopMarkVolume);
}

class ShopStateTest : public testing::Test
{
protected:
    void SetUp() override { GameData::SetHooks(ProgramCareerHooks()); }

    ShopState* Shop() const { return CurrentStateAs<ShopState>(); }

    // The program starts in a shop; the career is then set up and the shop
    // entered again, as from a walk, so that the shop reads that career.
    ShopState* Enter(const char* shop, int money, int breed = kShopDogBreed,
                     const std::function<void()>& career = nullptr)
    {
        if (!m_harness.Start(shop))
            return nullptr;
        MakeHealthyPet();
        GameData* data = GameData::Instance();
        if (data->GetBreed() != breed)
            data->SetBreedAndCharacter(breed, data->GetCharacter());
        data->AddMoney(money - data->GetMoney());
        if (career)
            career();
        if (!EnterState(m_harness, shop))
            return nullptr;
        // The entry's time is not what the tests look at.
        GameData::Instance()->SetTime(14, 0);
        if (!m_harness.RunUntil([&] { return Shop() != nullptr && Shop()->GetMode() == ShopState::kBrowsing; }, 300))
            return nullptr;
        return Shop();
    }

    void Click(const Button* button)
    {
        ASSERT_NE(button, nullptr);
        ClickButton(m_harness, button);
    }

    void ClickOk() { Click(Shop()->GetQuestionBox()->GetOkButton()); }
    void ClickCancel() { Click(Shop()->GetQuestionBox()->GetCancelButton()); }

    Item& Goods(int entry) const { return *Shop()->GetGoods()[static_cast<size_t>(entry)]; }

    bool EntryEnabled(int entry) const { return Shop()->GetItemMenu()->GetEntry(entry)->IsEnabled(); }

    ScreenHarness m_harness{HouseScreenOptions()};
};

// What each shop sells and where it leads back to.
struct ShopEntryCase
{
    const char* name;
    int index;
    const char* walk;
    int entries;
    int breed;
    const char* icons;
    std::vector<const char*> firstItems;
};

class ShopEntryTest : public ShopStateTest, public testing::WithParamInterface<ShopEntryCase>
{
};

TEST_P(ShopEntryTest, TheShopRingsWelcomesOffersItsGoodsAndLeavesForItsWalk)
{
    const ShopEntryCase& shop = GetParam();
    ASSERT_TRUE(m_harness.Start(shop.name)) << m_harness.Log();
    MakeHealthyPet();
    GameData* data = GameData::Instance();
    if (data->GetBreed() != shop.breed)
        data->SetBreedAndCharacter(shop.breed, data->GetCharacter());
    // Entered again, as from the walk, with the breed set.
    ASSERT_TRUE(EnterState(m_harness, shop.name));
    MarkShopSound(ShopState::kBellSound);
    ShopState* state = Shop();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_EQ(std::string(state->GetName()), shop.name);
    EXPECT_EQ(state->GetShopIndex(), shop.index);
    EXPECT_EQ(std::string(state->GetBackState()), shop.walk);

    // The goods: what the catalogue sells in this shop, in its order, one a
    // menu entry.
    EXPECT_EQ(state->GetMode(), ShopState::kEntering);
    EXPECT_EQ(state->GetItemMenu()->GetCount(), shop.entries);
    ASSERT_EQ(static_cast<int>(state->GetGoods().size()), shop.entries);
    int expected = 0;
    for (const Item& item : data->GetItems())
    {
        if (item.shop == shop.index)
        {
            EXPECT_EQ(state->GetGoods()[static_cast<size_t>(expected++)], &item);
        }
    }
    for (size_t i = 0; i < shop.firstItems.size(); ++i)
        EXPECT_EQ(state->GetGoods()[i]->id, shop.firstItems[i]);
    const Sprite* icon = state->GetItemMenu()->GetEntry(0)->GetSprite();
    ASSERT_NE(icon->texture, nullptr);
    const std::string picture = icon->texture->GetFilePath();
    EXPECT_TRUE(picture.ends_with(std::string("Shop\\") + shop.icons)) << picture;

    // The HUD shows only the money and the info box, whose back button rings.
    EXPECT_FALSE(state->GetPetEmotionHud()->visible);
    EXPECT_FALSE(state->GetStatisticsHud()->visible);
    EXPECT_FALSE(state->GetButtonHud()->treatBarShown);
    EXPECT_TRUE(state->GetButtonHud()->visible);
    EXPECT_EQ(state->GetInfoBox()->GetBackButton()->GetClickSound(), ShopState::kBellSound);
    EXPECT_FALSE(state->GetQuestionBox()->visible);
    EXPECT_TRUE(TextureLoadedFrom("Shop\\shop_bg"));

    EXPECT_FALSE(ShopSoundPlayed(ShopState::kBellSound));
    ASSERT_TRUE(m_harness.RunUntil([&] { return state->GetMode() != ShopState::kEntering; }, 100));
    EXPECT_EQ(state->GetMode(), ShopState::kWelcomed);
    EXPECT_TRUE(ShopSoundPlayed(ShopState::kBellSound));
    EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), ShopState::kInfoPosition);
    EXPECT_FALSE(state->GetInfoBox()->okShown);
    EXPECT_EQ(state->GetInfoBox()->GetBodyText().GetText(), ShopTestText("ShopWelcome"));
    EXPECT_FLOAT_EQ(state->GetInfoBox()->fadeOutTimer, ShopState::kWelcomeSeconds);
    m_harness.Step();
    EXPECT_EQ(state->GetMode(), ShopState::kBrowsing);
    EXPECT_FLOAT_EQ(state->GetInfoBox()->GetAutoFadeOutTime(), ShopState::kDescriptionSeconds);
    EXPECT_EQ(NDSSoundEngine::Instance()->GetCurrentMusic(), BaseState::kMusicMenu);
    EXPECT_TRUE(m_harness.TextDrawn(ShopTestText("ShopWelcome")));

    // The welcome goes after its 2.5 s, not after the 1.5 s of later texts.
    m_harness.Steps(60);
    EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), ShopState::kInfoPosition);
    ASSERT_TRUE(m_harness.RunUntil([&] { return state->GetInfoBox()->GetTargetHeight() == InfoBox::kHidden; }, 60));
    EXPECT_EQ(m_harness.Errors(), 0) << m_harness.Log();

    Click(state->GetInfoBox()->GetBackButton());
    EXPECT_EQ(m_harness.PendingState(), shop.walk);
}

INSTANTIATE_TEST_SUITE_P(
    EveryShop, ShopEntryTest,
    testing::Values(
        ShopEntryCase{"ShopState1", 0, "WalkiesState1", 9, kShopDogBreed, "shop0items", {"Cheeseball", "Rawcarrot"}},
        ShopEntryCase{"ShopState1", 0, "WalkiesState1", 9, kShopCatBreed, "shop0items_cat", {"Catmalt", "Catnipdrop"}},
        ShopEntryCase{"ShopState2", 1, "WalkiesState2", 10, kShopDogBreed, "shop1items", {"Pro", "Nametag"}},
        ShopEntryCase{"ShopState3", 2, "WalkiesState3", 10, kShopCatBreed, "shop2items_cat", {"Gemcoat"}},
        ShopEntryCase{"ShopState4", 3, "WalkiesState4", 10, kShopDogBreed, "shop3items", {"Sheriffcoat"}}),
    [](const testing::TestParamInfo<ShopEntryCase>& info) {
        return std::string(info.param.name) + (info.param.breed == kShopCatBreed ? "Cat" : "Dog");
    });

TEST_F(ShopStateTest, HoveringAnEntryDescribesTheItemWithTheSharedTreatCountForTreats)
{
    ShopState* state = Enter("ShopState1", 50, kShopDogBreed, [] {
        GameData::Instance()->SetTreats(7);
        GameData::Instance()->SetItemCount("Cheeseball", 2);
        GameData::Instance()->SetItemCount("BaseBall", 1);
    });
    ASSERT_NE(state, nullptr) << m_harness.Log();

    struct Case
    {
        int entry;
        const char* id;
        int owned;
    };
    for (const Case& hovered : {Case{0, "Cheeseball", 7}, Case{3, "BaseBall", 1}, Case{4, "SoccerBall", 0}})
    {
        const Sprite::Point at = ButtonCentre(state->GetItemMenu()->GetEntry(hovered.entry));
        m_harness.SetStylus(at.x, at.y, false);
        m_harness.Step();
        const Item& item = Goods(hovered.entry);
        ASSERT_EQ(item.id, hovered.id);
        const std::string body = ShopTestText("ShopMsgDesc") + " " + ShopTestText((item.id + "Description").c_str()) +
                                 "<br>" + ShopTestText("ShopMsgCost") + " " + std::to_string(item.price) + "<br>" +
                                 ShopTestText("ShopMsgNumber") + " " + std::to_string(hovered.owned);
        EXPECT_EQ(state->GetInfoBox()->GetBodyText().GetText(), body) << hovered.id;
        EXPECT_NE(state->GetInfoBox()->GetTitleText().GetText().find(ShopTestText(hovered.id)), std::string::npos);
        EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), ShopState::kInfoPosition);
        EXPECT_FALSE(state->GetInfoBox()->okShown);
        // The catalogue's texts are there: no key shows in brackets.
        EXPECT_EQ(body.find('<' + item.id), std::string::npos) << body;
        EXPECT_EQ(state->GetMode(), ShopState::kBrowsing);
        // The entries, the first among them, carry no tool tip of their own.
        EXPECT_EQ(state->GetItemMenu()->GetToolTip().GetText(), "") << hovered.id;
    }
    // Moving away lets the description go after 1.5 s.
    m_harness.SetStylus(600, 300, false);
    m_harness.Steps(30);
    EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), ShopState::kInfoPosition);
    ASSERT_TRUE(m_harness.RunUntil([&] { return state->GetInfoBox()->GetTargetHeight() == InfoBox::kHidden; }, 30));
}

// One choice in the first shop of a dog, confirmed with OK.
struct ShopPurchase
{
    const char* what;
    int entry;
    int money;
    int treats;
    int owned;  // the item's own count before
    bool bought;
    int moneyAfter;
    int treatsAfter;
    int ownedAfter;
};

class ShopPurchaseTest : public ShopStateTest, public testing::WithParamInterface<ShopPurchase>
{
};

TEST_P(ShopPurchaseTest, OkBuysWhatTheMoneyAndTheLimitsAllow)
{
    const ShopPurchase& purchase = GetParam();
    ShopState* state =
        Enter("ShopState1", purchase.money, kShopDogBreed, [&] { GameData::Instance()->SetTreats(purchase.treats); });
    ASSERT_NE(state, nullptr) << m_harness.Log();
    Item& item = Goods(purchase.entry);
    item.count = purchase.owned;
    MarkShopSound(ShopState::kPurchaseSound);

    Click(state->GetItemMenu()->GetEntry(purchase.entry));
    EXPECT_EQ(state->GetSelected(), purchase.entry);
    NDSMessageBox* box = state->GetQuestionBox();
    ASSERT_TRUE(box->visible);
    if (purchase.bought)
    {
        EXPECT_EQ(state->GetMode(), ShopState::kAsking);
        EXPECT_EQ(box->GetType(), NDSMessageBox::kOkCancel);
        EXPECT_EQ(box->GetBodyText().GetText(), ShopTestText("ShopBuyQuestion"));
    }
    else
    {
        EXPECT_EQ(state->GetMode(), ShopState::kNotice);
        EXPECT_EQ(box->GetType(), NDSMessageBox::kPlain);
        EXPECT_EQ(box->GetBodyText().GetText(), ShopTestText("CannotBuyMoreMessage"));
    }
    EXPECT_EQ(box->GetTitleText().GetText(), "");
    m_harness.Step();
    EXPECT_TRUE(m_harness.TextDrawn(box->GetBodyText().GetText()));

    ClickOk();
    EXPECT_FALSE(box->visible);
    EXPECT_EQ(state->GetMode(), ShopState::kBrowsing);
    GameData* data = GameData::Instance();
    EXPECT_EQ(data->GetMoney(), purchase.moneyAfter);
    EXPECT_EQ(data->GetTreats(), purchase.treatsAfter);
    EXPECT_EQ(item.count, purchase.ownedAfter);
    EXPECT_EQ(ShopSoundPlayed(ShopState::kPurchaseSound), purchase.bought);
    // The money counter follows.
    m_harness.Step();
    EXPECT_EQ(state->GetButtonHud()->GetMoneyText().GetText(), std::to_string(purchase.moneyAfter));
}

// Shop 1 of a dog: 0 Cheeseball 3, 1 Rawcarrot 2, 2 Beefstrip 4 (treats),
// 3 BaseBall 8, 4 SoccerBall 12.
INSTANTIATE_TEST_SUITE_P(
    TreatsAndToys, ShopPurchaseTest,
    testing::Values(ShopPurchase{"TreatAtEight", 0, 10, 8, 0, true, 7, 9, 1},
                    ShopPurchase{"TreatAtNine", 0, 10, 9, 0, false, 10, 9, 0},
                    ShopPurchase{"TreatNotOwnedButBagFull", 2, 10, 12, 0, false, 10, 12, 0},
                    // The treat's own count rises too, whatever it was.
                    ShopPurchase{"TreatAlreadyCounted", 1, 10, 0, 4, true, 8, 1, 5},
                    // A long career's purchases stop at what a save slot holds.
                    ShopPurchase{"TreatCountedAsFarAsASlotHolds", 1, 10, 0, 255, true, 8, 1, 255},
                    ShopPurchase{"ToyForAllTheMoney", 3, 8, 3, 0, true, 0, 3, 1},
                    ShopPurchase{"ToyOwned", 4, 50, 3, 1, false, 50, 3, 1}),
    [](const testing::TestParamInfo<ShopPurchase>& info) { return std::string(info.param.what); });

TEST_F(ShopStateTest, CancelLeavesMoneyAndInventoryAsTheyWere)
{
    ShopState* state = Enter("ShopState1", 20);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const int treats = GameData::Instance()->GetTreats();
    MarkShopSound(ShopState::kPurchaseSound);
    Click(state->GetItemMenu()->GetEntry(3));
    ASSERT_EQ(state->GetMode(), ShopState::kAsking);
    ClickCancel();
    EXPECT_FALSE(state->GetQuestionBox()->visible);
    EXPECT_EQ(state->GetMode(), ShopState::kBrowsing);
    EXPECT_EQ(GameData::Instance()->GetMoney(), 20);
    EXPECT_EQ(GameData::Instance()->GetTreats(), treats);
    EXPECT_EQ(Goods(3).count, 0);
    EXPECT_FALSE(ShopSoundPlayed(ShopState::kPurchaseSound));
}

TEST_F(ShopStateTest, MoneyGoneBeforeTheConfirmationIsTooExpensiveAndBuysNothing)
{
    ShopState* state = Enter("ShopState1", 20);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    MarkShopSound(ShopState::kPurchaseSound);
    Click(state->GetItemMenu()->GetEntry(3));
    ASSERT_EQ(state->GetMode(), ShopState::kAsking);
    GameData::Instance()->AddMoney(-13);

    ClickOk();
    NDSMessageBox* box = state->GetQuestionBox();
    EXPECT_TRUE(box->visible);
    EXPECT_EQ(state->GetMode(), ShopState::kNotice);
    EXPECT_EQ(box->GetType(), NDSMessageBox::kPlain);
    EXPECT_EQ(box->GetBodyText().GetText(), ShopTestText("ToExpensiveMessage"));
    EXPECT_EQ(GameData::Instance()->GetMoney(), 7);
    EXPECT_EQ(Goods(3).count, 0);
    EXPECT_FALSE(ShopSoundPlayed(ShopState::kPurchaseSound));

    ClickOk();
    EXPECT_FALSE(box->visible);
    EXPECT_EQ(state->GetMode(), ShopState::kBrowsing);
    EXPECT_EQ(GameData::Instance()->GetMoney(), 7);
}

TEST_F(ShopStateTest, UnaffordableEntriesAreDisabledOnEntryAndAfterAPurchaseAndStaySo)
{
    // Prices: 3 2 4 8 12 9 9 12 18.
    ShopState* state = Enter("ShopState1", 9);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const std::vector<bool> onEntry = {true, true, true, true, false, true, true, false, false};
    for (int entry = 0; entry < ShopState1::kEntryCount; ++entry)
        EXPECT_EQ(EntryEnabled(entry), onEntry[static_cast<size_t>(entry)]) << entry;

    // A disabled entry refuses the click: no question.
    Click(state->GetItemMenu()->GetEntry(4));
    EXPECT_EQ(state->GetMode(), ShopState::kBrowsing);
    EXPECT_FALSE(state->GetQuestionBox()->visible);

    // 9 - 4 leaves 5: everything above 5 goes at once.
    Click(state->GetItemMenu()->GetEntry(2));
    ClickOk();
    ASSERT_EQ(GameData::Instance()->GetMoney(), 5);
    const std::vector<bool> afterPurchase = {true, true, true, false, false, false, false, false, false};
    for (int entry = 0; entry < ShopState1::kEntryCount; ++entry)
        EXPECT_EQ(EntryEnabled(entry), afterPurchase[static_cast<size_t>(entry)]) << entry;

    // Found money does not bring them back while the shop is open.
    GameData::Instance()->AddMoney(100);
    m_harness.Steps(5);
    for (int entry = 0; entry < ShopState1::kEntryCount; ++entry)
        EXPECT_EQ(EntryEnabled(entry), afterPurchase[static_cast<size_t>(entry)]) << entry;
}

TEST_F(ShopStateTest, WithTwoCoinsOnlyTheCheapestEntryIsOpenTheFirstOneIncluded)
{
    // Prices: 3 2 4 8 12 9 9 12 18.
    ShopState* state = Enter("ShopState1", 2);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    for (int entry = 0; entry < ShopState1::kEntryCount; ++entry)
        EXPECT_EQ(EntryEnabled(entry), entry == 1) << entry;
}

TEST_F(ShopStateTest, AnOwnedAccessoryStaysOfferedAndAnswersThatNoMoreCanBeBought)
{
    ShopState* state =
        Enter("ShopState2", 100, kShopDogBreed, [] { GameData::Instance()->SetItemCount("Nametag", 1); });
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_EQ(Goods(1).id, "Nametag");
    EXPECT_TRUE(EntryEnabled(1));
    state->GetItemMenu()->Send("Selected", 1);
    EXPECT_EQ(state->GetMode(), ShopState::kNotice);
    EXPECT_EQ(state->GetQuestionBox()->GetBodyText().GetText(), ShopTestText("CannotBuyMoreMessage"));
    ClickOk();
    EXPECT_EQ(state->GetMode(), ShopState::kBrowsing);
    EXPECT_EQ(GameData::Instance()->GetMoney(), 100);
    EXPECT_EQ(GameData::Instance()->GetItemCount("Nametag"), 1);

    // Another entry beyond the five shown at once is bought as any other.
    state->GetItemMenu()->Send("Selected", 9);
    ASSERT_EQ(state->GetMode(), ShopState::kAsking);
    ClickOk();
    EXPECT_EQ(GameData::Instance()->GetItemCount("Slippers"), 1);
    EXPECT_EQ(GameData::Instance()->GetMoney(), 100 - Goods(9).price);
}

TEST_F(ShopStateTest, TheMenuIsNotHeardWhileAQuestionIsUp)
{
    ShopState* state = Enter("ShopState1", 50);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    state->GetItemMenu()->Send("Selected", 3);
    ASSERT_EQ(state->GetMode(), ShopState::kAsking);
    // A choice or a hover that reaches the shop now changes nothing: OK
    // still buys the item asked about.
    state->GetItemMenu()->Send("Selected", 0);
    state->GetItemMenu()->Send("Changed", 4);
    EXPECT_EQ(state->GetSelected(), 3);
    ClickOk();
    EXPECT_EQ(Goods(3).count, 1);
    EXPECT_EQ(Goods(0).count, 0);
    EXPECT_EQ(GameData::Instance()->GetMoney(), 50 - Goods(3).price);
}

TEST_F(ShopStateTest, WhileTheQuestionIsUpTheClockIsQuietAndTheDayEndsAfterIt)
{
    ShopState* state = Enter("ShopState1", 50);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    state->GetItemMenu()->Send("Selected", 3);
    ASSERT_EQ(state->GetMode(), ShopState::kAsking);
    // The day is over, but no box may open over the question.
    GameData::Instance()->SetTime(18, 0);
    m_harness.Steps(10);
    EXPECT_FALSE(state->GetMessageBox()->visible);
    EXPECT_FALSE(GameLoop::Instance()->IsPaused(GameLoop::kMainScreen));
    EXPECT_EQ(state->GetMode(), ShopState::kAsking);

    ClickCancel();
    EXPECT_EQ(state->GetMode(), ShopState::kBrowsing);
    m_harness.Step();
    EXPECT_TRUE(state->GetMessageBox()->visible);
    EXPECT_EQ(state->GetMessageBox()->GetTitleText().GetText(), ShopTestText("EndOfDayBox"));
}

TEST_F(ShopStateTest, TheShopsMenuCannotBeFoldedAwayFromItsGoods)
{
    ShopState* state = Enter("ShopState1", 50);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    PcMenuBar* menu = state->GetItemMenu();
    ASSERT_EQ(menu->GetState(), PcMenuBar::kOpen);
    // Where another screen's bar has its toggle, a tap folds nothing here.
    const Sprite::Point toggle = SpriteCentre(menu->GetToggle());
    m_harness.Tap(toggle.x, toggle.y);
    EXPECT_EQ(menu->GetState(), PcMenuBar::kOpen);
    Click(menu->GetEntry(3));
    EXPECT_EQ(state->GetMode(), ShopState::kAsking);
}

// A catalogue price below 0 is logged and the item sold for nothing: the
// purchase would otherwise pay the player, and the lowest price of all
// could not even be negated.
TEST_F(ShopStateTest, ANegativeCataloguePriceSellsForNothing)
{
    ShopState* state = Enter("ShopState1", 10, kShopDogBreed, [] {
        GameData::Instance()->FindItem("BaseBall")->price = -30;
        GameData::Instance()->FindItem("SoccerBall")->price = INT_MIN;
        GameData::Instance()->FindItem("Rawcarrot")->price = 0;
    });
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_TRUE(m_harness.LogContains("ShopState1: BaseBall has the price -30; it is sold for nothing"))
        << m_harness.Log();
    // A price of 0 is a gift the catalogue meant.
    EXPECT_FALSE(m_harness.LogContains("Rawcarrot has the price")) << m_harness.Log();
    EXPECT_EQ(ShopState::PriceOf(Goods(3)), 0);
    EXPECT_EQ(ShopState::PriceOf(Goods(4)), 0);
    EXPECT_EQ(ShopState::PriceOf(Goods(0)), Goods(0).price);

    state->GetItemMenu()->Send("Changed", 3);
    EXPECT_NE(state->GetInfoBox()->GetBodyText().GetText().find(ShopTestText("ShopMsgCost") + " 0<br>"),
              std::string::npos)
        << state->GetInfoBox()->GetBodyText().GetText();
    for (int entry : {3, 4})
    {
        Click(state->GetItemMenu()->GetEntry(entry));
        ASSERT_EQ(state->GetMode(), ShopState::kAsking) << entry;
        ClickOk();
        EXPECT_EQ(state->GetMode(), ShopState::kBrowsing) << entry;
        EXPECT_EQ(Goods(entry).count, 1) << entry;
        EXPECT_EQ(GameData::Instance()->GetMoney(), 10) << entry;
    }
}

TEST_F(ShopStateTest, EntriesWithoutAnItemDoNothingAndTheShortCatalogueIsLogged)
{
    // The catalogue sells one item less in the first shop.
    ShopState* state =
        Enter("ShopState1", 50, kShopDogBreed, [] { GameData::Instance()->FindItem("Superglossy")->shop = -1; });
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_EQ(state->GetGoods().size(), 8u);
    EXPECT_TRUE(m_harness.LogContains("ShopState1: the catalogue offers 8 items for the 9 entries"));
    const std::string before = state->GetInfoBox()->GetBodyText().GetText();
    for (int entry : {8, -1, 42})
    {
        state->GetItemMenu()->Send("Changed", entry);
        state->GetItemMenu()->Send("Selected", entry);
        EXPECT_EQ(state->GetMode(), ShopState::kBrowsing) << entry;
        EXPECT_FALSE(state->GetQuestionBox()->visible) << entry;
        EXPECT_EQ(state->GetInfoBox()->GetBodyText().GetText(), before) << entry;
    }
    EXPECT_EQ(GameData::Instance()->GetMoney(), 50);
}

TEST_F(ShopStateTest, GoodsBeyondTheMenusEntriesCannotBeChosen)
{
    // The catalogue sells one item more in the first shop than its menu shows.
    ShopState* state =
        Enter("ShopState1", 50, kShopDogBreed, [] { GameData::Instance()->FindItem("Sheriffcoat")->shop = 0; });
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_EQ(state->GetGoods().size(), 10u);
    EXPECT_TRUE(m_harness.LogContains("ShopState1: the catalogue offers 10 items for the 9 entries"));
    state->GetItemMenu()->Send("Selected", ShopState1::kEntryCount);
    EXPECT_EQ(state->GetMode(), ShopState::kBrowsing);
    EXPECT_FALSE(state->GetQuestionBox()->visible);
    EXPECT_EQ(GameData::Instance()->GetMoney(), 50);
}

// A shop whose number slot forgot to set the number, and one that counts
// past the last shop.
class ShopStateWithoutNumber : public ShopState
{
public:
    const char* GetName() const override { return "ShopStateWithoutNumber"; }
    void ReturnState() override {}
    void LoadItemsTexture() override
    {
        BuildItemMenu("<PP>\\Shop\\shop0items.tga", "<PP>\\Shop\\shop0items_cat.tga", ShopState1::kEntryCount);
    }
};

class ShopStatePastTheLast : public ShopStateWithoutNumber
{
public:
    const char* GetName() const override { return "ShopStatePastTheLast"; }
    void ReturnState() override { SetShop(kShopCount, "WalkiesState4"); }
};
}

PW_REGISTER_CLASS(GameStateRegistry, GameState, ShopStateWithoutNumber)
PW_REGISTER_CLASS(GameStateRegistry, GameState, ShopStatePastTheLast)

namespace
{
TEST_F(ShopStateTest, AShopWithoutANumberSellsNothingRatherThanWhatNoShopSells)
{
    const struct
    {
        const char* name;
        const char* logged;
    } shops[] = {{"ShopStateWithoutNumber", "ShopStateWithoutNumber: shop -1 is none of the 4 shops"},
                 {"ShopStatePastTheLast", "ShopStatePastTheLast: shop 4 is none of the 4 shops"}};
    for (const auto& shop : shops)
    {
        SCOPED_TRACE(shop.name);
        ASSERT_TRUE(m_harness.Start(shop.name));
        m_harness.Steps(5);
        ShopState* state = Shop();
        ASSERT_NE(state, nullptr) << m_harness.Log();
        EXPECT_TRUE(m_harness.LogContains(shop.logged)) << m_harness.Log();
        EXPECT_TRUE(state->GetGoods().empty());
        const int money = GameData::Instance()->GetMoney();
        state->GetItemMenu()->Send("Selected", 0);
        EXPECT_EQ(state->GetMode(), ShopState::kBrowsing);
        EXPECT_EQ(GameData::Instance()->GetMoney(), money);
        m_harness.Stop();
    }
}

TEST_F(ShopStateTest, LeavingForTheWalkChargesTheShopsQuarterOfAnHour)
{
    ShopState* state = Enter("ShopState2", 50);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    GameData::Instance()->SetTime(15, 0);
    Click(state->GetInfoBox()->GetBackButton());
    ASSERT_EQ(m_harness.PendingState(), "WalkiesState2");
    ASSERT_TRUE(m_harness.RunUntil(
        [&] { return m_harness.PendingState().empty() && m_harness.CurrentState() == "WalkiesState2"; }, 300))
        << m_harness.Log();
    // The fade holds the walk's clock back: only the shop's 15 minutes passed.
    EXPECT_EQ(GameData::Instance()->GetTime(), 15 * 60 + 15);
}

TEST(ShopStateBareRootTest, WithoutItsDataTheShopLogsAndStillLeaves)
{
    // Only the configuration: no scene file, no pictures, no catalogue.
    ScreenHarness::Options options;
    options.resets = HouseScreenOptions().resets;
    ScreenHarness harness(options);
    ASSERT_TRUE(harness.Start("ShopState3"));
    harness.Steps(10);
    ShopState* state = CurrentStateAs<ShopState>();
    ASSERT_NE(state, nullptr) << harness.Log();
    EXPECT_TRUE(harness.LogContains("Shop\\Shop2.xml cannot be read")) << harness.Log();
    EXPECT_EQ(state->GetMode(), ShopState::kBrowsing);
    EXPECT_TRUE(state->GetGoods().empty());
    state->GetItemMenu()->Send("Selected", 0);
    EXPECT_EQ(state->GetMode(), ShopState::kBrowsing);
    state->GetInfoBox()->Send("BackClicked");
    EXPECT_EQ(harness.PendingState(), "WalkiesState3");
}
}
