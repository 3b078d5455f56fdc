/*
 * Dresses and animates the player's figure on top of Model. Load reads the model of the career's
 * character, puts the avatar animations on it and calls ComposeTextures, which builds skin and hat
 * from the choices in GameData. PlayAnimation starts an animation at once or leaves it in a queue
 * of one; UpdateAnimation starts queued ones, chains the walk and advances the locator. The skin
 * has to leave the model before either is destroyed, so Unload and the destructor release it
 * first.
 */
#include "pet/Avatar.h"

#include "core/Debug.h"
#include "framework/Animation.h"
#include "framework/Prop.h"
#include "pet/AnimationManager.h"
#include "pet/GameData.h"

#include <string>

namespace
{
Avatar* g_avatar = nullptr;

constexpr int kHatBone = 25;
// Ends up in Prop::SetAngles, so these numbers are angles and not a distance.
const Vector3 kHatOffset(90.0f, 0.0f, 0.0f);
constexpr int kColourCount = 3;

// Per character (0 boy, 1 girl).
struct CharacterFiles
{
    const char* model;
    const char* skin;
    const char* clothMask;
    const char* hairMask;
    // Bare file names that ComposeTextures puts behind kVariantFolder, while skin and masks are
    // whole paths. The two lists are ordered differently: for the boy, cloth 0 and hair 1 both
    // name boy_body1_brown.tga.
    const char* cloth[kColourCount];
    const char* hair[kColourCount];
    // Only the start of a path: kHatColours adds the ending, so hat 1 gives "hat_red.dff".
    const char* hat;
};

constexpr CharacterFiles kCharacters[2] = {
    {"<PP>\\3d\\avatar\\objects\\dorvik.dff",
     "<PP>\\3d\\avatar\\textures\\boy_body.tga",
     "<PP>\\3d\\avatar\\textures\\boy_body_mask_cloth.tga",
     "<PP>\\3d\\avatar\\textures\\boy_body_mask_hair.tga.tga",
     {"boy_body1_brown.tga", "boy_body2_red.tga", "boy_body3_blond.tga"},
     {"boy_body2_red.tga", "boy_body1_brown.tga", "boy_body3_blond.tga"},
     "<PP>\\3d\\accessories\\objects\\avatar\\dorvik\\hat"},
    {"<PP>\\3d\\avatar\\objects\\lumsa.dff",
     "<PP>\\3d\\avatar\\textures\\girl_body.tga",
     "<PP>\\3d\\avatar\\textures\\girl_body_mask_cloth.tga",
     "<PP>\\3d\\avatar\\textures\\girl_body_mask_hair.tga.tga",
     {"girl_body1_brown.tga", "girl_body3_blond.tga", "girl_body2_red.tga"},
     {"girl_body2_red.tga", "girl_body1_brown.tga", "girl_body3_blond.tga"},
     "<PP>\\3d\\accessories\\objects\\avatar\\lumsa\\hat"},
};

constexpr const char* kVariantFolder = "<PP>\\3d\\avatar\\textures\\";
constexpr const char* kAvatarTextures = "<PP>\\3d\\avatar\\textures\\";
constexpr const char* kAccessoryTextures = "<PP>\\3d\\accessories\\textures\\";
constexpr const char* kHatColours[] = {"_green.dff", "_red.dff", "_blue.dff"};
// Falls by 45 degrees a step and wraps at 0: direction 5 is 180 - 225 = -45, written as 315.
constexpr float kDirectionHeadings[Avatar::kDirectionCount] = {180.0f, 135.0f, 90.0f,  45.0f,
                                                               0.0f,   315.0f, 270.0f, 225.0f};

const CharacterFiles& Character()
{
    // Anything but the girl is the boy.
    return kCharacters[GameData::Instance()->GetCharacter() == 1 ? 1 : 0];
}

Animation* AvatarAnimation(int id)
{
    return AnimationManager::Instance()->GetAvatarAnimation(id);
}
}

Avatar* Avatar::Instance()
{
    // Kept to the end of the process, as the other singletons are.
    if (g_avatar == nullptr)
        g_avatar = new Avatar();
    // Also the case after Unload, so the next call brings the figure back with the choices the
    // career holds by then.
    if (!g_avatar->m_loaded)
        g_avatar->Load();
    return g_avatar;
}

void Avatar::DestroyInstance()
{
    delete g_avatar;
    g_avatar = nullptr;
}

Avatar::~Avatar()
{
    // The Model base is destroyed after this body, so the clump can still be reached to take the
    // texture off its material.
    m_skin.Release(*this);
}

void Avatar::Reset()
{
    Load();
    Model::Reset();
    m_current = kStand;
    m_queued = kNoAnimation;
}

void Avatar::Unload()
{
    m_skin.Release(*this);
    DeleteProps();
    Model::Unload();
    m_loaded = false;
}

void Avatar::Load()
{
    if (m_loaded)
        return;
    const CharacterFiles& files = Character();
    if (!Model::Load(files.model, kAvatarTextures))
        DebugError("Avatar::Load: the model \"%s\" has no skeleton or could not be read\n", files.model);
    ClearAnimations();
    AnimationManager::Instance()->LoadAvatarAnimations(this);
    // Set before the hat is attached, so it sits right from the start.
    m_propOffset = kHatOffset;
    ComposeTextures();
    Model::Reset();
    m_current = kStand;
    m_queued = kNoAnimation;
    m_loaded = true;
}

void Avatar::ComposeTextures()
{
    const GameData* career = GameData::Instance();
    const CharacterFiles& files = Character();
    // Allows a second call after a colour or hat change: the old skin leaves the material before
    // m_skin.Load replaces it.
    m_skin.Release(*this);
    if (m_skin.Load(files.skin))
    {
        const int cloth = career->GetAvatarClothColour();
        if (cloth >= 0 && cloth < kColourCount)
            m_skin.Blend((std::string(kVariantFolder) + files.cloth[cloth]).c_str(), files.clothMask);
        const int hair = career->GetAvatarHairColour();
        if (hair >= 0 && hair < kColourCount)
            m_skin.Blend((std::string(kVariantFolder) + files.hair[hair]).c_str(), files.hairMask);
        m_skin.ApplyTo(*this);
    }
    DeleteProps();
    const int hat = career->GetAvatarHat();
    if (hat >= 0 && hat < kNoHat)
    {
        const std::string path = std::string(files.hat) + kHatColours[hat];
        auto* prop = new Prop(path.c_str(), kAccessoryTextures, this, kHatBone);
        prop->SetAngles(m_propOffset);
        AddProp(prop);
    }
}

float Avatar::GetDirectionHeading(int direction)
{
    return direction >= 0 && direction < kDirectionCount ? kDirectionHeadings[direction] : 0.0f;
}

void Avatar::SetDirection(int direction)
{
    SetHeading(GetDirectionHeading(direction));
}

void Avatar::PlayAnimation(int id, bool immediate)
{
    if (immediate)
        StartAnimation(id);
    else
        m_queued = id;
}

void Avatar::StartAnimation(int id)
{
    Animation* next = AvatarAnimation(id);
    if (next == nullptr)
    {
        DebugError("Avatar::PlayAnimation: animation %d is not loaded\n", id);
        // Dropping the request keeps UpdateAnimation from trying and logging it again on each
        // call; the current animation plays on.
        m_queued = kNoAnimation;
        return;
    }
    // Only the new animation carries weight: there is no cross-fade.
    ClearAnimationWeights();
    m_current = id;
    m_queued = kNoAnimation;
    next->Restart();
    next->SetWeight(1.0f);
    Animation* locator = AnimationManager::Instance()->GetAvatarLocatorAnimation(id);
    StartRootMotion(locator);
}

bool Avatar::CurrentEnded() const
{
    const Animation* current = AvatarAnimation(m_current);
    // A current animation that is not loaded counts as ended, or a queued one would wait for ever.
    if (current == nullptr)
        return true;
    return current->IsFinished() || (!current->IsLoop() && current->IsAtEnd()) || IsEndFlagSet();
}

void Avatar::UpdateAnimation(float seconds)
{
    // The queue goes before the fixed chain below, so a stand queued during kStartWalk replaces
    // the walk that would have followed. A looping animation gives way once it is finished or the
    // end flag is set.
    if (m_queued != kNoAnimation && (m_current == kNoAnimation || CurrentEnded()))
        StartAnimation(m_queued);
    if (m_current != kNoAnimation && CurrentEnded())
    {
        if (m_current == kStartWalk)
            StartAnimation(kWalk);
        else if (m_current == kStopWalk)
            StartAnimation(kStand);
    }
    // Cleared before the locator is advanced, so motion left from the last call is not carried
    // into this one.
    GetLocator().ResetMotion();
    if (Animation* current = AvatarAnimation(m_current))
        current->Update(seconds);
    GetLocator().Update(seconds);
}
