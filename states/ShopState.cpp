/*
 * Sells a shop's items through an icon menu, an info box and a question box. The derived classes
 * supply the shop number, the way back and the icons; the base does the rest. The menu's messages
 * reach OnMessage, where a highlighted entry is described and a chosen one opens a question, and
 * the answer leads to Buy or back to browsing. m_mode decides which of the two controls is updated
 * and heard. Menu entries and m_goods are matched by position, so their order must agree.
 */
#include "states/ShopState.h"

#include "core/Debug.h"
#include "framework/NDSSoundEngine.h"
#include "framework/gui/Button.h"
#include "framework/gui/NDSMessageBox.h"
#include "framework/gui/PcMenuBar.h"
#include "framework/text/NDSTextManager.h"
#include "pet/GameData.h"
#include "states/base/ButtonHud.h"
#include "states/base/InfoBox.h"

#include <algorithm>
#include <string>

PW_REGISTER_CLASS(GameStateRegistry, GameState, ShopState1)
PW_REGISTER_CLASS(GameStateRegistry, GameState, ShopState2)
PW_REGISTER_CLASS(GameStateRegistry, GameState, ShopState3)
PW_REGISTER_CLASS(GameStateRegistry, GameState, ShopState4)

const char* const ShopState::kTreatIds[kTreatIdCount] = {"Cheeseball", "Catmalt",   "Catnipdrop",
                                                         "Rawcarrot",  "Beefstrip", "Milkdrop"};

// Indexed by the shop number that ReturnState hands to SetShop, so the order here must follow
// those numbers.
const char* const ShopState::kScenePaths[kShopCount] = {"<PP>\\Shop\\Shop0.xml", "<PP>\\Shop\\Shop1.xml",
                                                        "<PP>\\Shop\\Shop2.xml", "<PP>\\Shop\\Shop3.xml"};

namespace shopstate
{
// Returns a string by value: a c_str() taken from the result is good only until the end of the
// calling expression.
std::string ShopText(const char* key)
{
    return NDSTextManager::Instance()->GetText(key);
}
}

ShopState::ShopState() = default;

ShopState::~ShopState()
{
    m_background.Release();
    m_goods.clear();
}

bool ShopState::IsTreat(const Item& item)
{
    for (const char* id : kTreatIds)
    {
        if (item.id == id)
            return true;
    }
    return false;
}

// All treats share one counter in the career, so each of the six ids shows the same number; other
// items show their own count.
int ShopState::OwnedNumber(const Item& item)
{
    return IsTreat(item) ? GameData::Instance()->GetTreats() : item.count;
}

// A negative price counts as 0. Without this, Buy would pay the player: a price of -50 would add
// 50 to the money.
int ShopState::PriceOf(const Item& item)
{
    return std::max(item.price, 0);
}

void ShopState::InitState()
{
    BaseState::InitState();
    HideHud(kHudEmotion);
    HideHud(kHudStatistics);
    GetButtonHud()->treatBarShown = false;
    GetInfoBox()->GetBackButton()->SetSounds(kBellSound, -1);

    // ReturnState must come first, as it sets the shop number that picks the scene and the goods.
    // LoadItemsTexture must come after the goods are read, because building the menu compares
    // their number and prices.
    ReturnState();
    m_goods.clear();
    if (m_shopIndex >= 0 && m_shopIndex < kShopCount)
    {
        LoadSceneXml(kScenePaths[m_shopIndex]);
        GameData::Instance()->GetShopItems(m_goods, m_shopIndex);
        for (const Item* item : m_goods)
        {
            if (item->price < 0)
                DebugError("%s: %s has the price %d; it is sold for nothing\n", GetName(), item->id.c_str(),
                           item->price);
        }
    }
    else
    {
        // Shop -1 would offer the items that no shop sells.
        DebugError("%s: shop %d is none of the %d shops; it reads no scene and sells nothing\n", GetName(),
                   m_shopIndex, kShopCount);
    }
    LoadItemsTexture();

    m_questionBox = std::make_unique<NDSMessageBox>("", "", NDSMessageBox::kOkCancel, kQuestionLines);
    m_questionBox->RegisterListener(this);
    m_questionBox->visible = false;
    m_questionBox->Move(0, kQuestionShiftY);

    m_background.Load(kBackgroundPath);
    m_loaded = true;
}

void ShopState::SetShop(int shopIndex, const char* backState)
{
    m_shopIndex = shopIndex;
    SetBackState(backState);
}

// Builds the menu over goods that are already loaded. A mismatch in number is only logged: with 6
// entries and 5 goods, entry 5 stays in the menu, but GoodsAt gives null for it, so it can be
// neither described nor bought.
void ShopState::BuildItemMenu(const char* dogIcons, const char* catIcons, int entryCount)
{
    m_itemMenu = std::make_unique<PcMenuBar>(GameData::Instance()->IsDog() ? dogIcons : catIcons, entryCount, nullptr,
                                             kMenuDepth, true);
    // The entries have no tool tips: the info box names the item. An empty
    // caption keeps the bar from showing a key it was never given.
    for (int entry = 0; entry < m_itemMenu->GetCount(); ++entry)
        m_itemMenu->SetEntryCaption(entry, "");
    m_itemMenu->RegisterListener(this);
    if (static_cast<int>(m_goods.size()) != entryCount)
        DebugWarning("%s: the catalogue offers %d items for the %d entries of the menu\n", GetName(),
                     static_cast<int>(m_goods.size()), entryCount);
    DisableUnaffordableEntries();
}

void ShopState::ExitState()
{
    m_itemMenu.reset();
    m_questionBox.reset();
    // Takes back the bell sound that InitState gave the back button.
    GetInfoBox()->GetBackButton()->SetSounds(kClickSound, -1);
    BaseState::ExitState();
}

void ShopState::UpdateState(float seconds)
{
    // While the question is up the clock only counts: no end-of-day or pet
    // warning box opens over it.
    const bool asking = m_questionBox != nullptr && m_questionBox->visible;
    // When the clock call returns true, the rest of the update is dropped, including the mode step
    // and the music.
    if (UpdateGameClock(seconds, asking))
        return;
    BaseState::UpdateState(seconds);
    StepMode(seconds);
    SetMusic(kMusicMenu);
}

// Moves from entering through the welcome to browsing, one mode per update. After that only
// ShowQuestion and CloseQuestion change the mode.
void ShopState::StepMode(float seconds)
{
    switch (m_mode)
    {
    case kEntering:
        NDSSoundEngine::Instance()->PlaySound(kBellSound);
        GetInfoBox()->SetAutoFadeOutTime(kWelcomeSeconds);
        ShowInfoBox("", shopstate::ShopText("ShopWelcome").c_str(), nullptr, kInfoPosition, false);
        m_mode = kWelcomed;
        break;
    case kWelcomed:
        // The boxes that Describe opens later use this time instead of the welcome's.
        GetInfoBox()->SetAutoFadeOutTime(kDescriptionSeconds);
        m_mode = kBrowsing;
        break;
    // The menu is updated only here and the question box only in the two modes below, so the menu
    // stands still while a question is up.
    case kBrowsing:
        if (m_itemMenu)
            m_itemMenu->Update(seconds);
        break;
    case kAsking:
    case kNotice:
        m_questionBox->Update(seconds);
        break;
    default:
        break;
    }
}

void ShopState::RenderState()
{
    BaseState::RenderState();
    m_background.Render();
    m_questionBox->Render();
    RenderOverlay();
    if (m_itemMenu)
        m_itemMenu->Render();
}

bool ShopState::OnMessage(NDSMessageServer* sender, int messageId, int param)
{
    if (BaseState::OnMessage(sender, messageId, param))
        return true;
    // Needed before the comparisons below: the menu and box pointers are null outside InitState
    // and ExitState, so a null sender would match one and then be dereferenced.
    if (sender == nullptr)
        return false;
    if (sender == m_itemMenu.get())
    {
        // Only a browsing player picks: a choice arriving while a question
        // is up would buy another item than the one asked about.
        if (m_mode != kBrowsing)
            return false;
        if (messageId == sender->GetMessageId("Changed"))
        {
            Describe(param);
            return true;
        }
        if (messageId == sender->GetMessageId("Selected"))
        {
            Choose(param);
            return true;
        }
        return false;
    }
    if (sender != m_questionBox.get())
        return false;
    if (m_mode == kAsking)
    {
        if (messageId == sender->GetMessageId("OkClicked"))
        {
            // The purchase may have left too little money for other entries, so the menu is
            // checked again right after it.
            Buy();
            DisableUnaffordableEntries();
            return true;
        }
        if (messageId == sender->GetMessageId("CancelClicked"))
        {
            CloseQuestion();
            return true;
        }
    }
    else if (m_mode == kNotice && messageId == sender->GetMessageId("OkClicked"))
    {
        CloseQuestion();
        return true;
    }
    return false;
}

// Gives null for a negative entry, one past the menu or one past the goods; the callers then show
// and sell nothing. The pointer is a plain one into the catalogue's items, and Buy changes the
// item's count through the career.
Item* ShopState::GoodsAt(int entry) const
{
    if (m_itemMenu == nullptr || entry < 0 || entry >= m_itemMenu->GetCount() ||
        entry >= static_cast<int>(m_goods.size()))
        return nullptr;
    return m_goods[static_cast<size_t>(entry)];
}

void ShopState::Describe(int entry)
{
    const Item* item = GoodsAt(entry);
    if (item == nullptr)
        return;
    // "%s %s<br>%s %i<br>%s %i", put together without a fixed buffer: a
    // long translated description is never cut.
    const std::string descriptionKey = item->id + "Description";
    const std::string body = shopstate::ShopText("ShopMsgDesc") + " " + shopstate::ShopText(descriptionKey.c_str()) +
                             "<br>" + shopstate::ShopText("ShopMsgCost") + " " + std::to_string(PriceOf(*item)) +
                             "<br>" + shopstate::ShopText("ShopMsgNumber") + " " + std::to_string(OwnedNumber(*item));
    ShowInfoBox(shopstate::ShopText(item->id.c_str()).c_str(), body.c_str(), nullptr, kInfoPosition, false);
}

void ShopState::Choose(int entry)
{
    const Item* item = GoodsAt(entry);
    if (item == nullptr)
        return;
    // Kept for Buy, which runs only when the answer to the question arrives.
    m_selected = entry;
    // Treats are full once the shared counter reaches kMaxTreats. Anything else can be owned once:
    // a count of 1 already brings the notice instead of the question.
    const bool full = IsTreat(*item) ? GameData::Instance()->GetTreats() >= kMaxTreats : item->count > 0;
    if (full)
        ShowQuestion(NDSMessageBox::kPlain, "CannotBuyMoreMessage", kNotice);
    else
        ShowQuestion(NDSMessageBox::kOkCancel, "ShopBuyQuestion", kAsking);
}

void ShopState::Buy()
{
    Item* item = GoodsAt(m_selected);
    if (item == nullptr)
    {
        CloseQuestion();
        return;
    }
    GameData* career = GameData::Instance();
    const int price = PriceOf(*item);
    // Money equal to the price is enough: 60 buys an item at 60 and leaves 0. Too little turns the
    // open question into a notice, and nothing has been changed by then.
    if (career->GetMoney() < price)
    {
        ShowQuestion(NDSMessageBox::kPlain, "ToExpensiveMessage", kNotice);
        return;
    }
    if (IsTreat(*item))
        career->AddTreat();
    NDSSoundEngine::Instance()->PlaySound(kPurchaseSound);
    career->AddMoney(-price);
    // A treat's own count rises with every purchase, as far as a slot holds it.
    career->IncrementItemCount(item->id.c_str());
    CloseQuestion();
}

// Only disables entries and never enables one again. That is enough within a visit as far as
// purchases go, since Buy can only lower the money: after paying 60 out of 100, an entry at 50 is
// disabled and one at 40 stays.
void ShopState::DisableUnaffordableEntries()
{
    if (m_itemMenu == nullptr)
        return;
    const int money = GameData::Instance()->GetMoney();
    const int entries = std::min(m_itemMenu->GetCount(), static_cast<int>(m_goods.size()));
    for (int entry = 0; entry < entries; ++entry)
    {
        if (PriceOf(*m_goods[static_cast<size_t>(entry)]) > money)
            m_itemMenu->DisableEntry(entry);
    }
}

// Sets visibility and mode together, as CloseQuestion does. UpdateState goes by the first and
// StepMode and OnMessage by the second, so changing one alone would leave a box that shows but
// takes no answer.
void ShopState::ShowQuestion(int type, const char* bodyKey, int mode)
{
    m_questionBox->SetType(type);
    m_questionBox->SetTitle("");
    m_questionBox->SetBody(shopstate::ShopText(bodyKey));
    m_questionBox->visible = true;
    m_mode = mode;
}

void ShopState::CloseQuestion()
{
    m_questionBox->visible = false;
    m_mode = kBrowsing;
}

// Shop numbers count from 0 and the class names from 1, so this class is shop 0 and leads back to
// WalkiesState1; the other three follow the same pattern.
void ShopState1::ReturnState()
{
    SetShop(0, "WalkiesState1");
}

// Passes the dog's icons first and the cat's second. kEntryCount should equal the number of goods
// the catalogue gives for this shop.
void ShopState1::LoadItemsTexture()
{
    BuildItemMenu("<PP>\\Shop\\shop0items.tga", "<PP>\\Shop\\shop0items_cat.tga", kEntryCount);
}

void ShopState2::ReturnState()
{
    SetShop(1, "WalkiesState2");
}

void ShopState2::LoadItemsTexture()
{
    BuildItemMenu("<PP>\\Shop\\shop1items.tga", "<PP>\\Shop\\shop1items_cat.tga", kEntryCount);
}

void ShopState3::ReturnState()
{
    SetShop(2, "WalkiesState3");
}

void ShopState3::LoadItemsTexture()
{
    BuildItemMenu("<PP>\\Shop\\shop2items.tga", "<PP>\\Shop\\shop2items_cat.tga", kEntryCount);
}

void ShopState4::ReturnState()
{
    SetShop(3, "WalkiesState4");
}

void ShopState4::LoadItemsTexture()
{
    BuildItemMenu("<PP>\\Shop\\shop3items.tga", "<PP>\\Shop\\shop3items_cat.tga", kEntryCount);
}
