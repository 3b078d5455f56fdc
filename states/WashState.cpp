/*
 * Runs the bath as a chain of stages: the player picks a shampoo, rubs up foam, rinses it off and
 * towels the pet dry, and a proud pose with sparkles ends it. UpdateState hands the frame to
 * StepPhase, which runs the step for m_phase; that step rubs lists of spots, raises hygiene from
 * the totals and moves m_phase on. RenderState draws the same lists, with a spot's amount as its
 * opacity. InitState must have the scene's rectangles before it creates spots, because RandomSpot
 * draws until a point lands in one. The shampoo menu reports back through OnMessage, and
 * ChooseShampoo starts the rubbing stages.
 */
#include "states/WashState.h"

#include "app/input/Input.h"
#include "core/Debug.h"
#include "core/Random.h"
#include "core/XmlNode.h"
#include "framework/Animation.h"
#include "framework/GameLoop.h"
#include "framework/NDSImage.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/NDSSoundEngine.h"
#include "framework/SwitchManager.h"
#include "framework/gui/Button.h"
#include "framework/gui/PcMenuBar.h"
#include "framework/gui/Sprite.h"
#include "framework/text/NDSTextManager.h"
#include "graphics/TextureManager.h"
#include "pet/AnimationManager.h"
#include "pet/GameData.h"
#include "pet/Pet.h"
#include "pet/PetBehaviour.h"
#include "states/base/ButtonHud.h"
#include "states/base/InfoBox.h"
#include "states/base/SceneXml.h"

#include <algorithm>
#include <cmath>
#include <string>

PW_REGISTER_CLASS(GameStateRegistry, GameState, WashState)

namespace washstate
{
constexpr const char* kBackground = "<PP>\\Wash\\WashBackground.tga";
constexpr const char* kScene = "<PP>\\Wash\\Wash.xml";
constexpr const char* kTub = "<PP>\\Wash\\Tub.tga";
constexpr const char* kCursors = "<PP>\\Wash\\Cursors.tga";
constexpr const char* kHair = "<PP>\\Wash\\hair.tga";
constexpr const char* kIcons = "<PP>\\Wash\\ShampooIcons.tga";
constexpr int kScreenWidth = 1024;
// The scene file's rectangles lie on the handheld's screen grid.
constexpr int kGridWidth = 256;
// 1024 / 256 and 768 / 192 are both 4, so a grid unit becomes a 4 x 4 block of the virtual screen.
constexpr int kGridHeight = 192;
// The frame counts must agree with the source rectangles in CreateSprites: 256 pixels of tools at
// 64 a frame give 4, and 192 pixels of dirt give 3.
constexpr int kToolFrames = 4;
constexpr int kDirtFrames = 3;
constexpr int kFoamFrames = 5;
// Hygiene one short of full: washing and rinsing each go half of the way
// there, drying the rest; the end of the bath makes it full.
constexpr int kHygieneTop = 65535;
// A frame's move of d units scrubs at volume d x d / 4.
constexpr int kScrubVolumeDivisor = 4;
constexpr int kScreenHeight = 768;
constexpr int kSpotSize = 64;
constexpr int kSparkleSize = 32;
// The wobble angles are kept in degrees; this factor turns them into radians for std::sin and
// std::cos.
constexpr float kDegrees = 3.14159265358979f / 180.0f;

// A whole decimal number; false (logged) for anything else.
bool ReadWashInt(const XmlNode& node, const char* name, int& value)
{
    const std::string& text = node.GetAttribute(name);
    if (!SceneXml::ParseWholeNumber(text, value))
    {
        DebugError("WashState: rectangle %s has no whole number \"%s\" (\"%s\")\n", node.GetTag().c_str(), name,
                   text.c_str());
        return false;
    }
    return true;
}

// A rectangle of the 256 x 192 grid on the virtual screen, cut to the
// screen: random spots are drawn on the screen only, so a part outside it
// could never be hit.
bool ReadWashRectangle(const XmlNode& node, NDSIntRect& out)
{
    // Reading stops at the first bad attribute, so a rectangle with several faults logs just one
    // of them.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    if (!ReadWashInt(node, "left", left) || !ReadWashInt(node, "top", top) || !ReadWashInt(node, "width", width) ||
        !ReadWashInt(node, "height", height))
        return false;
    // The 64-bit products keep large scene numbers from overflowing before the cut. A grid
    // rectangle of left 64, top 48, width 128, height 96 becomes 256, 192, 512, 384.
    const int64_t x0 = static_cast<int64_t>(left) * kScreenWidth / kGridWidth;
    const int64_t y0 = static_cast<int64_t>(top) * kScreenHeight / kGridHeight;
    const int64_t x1 = x0 + static_cast<int64_t>(width) * kScreenWidth / kGridWidth;
    const int64_t y1 = y0 + static_cast<int64_t>(height) * kScreenHeight / kGridHeight;
    // The edges are cut, not the size, so what remains stays in place: left -10 with width 20
    // spans -40 to 40 on the screen and is cut to 0 to 40, a width of 40.
    const int64_t cx0 = std::max<int64_t>(x0, 0);
    const int64_t cy0 = std::max<int64_t>(y0, 0);
    const int64_t cx1 = std::min<int64_t>(x1, kScreenWidth);
    const int64_t cy1 = std::min<int64_t>(y1, kScreenHeight);
    if (cx1 <= cx0 || cy1 <= cy0)
    {
        DebugError("WashState: rectangle %s (%d, %d, %d, %d) covers nothing of the screen\n", node.GetTag().c_str(),
                   left, top, width, height);
        return false;
    }
    out.Set(static_cast<int>(cx0), static_cast<int>(cy0), static_cast<int>(cx1 - cx0), static_cast<int>(cy1 - cy0));
    return true;
}

// True when the point lies within reach of the spot's centre moved by (dx, dy). It compares
// squared distances, so no root is needed, and a point exactly at the limit does not count.
bool WashNear(const WashSpot& spot, int x, int y, int dx, int dy)
{
    const int64_t ex = static_cast<int64_t>(x) - (spot.x + dx);
    const int64_t ey = static_cast<int64_t>(y) - (spot.y + dy);
    return ex * ex + ey * ey < WashState::kReachSquared;
}

float WrapWashAngle(float angle)
{
    // std::fmod keeps the sign of its first argument, so a negative result needs one more turn:
    // 725 gives 5, while -30 stays -30 and becomes 330.
    angle = std::fmod(angle, 360.0f);
    return angle < 0.0f ? angle + 360.0f : angle;
}

// May return null after logging. PlayWashVoice and StopWashVoice accept null, so a sound that is
// not there leaves the bath silent but playable.
SoundVoice* WashVoice(int id)
{
    SoundVoice* voice = NDSSoundEngine::Instance()->GetSound(id);
    if (voice == nullptr)
        DebugError("WashState: sound %d cannot be played\n", id);
    return voice;
}

void PlayWashVoice(SoundVoice* voice)
{
    if (voice != nullptr)
        voice->Play();
}

void StopWashVoice(SoundVoice* voice)
{
    if (voice != nullptr)
        voice->Stop();
}

std::unique_ptr<ImageSprite> MakeWashSprite(NDSImage* image, const NDSIntRect& source, int frames, int size)
{
    auto sprite = std::make_unique<ImageSprite>(image, source, frames, size, size);
    // The anchor is the middle of the frame, 32 for a size of 64, so a sprite's x and y are the
    // same centre that WashNear measures from.
    sprite->SetAnchor(size / 2, size / 2, -1);
    return sprite;
}
}

WashState::WashState() = default;

WashState::~WashState()
{
    // ExitState leaves the background loaded; it is released here, when the state itself goes.
    m_background.Release();
}

void WashState::InitState()
{
    BaseState::InitState();
    Pet* pet = Pet::Instance();
    AnimationManager* animations = AnimationManager::Instance();
    animations->LoadPetAnimations(pet, kProudAnimation, kBreathingAnimation);
    animations->LoadPetAnimations(pet, kStandAnimation);
    animations->LoadPetAnimations(pet, kComplainAnimation);

    SetBackState("MiniGameMenuState");
    GetButtonHud()->treatBarShown = false;

    m_background.Load(washstate::kBackground);
    // LoadScene appends to this list, so it has to be emptied before the scene is read or
    // rectangles from an earlier visit would stay in it.
    m_rectangles.clear();
    LoadSceneXml(washstate::kScene);
    if (m_rectangles.empty())
    {
        // Spots could never be placed; the whole screen keeps the bath
        // playable.
        DebugError("WashState: %s gives no rectangles for breed %d; the spots spread over the whole screen\n",
                   washstate::kScene, GameData::Instance()->GetBreed());
        m_rectangles.emplace_back(0, 0, washstate::kScreenWidth, washstate::kScreenHeight);
    }

    pet->PlayAnimation(kStandAnimation, true, 0.0f);

    CreateSprites();
    // Needs m_rectangles filled, by the scene or by the fallback above: with an empty list
    // RandomSpot would never return.
    CreateSpots();
    CreateShampooMenu();

    m_doneTimer = 0.0f;
    // The washing stage measures its gain from this value. StepWashing and StepRinsing take a new
    // one as they end, so the next stage starts from what was reached.
    m_hygieneAtStageStart = PetBehaviour::Instance()->GetProperty(kPropertyHygiene)->GetValue();
    PetBehaviour::Instance()->BeginWash();

    FetchVoices();
    pet->SetPosition(m_scene.worldPosition.x, m_scene.worldPosition.y, m_scene.worldPosition.z);
    pet->SetOrientation(m_scene.worldRotation);
    m_loaded = true;
}

void WashState::CreateSprites()
{
    auto* cursors = NDSImage::Create(washstate::kCursors);
    // Tool, dirt, foam and sparkle frames are cut from one picture. The foam sprite alone is
    // marked as its owner, so the picture is freed once, and the others must not outlive that
    // sprite.
    m_foamSprite = washstate::MakeWashSprite(cursors, NDSIntRect(0, 128, 192, 128), washstate::kFoamFrames,
                                             washstate::kSpotSize);
    m_foamSprite->owns = true;
    m_toolCursor = washstate::MakeWashSprite(cursors, NDSIntRect(0, 0, 256, 64), washstate::kToolFrames,
                                             washstate::kSpotSize);
    m_toolCursor->depth = kToolDepth;
    m_dirtSprite = washstate::MakeWashSprite(cursors, NDSIntRect(0, 64, 192, 64), washstate::kDirtFrames,
                                             washstate::kSpotSize);
    m_sparkleSprite = washstate::MakeWashSprite(cursors, NDSIntRect(192, 128, 32, 32), 1, washstate::kSparkleSize);

    int breed = GameData::Instance()->GetBreed();
    // The breed picks a column of the fur picture, 64 pixels wide, so breed 3 starts at x = 192. A
    // number outside the range would cut outside the columns, hence the fallback to 0.
    if (breed < 0 || breed >= GameData::kBreedCount)
    {
        DebugError("WashState: there is no breed %d; the first breed's fur is shown\n", breed);
        breed = 0;
    }
    m_furSprite = washstate::MakeWashSprite(NDSImage::Create(washstate::kHair),
                                            NDSIntRect(breed * washstate::kSpotSize, 0, washstate::kSpotSize,
                                                       washstate::kSpotSize),
                                            1, washstate::kSpotSize);
    m_furSprite->owns = true;

    m_tub = std::make_unique<TextureSprite>(TextureManager::Instance()->GetTexture(washstate::kTub, nullptr, false));
    m_tub->owns = true;
    m_tub->x = 0;
    m_tub->y = kTubY;
    m_tub->depth = kTubDepth;
}

// Draws points over the whole screen until one lies in a rectangle. Points are therefore spread
// evenly over the covered area, and a place where two rectangles overlap is not favoured. Small
// rectangles only cost more tries. Just the position is chosen here; the caller sets amount and
// frame where it needs them.
WashSpot WashState::RandomSpot() const
{
    WashSpot spot;
    for (;;)
    {
        const int y = RandomInt(washstate::kScreenHeight);
        const int x = RandomInt(washstate::kScreenWidth);
        const int point[2] = {x, y};
        if (std::any_of(m_rectangles.begin(), m_rectangles.end(),
                        [&](const NDSIntRect& rectangle) { return rectangle.Contains(point); }))
        {
            spot.x = x;
            spot.y = y;
            return spot;
        }
    }
}

void WashState::CreateSpots()
{
    // PetBehaviour decides how many dirt and wet fur spots there are, up to the maximum passed in,
    // while foam and sparkles have fixed counts. StepRinsing works out its span from kFoamCount,
    // so the foam list must hold exactly that many.
    const PetBehaviour* behaviour = PetBehaviour::Instance();
    m_dirtSpots.clear();
    const int dirt = behaviour->GetDirtSpotCount(kMaxDirtSpots);
    for (int i = 0; i < dirt; ++i)
    {
        WashSpot spot = RandomSpot();
        // Dirt starts at the full amount, so it is already visible while the shampoo is being
        // chosen.
        spot.amount = static_cast<float>(kFullAmount);
        spot.frame = RandomInt(washstate::kDirtFrames);
        m_dirtSpots.push_back(spot);
    }
    m_foamSpots.clear();
    for (int i = 0; i < kFoamCount; ++i)
        m_foamSpots.push_back(RandomSpot());
    m_wetFurSpots.clear();
    const int wet = behaviour->GetRinseSpotCount(kMaxWetFurSpots);
    for (int i = 0; i < wet; ++i)
        m_wetFurSpots.push_back(RandomSpot());
    m_sparkles.clear();
    for (int i = 0; i < kSparkleCount; ++i)
        m_sparkles.push_back(RandomSpot());
}

void WashState::CreateShampooMenu()
{
    const std::string keys[kShampooCount] = {kShampooKeys[0], kShampooKeys[1], kShampooKeys[2],
                                             kShampooKeys[3], kShampooKeys[4], kShampooKeys[5]};
    m_shampooMenu = std::make_unique<PcMenuBar>(washstate::kIcons, kShampooCount, keys, kMenuDepth, false);
    // The menu's "Selected" and "Changed" messages reach OnMessage through this registration.
    m_shampooMenu->RegisterListener(this);
    const GameData* career = GameData::Instance();
    // Entries the career does not own stay in the menu but are disabled, so an entry's index is
    // still its index in kShampooKeys.
    for (int i = 0; i < kShampooCount; ++i)
        if (!career->HasItem(kShampooKeys[i]))
            m_shampooMenu->DisableEntry(i);
}

void WashState::FetchVoices()
{
    m_showerVoice = washstate::WashVoice(kShowerSound);
    m_scrubVoice = washstate::WashVoice(kScrubSound);
    m_towelWithVoice = washstate::WashVoice(kTowelWithSound);
    m_towelAgainstVoice = washstate::WashVoice(kTowelAgainstSound);
    NDSSoundEngine* sounds = NDSSoundEngine::Instance();
    // The scrub and towel voices are started once per stage and keep running; the step methods
    // only move their volume. Starting at 0 keeps them silent until the first stroke. The shower
    // is left out because it sounds through the whole rinsing stage.
    sounds->SetSoundVolume(kScrubSound, 0);
    sounds->SetSoundVolume(kTowelWithSound, 0);
    sounds->SetSoundVolume(kTowelAgainstSound, 0);
}

// Adds the rectangles of the current breed, whose entry under "Breeds" is found by position, not
// by name. Each early return leaves m_rectangles without entries from here, and InitState then
// falls back to the whole screen. A bad rectangle is skipped and the rest are still used.
void WashState::LoadScene(const XmlNode* node)
{
    BaseState::LoadScene(node);
    if (node == nullptr)
        return;
    const XmlNode* breeds = node->FindChild("Breeds");
    if (breeds == nullptr)
        return;
    const int breed = GameData::Instance()->GetBreed();
    if (breed < 0 || breed >= breeds->GetChildCount())
    {
        DebugError("WashState: the scene's \"Breeds\" has no entry for breed %d\n", breed);
        return;
    }
    const XmlNode* rectangles = breeds->GetChild(breed)->FindChild("Rectangles");
    if (rectangles == nullptr)
    {
        DebugError("WashState: breed %d of the scene has no \"Rectangles\"\n", breed);
        return;
    }
    for (int i = 0; i < rectangles->GetChildCount(); ++i)
    {
        NDSIntRect rectangle;
        if (washstate::ReadWashRectangle(*rectangles->GetChild(i), rectangle))
            m_rectangles.push_back(rectangle);
    }
}

void WashState::StopVoices()
{
    washstate::StopWashVoice(m_showerVoice);
    washstate::StopWashVoice(m_scrubVoice);
    washstate::StopWashVoice(m_towelWithVoice);
    washstate::StopWashVoice(m_towelAgainstVoice);
}

void WashState::ExitState()
{
    // The voices must be stopped while the pointers are still set. After that they are just
    // cleared and not deleted, as they were fetched from the sound engine.
    StopVoices();
    m_showerVoice = nullptr;
    m_scrubVoice = nullptr;
    m_towelWithVoice = nullptr;
    m_towelAgainstVoice = nullptr;
    m_tub.reset();
    // The foam sprite owns the picture the others are cut from: it goes last.
    m_toolCursor.reset();
    m_dirtSprite.reset();
    m_sparkleSprite.reset();
    m_furSprite.reset();
    m_foamSprite.reset();
    m_shampooMenu.reset();
    BaseState::ExitState();
}

void WashState::UpdateState(float seconds)
{
    // When the game clock reports true the frame ends here, so neither the stage nor the wobble
    // moves on.
    if (UpdateGameClock(seconds, false))
        return;
    BaseState::UpdateState(seconds);
    if (Animation* breathing = AnimationManager::Instance()->GetPetAnimation(kBreathingAnimation))
    {
        breathing->SetWeight(1.0f);
        breathing->Update(seconds);
    }
    SetMusic(kMusicIndoor);
    StepPhase(seconds);
    // Wrapping each frame keeps the angles within one turn, so they do not lose float precision in
    // a long bath.
    m_wobbleAngle1 = washstate::WrapWashAngle(m_wobbleAngle1 + kWobbleSpeed1 * seconds);
    m_wobbleAngle2 = washstate::WrapWashAngle(m_wobbleAngle2 + kWobbleSpeed2 * seconds);
}

// Changes the amount of the spots near the stylus and returns the sum over the whole list, touched
// or not, which the stages compare with their targets. The rate is per tick, so the change follows
// elapsed time and not the frame rate; a negative rate wears spots away.
int WashState::Rub(std::vector<WashSpot>& spots, int stylusX, int stylusY, float rate, float seconds)
{
    int sum = 0;
    for (WashSpot& spot : spots)
    {
        // Two more tests, 5 pixels either way along the diagonal, stretch the reach. They are
        // joined by "or", so a spot near more than one of the points still changes once per frame.
        if (washstate::WashNear(spot, stylusX, stylusY, 0, 0) || washstate::WashNear(spot, stylusX, stylusY, 5, 5) ||
            washstate::WashNear(spot, stylusX, stylusY, -5, -5))
            spot.amount = std::clamp(spot.amount + rate * seconds * kTicksPerSecond, 0.0f,
                                     static_cast<float>(kFullAmount));
        sum += static_cast<int>(spot.amount);
    }
    return sum;
}

// Interpolates from the stage's starting hygiene: start 20000, gain 10000, progress 3 of 4 gives
// 27500. Progress outside 0 to total is clamped, so overshooting a target adds nothing more, and a
// total below 1 returns the start and avoids a division by zero.
int WashState::HygieneFor(int hygieneAtStart, int64_t gain, int64_t progress, int64_t total)
{
    if (total < 1)
        return hygieneAtStart;
    const int64_t p = std::clamp<int64_t>(progress, 0, total);
    return static_cast<int>(std::clamp<int64_t>(hygieneAtStart + gain * p / total, 0, kFullHygiene));
}

// Works from the value at the start of the stage, not the current one. Calling it each frame with
// a growing progress therefore does not add the same gain twice.
void WashState::SetHygiene(int64_t gain, int64_t progress, int64_t total) const
{
    PetBehaviour::Instance()->GetProperty(kPropertyHygiene)->SetValue(
        HygieneFor(m_hygieneAtStageStart, gain, progress, total));
}

void WashState::StepPhase(float seconds)
{
    if (m_phase == kWashChoosing)
    {
        // The tool cursor and last stylus position are not touched while choosing; ChooseShampoo
        // sets both before the first rubbing frame.
        m_shampooMenu->Update(seconds);
        return;
    }
    const int x = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusX));
    const int y = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusY));
    const bool touching = Input::GetValue(NDSInputMapperPW::kTouching) != 0.0f;
    const bool touchBegan = Input::GetValue(NDSInputMapperPW::kTouchBegan) != 0.0f;
    m_toolCursor->x = x;
    m_toolCursor->y = y;
    switch (m_phase)
    {
    case kWashFoaming:
        StepWashing(seconds, x, y, touching, touchBegan);
        break;
    case kWashRinsing:
        StepRinsing(seconds, x, y, touching);
        break;
    case kWashDrying:
        StepDrying(seconds, x, y, touching, touchBegan);
        break;
    case kWashDone:
        StepDone(seconds, touchBegan);
        break;
    default:
        break;
    }
    // Every frame, so a stroke is judged by the move from the frame before
    // and never by the jump from where an earlier touch or stage ended.
    m_lastStylusX = x;
    m_lastStylusY = y;
}

void WashState::StepWashing(float seconds, int x, int y, bool touching, bool touchBegan)
{
    int scrubVolume = 0;
    int foam = 0;
    if (touching)
    {
        // The frame in which a touch begins has no stroke yet, since the stylus may have landed
        // far from its last place. Otherwise a move of 6 by 8 pixels gives (36 + 64) / 4 = volume
        // 25, capped at kMaxVolume.
        if (!touchBegan)
        {
            const int64_t dx = x - m_lastStylusX;
            const int64_t dy = y - m_lastStylusY;
            scrubVolume = static_cast<int>(std::clamp<int64_t>((dx * dx + dy * dy) / washstate::kScrubVolumeDivisor, 0,
                                                               kMaxVolume));
        }
        foam = Rub(m_foamSpots, x, y, kFoamRate, seconds);
        // The sum for the dirt is ignored: foam alone decides when washing ends, even if some dirt
        // is left.
        Rub(m_dirtSpots, x, y, kDirtRate, seconds);
        // Half of the way to the top: from 20001 the gain is (65535 - 20001) / 2 = 22767, so
        // washing ends at 42768. The clamp in HygieneFor makes that exact although foam has passed
        // its target.
        SetHygiene((washstate::kHygieneTop - m_hygieneAtStageStart) / 2, foam, kFoamTarget);
    }
    // Outside the touch test, so lifting the stylus sets the volume back to 0.
    NDSSoundEngine::Instance()->SetSoundVolume(kScrubSound, scrubVolume);
    if (foam > kFoamTarget)
    {
        // Must come after SetHygiene above, so that rinsing starts from the final value of
        // washing.
        m_hygieneAtStageStart = PetBehaviour::Instance()->GetProperty(kPropertyHygiene)->GetValue();
        m_phase = kWashRinsing;
        PetBehaviour::Instance()->ShampooDone(m_shampoo);
        m_toolCursor->SetFrame(kShowerFrame);
        washstate::PlayWashVoice(m_showerVoice);
        washstate::StopWashVoice(m_scrubVoice);
    }
}

void WashState::StepRinsing(float seconds, int x, int y, bool touching)
{
    // Nothing is rubbed without a touch, so there is no new foam total to judge; the shower keeps
    // sounding.
    if (!touching)
        return;
    // Progress here counts downward: it is the span minus the foam that remains, so it grows as
    // foam goes. Foam above the span gives a negative progress, which HygieneFor treats as 0.
    constexpr int64_t kSpan = static_cast<int64_t>(kFoamCount) * kFullAmount - kFoamLeft;
    const int foam = Rub(m_foamSpots, x, y, kRinseRate, seconds);
    Rub(m_wetFurSpots, x, y, kWetRate, seconds);
    SetHygiene((washstate::kHygieneTop - m_hygieneAtStageStart) / 2, kSpan - foam, kSpan);
    if (foam < kFoamLeft)
    {
        m_hygieneAtStageStart = PetBehaviour::Instance()->GetProperty(kPropertyHygiene)->GetValue();
        PetBehaviour::Instance()->RinseDone(m_shampoo);
        m_phase = kWashDrying;
        m_toolCursor->SetFrame(kTowelFrame);
        washstate::StopWashVoice(m_showerVoice);
        washstate::PlayWashVoice(m_towelWithVoice);
        washstate::PlayWashVoice(m_towelAgainstVoice);
    }
}

void WashState::StepDrying(float seconds, int x, int y, bool touching, bool touchBegan)
{
    NDSSoundEngine* sounds = NDSSoundEngine::Instance();
    Pet* pet = Pet::Instance();
    bool withTheFur = false;
    if (touching && !touchBegan)
    {
        // Right and down count as with the fur, judged by the sum of both moves: (5, -3) gives 2
        // and is with it, (-4, 1) gives -3 and is against it. A stylus held still gives 0 and
        // counts as with it.
        withTheFur = (x - m_lastStylusX) + (y - m_lastStylusY) >= 0;
        if (!withTheFur)
            ++m_againstTheFurCount;
    }
    const int64_t left = static_cast<int64_t>(m_wetFurSpots.size()) * kWetLeftPerSpot;
    const int64_t span = kFullHygiene - left;
    int wet = 0;
    if (touching)
    {
        int towelVolume = 0;
        // The towel sounds, and the stroke is reported to PetBehaviour, only when a wet spot is
        // under the stylus. This tests the stylus point alone, without the diagonal reach that Rub
        // adds.
        if (std::any_of(m_wetFurSpots.begin(), m_wetFurSpots.end(),
                        [&](const WashSpot& spot) { return washstate::WashNear(spot, x, y, 0, 0); }))
        {
            towelVolume = kMaxVolume;
            PetBehaviour::Instance()->TowelStroke(withTheFur);
        }
        wet = Rub(m_wetFurSpots, x, y, withTheFur ? kDryWithRate : kDryAgainstRate, seconds);
        SetHygiene(washstate::kHygieneTop - m_hygieneAtStageStart, span - wet, span);
        // Both volumes are set each time, so a change of direction silences one voice as it raises
        // the other.
        sounds->SetSoundVolume(kTowelWithSound, withTheFur ? towelVolume : 0);
        sounds->SetSoundVolume(kTowelAgainstSound, withTheFur ? 0 : towelVolume);
    }
    else
    {
        sounds->SetSoundVolume(kTowelWithSound, 0);
        sounds->SetSoundVolume(kTowelAgainstSound, 0);
    }

    if (m_againstTheFurCount > kComplaintStrokes)
    {
        m_againstTheFurCount = 0;
        pet->PlayAnimation(kComplainAnimation, false, 0.0f);
        sounds->PlaySound(GameData::Instance()->IsDog() ? kDogComplaintSound : kCatComplaintSound);
    }
    if (pet->GetCurrentAnimation() == kComplainAnimation && pet->IsAnimationDone())
        pet->PlayAnimation(kStandAnimation, false, 0.0f);
    pet->UpdateAnimation(seconds);

    // The touch test is needed: without a touch, wet keeps its initial 0, and lifting the stylus
    // would look like a dry pet.
    if (touching && wet < left)
    {
        washstate::StopWashVoice(m_towelWithVoice);
        washstate::StopWashVoice(m_towelAgainstVoice);
        // The stages aim at kHygieneTop, one short of full, so the last step is set outright here.
        PetBehaviour::Instance()->GetProperty(kPropertyHygiene)->SetValue(kFullHygiene);
        m_phase = kWashDone;
        PetBehaviour::Instance()->WashDone(m_shampoo);
        pet->PlayAnimation(kProudAnimation, true, 0.0f);
        // Spreads the starting amounts evenly, so the sparkles are at different points of their
        // life and do not flash together.
        for (int i = 0; i < static_cast<int>(m_sparkles.size()); ++i)
            m_sparkles[static_cast<size_t>(i)].amount = static_cast<float>(i * kFullAmount / kSparkleCount);
        // Undoes the hiding in ChooseShampoo, now that the tool is no longer drawn in the cursor's
        // place.
        SetCursorVisible(true);
    }
}

void WashState::StepDone(float seconds, bool touchBegan)
{
    Pet* pet = Pet::Instance();
    // Sparkles and timer run only while the pose is the current animation, so the waiting time
    // starts with the pose and not with the end of drying.
    if (pet->GetCurrentAnimation() == kProudPoseAnimation)
    {
        for (WashSpot& sparkle : m_sparkles)
        {
            sparkle.amount += seconds * kSparkleRate;
            // A sparkle that has lived its full amount starts again from 0 at a new random place.
            if (sparkle.amount > static_cast<float>(kFullAmount))
            {
                const WashSpot moved = RandomSpot();
                sparkle.x = moved.x;
                sparkle.y = moved.y;
                sparkle.amount = 0.0f;
            }
        }
        m_doneTimer += seconds;
    }
    pet->UpdateAnimation(seconds);
    if (pet->GetCurrentAnimation() == kProudAnimation)
        pet->PlayAnimation(kProudPoseAnimation, false, 0.0f);

    // After kClickableSeconds a new touch ends the scene; after kDoneSeconds it ends by itself.
    // While SwitchManager refuses a switch the timer keeps its value, so the second case is tried
    // again on later frames.
    const bool over = m_doneTimer > kDoneSeconds || (m_doneTimer > kClickableSeconds && touchBegan);
    if (over && SwitchManager::Instance()->CanSwitch())
        Finish();
}

void WashState::Finish()
{
    if (!GameData::Instance()->HasExtraAccessories())
    {
        DebugPrintf("\nNo beauty item!");
        GoBack();
        return;
    }
    if (PetBehaviour::Instance()->CanPlay())
    {
        SwitchManager::Instance()->RequestSwitch("AccessoriseState", GameLoop::kMainScreen, 0);
        return;
    }
    // StepDone can call Finish again on later frames while the box is open; the flag keeps the box
    // from being built anew each time.
    if (m_cannotPlayShown)
        return;
    m_cannotPlayShown = true;
    const NDSTextManager* texts = NDSTextManager::Instance();
    const char* name = GameData::Instance()->GetPetName();
    ShowInfoBox(texts->GetText("CannotPlayBox").c_str(), texts->FormatText("CannotPlayBody", name, name).c_str(),
                GetBackState(), kCannotPlayPosition, true);
    GetInfoBox()->GetOkButton()->SetEnabled(true);
}

bool WashState::OnMessage(NDSMessageServer* sender, int messageId, int param)
{
    if (BaseState::OnMessage(sender, messageId, param))
        return true;
    // Menu messages count only during the choice, so a late one cannot restart the bath in a later
    // stage.
    if (m_phase != kWashChoosing || sender == nullptr || sender != m_shampooMenu.get())
        return false;
    // The index is used on kShampooKeys and kShampooFoamFrames further on, so it is checked before
    // either message is handled.
    if (param < 0 || param >= kShampooCount)
        return false;
    if (messageId == sender->GetMessageId("Selected"))
    {
        // Only what the career owns can be chosen, however the message came.
        if (!GameData::Instance()->HasItem(kShampooKeys[param]))
        {
            DebugPrintf("WashState: the career has no %s\n", kShampooKeys[param]);
            return true;
        }
        ChooseShampoo(param);
        return true;
    }
    // Unlike "Selected" there is no ownership test here, so a shampoo the career lacks can still
    // be described.
    if (messageId == sender->GetMessageId("Changed"))
    {
        DescribeShampoo(param);
        return true;
    }
    return false;
}

void WashState::ChooseShampoo(int shampoo)
{
    // Kept for the whole bath: ShampooDone, RinseDone and WashDone are told which shampoo was
    // used.
    m_shampoo = shampoo;
    m_shampooMenu->Close();
    SetCursorVisible(false);
    const int x = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusX));
    const int y = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusY));
    m_toolCursor->x = x;
    m_toolCursor->y = y;
    // Gives the first washing frame a position to measure from, because StepPhase does not record
    // one during the choice.
    m_lastStylusX = x;
    m_lastStylusY = y;
    // The foam takes the shampoo's colour.
    for (WashSpot& spot : m_foamSpots)
        spot.frame = kShampooFoamFrames[shampoo];
    m_foamSprite->SetFrame(kShampooFoamFrames[shampoo]);
    m_phase = kWashFoaming;
    NDSSoundEngine::Instance()->SetSoundVolume(kScrubSound, 0);
    washstate::PlayWashVoice(m_scrubVoice);
}

void WashState::DescribeShampoo(int shampoo)
{
    const NDSTextManager* texts = NDSTextManager::Instance();
    // The description's text key is the shampoo's own key with "Description" added, so a new
    // shampoo needs both texts.
    const std::string description = std::string(kShampooKeys[shampoo]) + "Description";
    GetInfoBox()->okShown = false;
    GetInfoBox()->ShowText(texts->GetText(kShampooKeys[shampoo]), texts->GetText(description.c_str()),
                           kDescriptionPosition);
}

void WashState::RenderSpots(const std::vector<WashSpot>& spots, Sprite* sprite, int depth, int maxAlpha,
                            bool wobbles, bool rotates) const
{
    if (sprite == nullptr)
        return;
    const int count = static_cast<int>(spots.size());
    sprite->depth = depth;
    for (int i = 0; i < count; ++i)
    {
        const WashSpot& spot = spots[static_cast<size_t>(i)];
        // Gives each spot its own phase, spread over a full turn: with 8 spots, spot 1 is 45
        // degrees ahead of spot 0. An empty list never enters the loop, so count is not 0 in the
        // division.
        const float step = static_cast<float>(i * 360 / count);
        sprite->SetFrame(spot.frame);
        sprite->x = spot.x;
        sprite->y = spot.y;
        if (wobbles)
        {
            // The offset stays within 4 pixels of the spot on each axis and affects only the
            // drawing; Rub still tests the spot's fixed position.
            sprite->x += static_cast<int>(std::sin((step + m_wobbleAngle1) * washstate::kDegrees) * 4.0f);
            sprite->y += static_cast<int>(std::cos((step + m_wobbleAngle2) * washstate::kDegrees) * 4.0f);
        }
        // The tilt is worked out in units of 65536 to a turn and then turned into degrees. The
        // sine swings it between -3072 and 1024 units, that is from -16.875 to 5.625 degrees.
        sprite->angle =
            rotates ? (2.0f * 1024.0f * std::sin((step + m_wobbleAngle1) * washstate::kDegrees) - 1024.0f) * 360.0f /
                          65536.0f
                    : 0.0f;
        sprite->alpha = std::max(0, static_cast<int>(static_cast<float>(maxAlpha) * spot.amount / kFullAmount));
        sprite->Render();
    }
}

void WashState::RenderSparkles() const
{
    Sprite* sprite = m_sparkleSprite.get();
    sprite->depth = kSparkleDepth;
    for (const WashSpot& sparkle : m_sparkles)
    {
        // Opacity rises and falls over a sparkle's life while its size only grows. At a quarter of
        // the full amount it is half opaque at scale 0.25, at half it is fully opaque, and at
        // three quarters it is half opaque again at scale 0.75.
        int a = static_cast<int>(2.0f * sparkle.amount);
        if (a > kFullAmount)
            a = 2 * kFullAmount - a;
        sprite->x = sparkle.x;
        sprite->y = sparkle.y;
        sprite->angle = static_cast<float>(a * 360 / 65536);
        sprite->scaleX = sparkle.amount / kFullAmount;
        sprite->scaleY = sprite->scaleX;
        sprite->alpha = std::max(0, a * Sprite::kOpaque / kFullAmount);
        sprite->Render();
    }
}

void WashState::RenderState()
{
    BaseState::RenderState();
    Pet::Instance()->Render();
    m_background.Render();
    m_tub->Render();
    // Spots are drawn only in the stages that list them. Dirt is not drawn from rinsing on, so
    // what washing left of it disappears at that change of stage.
    switch (m_phase)
    {
    case kWashChoosing:
        RenderSpots(m_dirtSpots, m_dirtSprite.get(), kSpotDepth, kSpotAlpha, false, false);
        m_shampooMenu->Render();
        break;
    case kWashFoaming:
        RenderSpots(m_dirtSpots, m_dirtSprite.get(), kSpotDepth, kSpotAlpha, false, false);
        RenderSpots(m_wetFurSpots, m_furSprite.get(), kSpotDepth, kSpotAlpha, false, false);
        RenderSpots(m_foamSpots, m_foamSprite.get(), kFoamDepth, kFoamAlpha, true, true);
        m_toolCursor->Render();
        break;
    case kWashRinsing:
        RenderSpots(m_wetFurSpots, m_furSprite.get(), kSpotDepth, kSpotAlpha, false, false);
        RenderSpots(m_foamSpots, m_foamSprite.get(), kFoamDepth, kFoamAlpha, true, true);
        m_toolCursor->Render();
        break;
    case kWashDrying:
        RenderSpots(m_wetFurSpots, m_furSprite.get(), kSpotDepth, kSpotAlpha, false, false);
        m_toolCursor->Render();
        break;
    case kWashDone:
        // The same test as in StepDone, so sparkles are not shown before they have begun to move.
        if (Pet::Instance()->GetCurrentAnimation() == kProudPoseAnimation)
            RenderSparkles();
        break;
    default:
        break;
    }
    RenderOverlay();
}
