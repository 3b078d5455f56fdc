/*
 * Runs one meal as a small phase machine. The side menu's messages arrive in OnMessage, which
 * describes a food or buys it; Buy takes the money and sets m_phase to kBought, and StepPhase then
 * moves on frame by frame: start the eating, wait for the eat animation, feed the pet, count the
 * meal's time, go back. m_phase also guards the menu, because outside kChoosing its messages are
 * ignored and a second food cannot be paid for. Prices stay at zero until LoadScene reads them.
 */
#include "states/FeedingState.h"

#include "app/input/Input.h"
#include "core/Debug.h"
#include "core/XmlNode.h"
#include "framework/Animation.h"
#include "framework/NDSImage.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/NDSSoundEngine.h"
#include "framework/gui/Button.h"
#include "framework/gui/PcMenuBar.h"
#include "framework/gui/Sprite.h"
#include "framework/text/NDSTextManager.h"
#include "pet/AnimationManager.h"
#include "pet/GameData.h"
#include "pet/Pet.h"
#include "pet/PetBehaviour.h"
#include "states/base/ButtonHud.h"
#include "states/base/InfoBox.h"
#include "states/base/SceneXml.h"
#include "states/base/StatisticsHud.h"

#include <cstdio>
#include <string>

PW_REGISTER_CLASS(GameStateRegistry, GameState, FeedingState)

namespace
{
const std::string kFoodKeys[FeedingState::kFoodCount] = {"Food1", "Food2", "Food3", "Food4"};

// Foods count from 0 in the code but from 1 in the text keys: food 2 with "FoodBody%i" gives
// "FoodBody3". snprintf cuts off a key that would not fit the buffer.
std::string FoodKey(const char* format, int food)
{
    char key[32];
    std::snprintf(key, sizeof key, format, food + 1);
    return key;
}

// A price attribute that is not a whole decimal number counts as free and
// says so in the log.
int ReadPrice(const XmlNode& food)
{
    const std::string& text = food.GetAttribute("price");
    int price = 0;
    // A negative number is refused as well, since Buy calls AddMoney(-price) and a price of -5
    // would pay the player 5.
    if (!SceneXml::ParseWholeNumber(text, price) || price < 0)
    {
        DebugPrintf("FeedingState: price \"%s\" of %s is not a price; the food is free\n", text.c_str(),
                    food.GetTag().c_str());
        return 0;
    }
    return price;
}
}

FeedingState::FeedingState() = default;

FeedingState::~FeedingState()
{
    m_background.Release();
}

// An index outside 0 to 3 answers 0 instead of reading past the array.
int FeedingState::GetPrice(int food) const
{
    return food >= 0 && food < kFoodCount ? m_prices[static_cast<size_t>(food)] : 0;
}

void FeedingState::InitState()
{
    BaseState::InitState();
    SetBackState("MiniGameMenuState");
    GetButtonHud()->treatBarShown = false;
    GetInfoBox()->okShown = false;
    GetInfoBox()->GetOkButton()->SetEnabled(true);

    Pet* pet = Pet::Instance();
    pet->ClearAnimationWeights();
    AnimationManager::Instance()->LoadPetAnimations(pet, kBreathingAnimation);
    AnimationManager::Instance()->LoadPetAnimations(pet, kStandEatAnimation, kEatAnimation);
    pet->PlayAnimation(kStandEatAnimation, true, 0.0f);

    BuildScreen();
    LoadSceneXml("<PP>\\Feeding\\Feeding.xml");
    // Breathing runs beside the animation the pet is playing: it gets its weight here and
    // UpdateState advances it separately. The screen works without it.
    if (Animation* breathing = AnimationManager::Instance()->GetPetAnimation(kBreathingAnimation))
        breathing->SetWeight(1.0f);

    m_eatingSound =
        NDSSoundEngine::Instance()->GetSound(GameData::Instance()->IsDog() ? kDogEatingSound : kCatEatingSound);
    pet->SetPosition(m_scene.worldPosition.x, m_scene.worldPosition.y, m_scene.worldPosition.z);
    pet->SetOrientation(m_scene.worldRotation);
    m_loaded = true;
}

void FeedingState::BuildScreen()
{
    const bool dog = GameData::Instance()->IsDog();
    m_background.Load("<PP>\\Shared\\house_background.tga");
    m_foodMenu = std::make_unique<PcMenuBar>(dog ? "<PP>\\Feeding\\feedingicons_dog.tga"
                                                 : "<PP>\\Feeding\\feedingicons_cat.tga",
                                             kFoodCount, kFoodKeys, kMenuDepth, false);
    m_foodMenu->RegisterListener(this);

    // Kept in the scene's image table, which gives it back when the state
    // ends; a missing picture is logged there and the bowl draws nothing.
    NDSImage* foodImage = m_scene.AddImage(kFoodImageName, dog ? "<PP>\\Feeding\\food_sprite_dog.tga"
                                                               : "<PP>\\Feeding\\food_sprite_cat.tga");
    m_foodSprite = std::make_unique<ImageSprite>(foodImage, NDSIntRect(0, 0, kFoodCount * kFoodSpriteSize,
                                                                       kFoodSpriteSize),
                                                 kFoodCount, kFoodSpriteSize, kFoodSpriteSize);
    m_foodSprite->x = dog ? kDogFoodX : kCatFoodX;
    m_foodSprite->y = kFoodY;
    m_foodSprite->depth = kFoodDepth;
}

// A level without a "Food" child leaves the prices as they were. One with two children priced 10
// and 25 gives 10, 25, 0, 0.
void FeedingState::LoadScene(const XmlNode* node)
{
    BaseState::LoadScene(node);
    if (node == nullptr)
        return;
    const XmlNode* foods = node->FindChild("Food");
    if (foods == nullptr)
        return;
    // Every level that names the foods sets all four prices; a food it
    // lacks is free.
    for (int food = 0; food < kFoodCount; ++food)
        m_prices[static_cast<size_t>(food)] = food < foods->GetChildCount() ? ReadPrice(*foods->GetChild(food)) : 0;
}

// The sound is stopped before its pointer is dropped, or nothing here could stop it any more. The
// food sprite goes before the base class ends the scene, whose image table holds the sprite's
// picture.
void FeedingState::ExitState()
{
    StopEatingSound();
    m_eatingSound = nullptr;
    m_foodMenu.reset();
    m_foodSprite.reset();
    BaseState::ExitState();
}

void FeedingState::StopEatingSound()
{
    if (m_eatingSound != nullptr)
        m_eatingSound->Stop();
}

void FeedingState::UpdateState(float seconds)
{
    // When the clock answers true the rest of the frame is skipped, so neither the phase nor the
    // meal timer advances, and the eating sound must not play on meanwhile.
    if (UpdateGameClock(seconds, false))
    {
        StopEatingSound();
        return;
    }
    BaseState::UpdateState(seconds);
    StepPhase(seconds);
    Pet::Instance()->UpdateAnimation(seconds);
    if (Animation* breathing = AnimationManager::Instance()->GetPetAnimation(kBreathingAnimation))
        breathing->Update(seconds);
    SetMusic(kMusicIndoor);
}

void FeedingState::StepPhase(float seconds)
{
    switch (m_phase)
    {
    case kChoosing:
        m_foodMenu->Update(seconds);
        break;
    case kBought:
        m_foodMenu->Update(seconds);
        // This asks for the start animation alone. The change to kEatAnimation is not made here;
        // the next phase watches for it.
        Pet::Instance()->PlayAnimation(kStartEatAnimation, true, 0.0f);
        m_phase = kWaitingForEating;
        break;
    case kWaitingForEating:
        if (Pet::Instance()->GetCurrentAnimation() == kEatAnimation)
        {
            // The phase changes in the same step, so the sound starts once and the pet is fed once
            // per meal. Feeding works without the sound.
            if (m_eatingSound != nullptr)
                m_eatingSound->Play();
            PetBehaviour::Instance()->Feed(m_food);
            m_phase = kEating;
        }
        break;
    case kEating:
        m_eatTimer += seconds;
        // The meal lasts 8 seconds and a touch counts from 8 / 3, about 2.67: a touch at 2 seconds
        // does nothing, one at 3 leaves. It must begin in that frame; a finger held down since
        // earlier is not enough.
        if (m_eatTimer >= kMealSeconds ||
            (m_eatTimer >= kClickableSeconds && Input::GetValue(NDSInputMapperPW::kTouchBegan) != 0.0f))
        {
            GoBack();
            StopEatingSound();
            m_phase = kLeaving;
        }
        break;
    default:
        break;
    }
}

void FeedingState::RenderState()
{
    BaseState::RenderState();
    Pet::Instance()->Render();
    m_background.Render();
    // The bowl stays hidden until Buy has chosen its frame.
    if (m_showFood)
        m_foodSprite->Render();
    m_foodMenu->Render();
    RenderOverlay();
}

bool FeedingState::OnMessage(NDSMessageServer* sender, int messageId, int param)
{
    if (BaseState::OnMessage(sender, messageId, param))
        return true;
    if (m_phase != kChoosing || sender == nullptr || sender != m_foodMenu.get())
        return false;
    if (param < 0 || param >= kFoodCount)
        return false;
    if (messageId == sender->GetMessageId("Selected"))
    {
        Buy(param);
        return true;
    }
    if (messageId == sender->GetMessageId("Changed"))
    {
        // A refusal that waits for its OK button is not overwritten when the player moves to
        // another food. The message still counts as handled.
        if (!GetInfoBox()->okShown)
            Describe(param);
        return true;
    }
    return false;
}

void FeedingState::Buy(int food)
{
    const int price = GetPrice(food);
    GameData* career = GameData::Instance();
    // Having exactly the price is enough: 50 coins buy a food for 50 and leave 0. A refusal
    // returns before any state changes, so the phase stays kChoosing and the player can pick
    // again.
    if (career->GetMoney() < price)
    {
        ShowInfoBox(NDSTextManager::Instance()->GetText("FeedFailed").c_str(), "", nullptr, kRefusalPosition, true);
        return;
    }
    if (price > 0)
        NDSSoundEngine::Instance()->PlaySound(kPurchaseSound);
    career->AddMoney(-price);
    m_foodMenu->Close();
    GetStatisticsHud()->Open();
    GetInfoBox()->Hide();
    m_showFood = true;
    m_food = food;
    m_foodSprite->SetFrame(food);
    m_phase = kBought;
}

// The body text is a format that takes the food's title and its price, so the title has to be
// fetched first.
void FeedingState::Describe(int food)
{
    const NDSTextManager* texts = NDSTextManager::Instance();
    const std::string title = texts->GetText(FoodKey("Food%i", food).c_str());
    const std::string body = texts->FormatText(FoodKey("FoodBody%i", food).c_str(), title.c_str(), GetPrice(food));
    GetInfoBox()->ShowText(title, body, kDescriptionPosition);
}
