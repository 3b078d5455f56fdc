/*
 * Draws the pet's name and a portrait whose frame follows the pet's diagnosis, unless a chosen
 * emotion is still running. The constructor settles the breed first, because both the portrait's
 * picture and its place in the layout depend on it; then it reads the placements, builds the parts
 * and positions them. From then on Update picks the frame, and the timer started by SetEmotion
 * holds the diagnosis back. ReloadLayout repeats only the reading and placing, so the parts
 * themselves are kept.
 */
#include "states/base/PetEmotionHud.h"

#include "core/Debug.h"
#include "core/XmlNode.h"
#include "framework/gui/HudLayout.h"
#include "framework/gui/HudParts.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"
#include "graphics/TextDisplay.h"
#include "pet/GameData.h"
#include "pet/PetBehaviour.h"

namespace
{
constexpr const char* kEmotionBackgroundPicture = "<PP>\\HUD\\top_left_bar.tga";
constexpr const char* kHiddenSymbolPicture = "<PP>\\HUD\\stats_button_bg.tga";
// Indexed by breed number: dogs hold 0 to 3 and cats 4 to 7, so entries must keep this order.
constexpr const char* kPortraits[GameData::kBreedCount] = {
    "<PP>\\HUD\\dog_husky.tga", "<PP>\\HUD\\dog_retriever.tga", "<PP>\\HUD\\dog_dalmatian.tga",
    "<PP>\\HUD\\dog_shepherd.tga", "<PP>\\HUD\\cat_siam.tga",   "<PP>\\HUD\\cat_tabby.tga",
    "<PP>\\HUD\\cat_coone.tga",    "<PP>\\HUD\\cat_british.tga",
};

// The parts that take a touch.
constexpr int kBackgroundHitWidth = 308;
constexpr int kBackgroundHitHeight = 80;
constexpr int kHiddenSymbolHitWidth = 56;
constexpr int kHiddenSymbolHitHeight = 40;
// The portrait's head rises above the header and lets touches through.
constexpr int kPortraitHitTop = 86;

constexpr float kNameScale = 0.65f;

constexpr int kFrameNeutral = 0;
constexpr int kFrameWell = 1;
constexpr int kFrameIll = 2;
constexpr int kFrameUnsure = 3;
constexpr int kFrameSad = 4;
constexpr int kFrameTired = 5;

// The result indexes the layout's children as well as the picture table, so an out-of-range breed
// is logged and replaced by 0 before anything uses it.
int CareerBreed()
{
    const int breed = GameData::Instance()->GetBreed();
    if (breed >= 0 && breed < GameData::kBreedCount)
        return breed;
    DebugError("PetEmotionHud: breed %d outside 0..%d\n", breed, GameData::kBreedCount - 1);
    return 0;
}
}

PetEmotionHud::PetEmotionHud(std::string petName, int baseDepth)
    : m_petName(std::move(petName))
    , m_baseDepth(baseDepth)
    , m_breed(CareerBreed())
{
    // Needs m_breed, already set in the initialiser list, to choose the portrait's place.
    ReadLayout();
    // Image handles, so the pictures that other panels share are counted.
    m_background = MakeOwnedImageSprite(kEmotionBackgroundPicture, NDSIntRect(0, 0, 512, 128));
    m_hiddenSymbol = MakeOwnedImageSprite(kHiddenSymbolPicture, NDSIntRect(0, 0, 512, 128));
    // The strip holds six frames: 6 x 128 = 768 wide and 256 high.
    m_portrait = MakeOwnedImageSprite(PortraitPath(m_breed),
                                      NDSIntRect(0, 0, kPortraitFrames * kPortraitWidth, kPortraitHeight),
                                      kPortraitFrames, kPortraitWidth, kPortraitHeight);
    m_name = MakeTextBox(256, 64, NDSTextBox::kDefaultHorizontalAlignment, kTextAlignBottom, kNameScale);
    m_name->SetText(m_petName.c_str());
    PlaceParts();
}

// Defined here because unique_ptr needs the full sprite and text box types to delete them, and the
// header only forward-declares those.
PetEmotionHud::~PetEmotionHud() = default;

const char* PetEmotionHud::PortraitPath(int breed)
{
    return kPortraits[breed >= 0 && breed < GameData::kBreedCount ? breed : 0];
}

// Whatever the file does not place keeps its current position, which on a reload is the one read
// before.
void PetEmotionHud::ReadLayout()
{
    const HudLayout layout(kLayoutPath);
    const XmlNode* positions = layout.Find("Positions");
    if (positions == nullptr)
        return;
    const char* const tags[] = {"Background", "HiddenSymbol", "NameTextBox"};
    // The tags follow the order of the Placement values, so i covers 0 to 2 and stops before
    // kPortrait, which is read per breed below.
    for (int i = 0; i < kPortrait; ++i)
    {
        if (const XmlNode* node = layout.FindIn(positions, tags[i]))
            m_placements[i] = HudLayout::ReadPoint(*node);
    }
    const XmlNode* portraits = layout.FindIn(positions, "MotionIcon");
    if (portraits == nullptr)
        return;
    // The child's position is the breed number: breed 5 takes the sixth child.
    if (m_breed < portraits->GetChildCount())
        m_placements[kPortrait] = HudLayout::ReadPoint(*portraits->GetChild(m_breed));
    else
        DebugError("HUD layout %s: \"MotionIcon\" places no portrait of breed %d\n", kLayoutPath, m_breed);
}

void PetEmotionHud::PlaceParts()
{
    PlaceSprite(m_background.get(), m_placements[kBackground], m_baseDepth);
    PlaceSprite(m_hiddenSymbol.get(), m_placements[kHiddenSymbol], m_baseDepth);
    PlaceTextBox(m_name.get(), m_placements[kName], m_baseDepth);
    PlaceSprite(m_portrait.get(), m_placements[kPortrait], m_baseDepth);
}

void PetEmotionHud::ReloadLayout()
{
    ReadLayout();
    PlaceParts();
}

const NDSPoint3& PetEmotionHud::GetPlacement(int index) const
{
    // Static, so that the returned reference stays valid after the call.
    static const NDSPoint3 kNone;
    return index >= 0 && index < kPlacementCount ? m_placements[index] : kNone;
}

int PetEmotionHud::NeedFrame(int diagnosis)
{
    switch (diagnosis)
    {
    case kPropertyEnergy:
        return kFrameTired;
    case kPropertyConfidence:
        return kFrameUnsure;
    case kPropertyBond:
    case kPropertyRepletion:
        return kFrameSad;
    case kPropertyHealth:
        return kFrameIll;
    case kPropertyNothing:
        return kFrameWell;
    default:
        return kFrameNeutral;
    }
}

// Replaces an emotion still running. With zero seconds the next visible Update already returns to
// the diagnosis.
void PetEmotionHud::SetEmotion(int frame, float seconds)
{
    m_portrait->SetFrame(BoundedFrame(*m_portrait, frame, "PetEmotionHud::SetEmotion"));
    m_timer = seconds;
}

void PetEmotionHud::Update(float dt)
{
    // Hidden time does not count: a running emotion keeps its remaining seconds.
    if (!visible)
        return;
    // The step that uses up the timer still leaves the emotion showing. With 0.03 seconds and
    // steps of 0.02 the timer goes to 0.01, then -0.01, and the third Update shows the need.
    if (m_timer > 0.0f)
        m_timer -= dt;
    else
        m_portrait->SetFrame(NeedFrame(PetBehaviour::Instance()->GetDiagnosis()));
}

void PetEmotionHud::Render()
{
    if (!visible)
        return;
    m_background->Render();
    m_hiddenSymbol->Render();
    m_portrait->Render();
    m_name->Render();
}

bool PetEmotionHud::HitTest(int x, int y) const
{
    return m_background->Contains(x, y, 0, 0, kBackgroundHitWidth, kBackgroundHitHeight) ||
           m_hiddenSymbol->Contains(x, y, 0, 0, kHiddenSymbolHitWidth, kHiddenSymbolHitHeight) ||
           m_portrait->Contains(x, y, 0, kPortraitHitTop, m_portrait->frameWidth,
                                m_portrait->frameHeight - kPortraitHitTop);
}
