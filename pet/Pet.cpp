/*
 * Keeps the one pet model, dresses it from the career's equipment and drives its animations. Breed
 * and equipment come from GameData: LoadModel picks the files by breed, then ApplyAccessories
 * composes the skin and hangs the props on bones. PlayAnimation either starts an id or queues it,
 * and UpdateAnimation, called with the elapsed seconds, starts queued ids and follow-ups, advances
 * the playing animation and moves the fade weights. Animations are held as ids and looked up in
 * AnimationManager at each use, so a breed change has to reset the ids when it swaps the tables.
 */
#include "pet/Pet.h"

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "framework/Animation.h"
#include "framework/Prop.h"
#include "pet/AnimationManager.h"
#include "pet/GameData.h"

#include <algorithm>
#include <string>

namespace
{
// Owned here: made by InstanceWithoutLoading, deleted by DestroyInstance.
Pet* g_pet = nullptr;

// LoadModel points this shortcut at the dog or the cat folder, so one prop file name finds the
// model made for the species.
constexpr const char* kAccessoriesShortcut = "<ACCESSORIES>";
constexpr const char* kPetAccessoryTextures = "<PP>\\3d\\accessories\\textures\\";
constexpr const char* kCoatMask = "<PP>\\3d\\accessories\\textures\\mask_coats.tga";
constexpr const char* kShoesMask = "<PP>\\3d\\accessories\\textures\\mask_shoes.tga";
// Every accessory prop is turned by this at its bone.
const Vector3 kDogPropOffset(51.0f, 0.0f, 0.0f);
const Vector3 kCatPropOffset(57.0f, 0.0f, 0.0f);

struct BreedFiles
{
    const char* model;
    const char* skin;
};

// Indexed by breed id. SpeciesFolder chooses the directory through IsDogBreed, so a row's files
// must belong to the species that function reports for its index. A missing row would leave null
// names, which LoadModel would append to a string.
constexpr BreedFiles kBreeds[GameData::kBreedCount] = {
    {"dog_husk.dff", "husk_01_pc.tga"}, {"dog_retr.dff", "retr_01_pc.tga"}, {"dog_dalm.dff", "dalm_01_pc.tga"},
    {"dog_germ.dff", "germ_01_pc.tga"}, {"cat_siam.dff", "siam_01_pc.tga"}, {"cat_tabb.dff", "tabb_01_pc.tga"},
    {"cat_main.dff", "main_01_pc.tga"}, {"cat_brit.dff", "brit_01_pc.tga"},
};

const char* SpeciesFolder(int breed)
{
    return GameData::IsDogBreed(breed) ? "<PP>\\3d\\dogs\\" : "<PP>\\3d\\cats\\";
}

// Coat textures by body index 1..5 and shoe textures by feet index 1..2.
constexpr const char* kCoats[] = {"coat_gemstones_sportshoes.tga", "coat_sheriff_slippers.tga",
                                  "coat_rainbow_slippers.tga", "coat_pirate_slippers.tga",
                                  "coat_hiphop_slippers.tga"};
// These files also serve as coats. The mask passed to Blend tells the two uses apart, so coat and
// shoes can come from different files.
constexpr const char* kShoes[] = {"coat_gemstones_sportshoes.tga", "coat_hiphop_slippers.tga"};

// Props by group: the files by 1-based index and the bone they sit on.
struct PropGroup
{
    int group;
    int bone;
    int count;
    const char* const* files;
};

// Body items 1 to 5 are coats painted into the skin and have no model, hence the nulls. Item 6 is
// the reverse: a prop here, and past the end of kCoats.
constexpr const char* kBodyProps[] = {nullptr, nullptr, nullptr, nullptr, nullptr, "prop_grass_skirt.dff"};
constexpr const char* kNeckProps[] = {"prop_collar_basic.dff",     "prop_collar_dogtag.dff", "prop_collar_bell.dff",
                                      "prop_collar_butterfly.dff", "prop_collar_flowers.dff", "prop_collar_hearts.dff",
                                      "prop_neck_green.dff",       "prop_neck_violet.dff",   "prop_neck_pink.dff",
                                      "prop_neck_pirate.dff",      "prop_neck_sheriff.dff",  "prop_neck_hiphop.dff"};
constexpr const char* kHatProps[] = {"prop_hat_pirate.dff", "prop_hat_sheriff.dff", "prop_hat_baseball.dff"};
constexpr const char* kFaceProps[] = {"prop_glases_starvane.dff", "prop_glases_duskpair.dff", "prop_glases_sport.dff",
                                      "prop_nose.dff"};
constexpr const char* kTailProps[] = {"prop_bow_pink.dff", "prop_bow_violet.dff", "prop_bow_gold.dff"};

// Each count must match its array, since Pick trusts it as the bound. Hat and face share bone 22,
// so both can hang there together.
constexpr PropGroup kPropGroups[] = {
    {kAccessoryBody, 11, 6, kBodyProps}, {kAccessoryNeck, 21, 12, kNeckProps}, {kAccessoryHat, 22, 3, kHatProps},
    {kAccessoryFace, 22, 4, kFaceProps}, {kAccessoryTail, 31, 3, kTailProps},
};

// When the first id ends, the second starts at once.
constexpr int kFollowUps[][2] = {{1, 0},   {3, 2},   {16, 2},  {18, 19}, {20, 21}, {25, 52}, {26, 34},
                                 {29, 0},  {30, 52}, {32, 2},  {33, 0},  {36, 37}, {45, 46}, {47, 46},
                                 {49, 50}, {51, 1},  {62, 63}, {63, 64}, {64, 0},  {65, 0},  {66, 67}};

// A breed outside the table is logged and taken as the first.
int ValidBreed(int breed, const char* operation)
{
    if (breed >= 0 && breed < GameData::kBreedCount)
        return breed;
    DebugError("%s: there is no breed %d\n", operation, breed);
    return 0;
}

// Callers test the result for null, which stands for an id without a loaded animation,
// kNoAnimation included.
Animation* PetAnimation(int id)
{
    return AnimationManager::Instance()->GetPetAnimation(id);
}

// Present only when the index lies inside the table.
const char* Pick(const char* const* table, int count, int index)
{
    // Index 0, nothing worn, gives null like an index past the end. For kShoes with count 2, index
    // 2 reads table[1] and index 3 gives null.
    return index >= 1 && index <= count ? table[index - 1] : nullptr;
}
}

Pet* Pet::Instance()
{
    Pet* pet = InstanceWithoutLoading();
    if (!pet->m_loaded)
        pet->LoadModel(GameData::Instance()->GetBreed());
    return pet;
}

Pet* Pet::InstanceWithoutLoading()
{
    // Kept to the end of the process, as the other singletons are.
    if (g_pet == nullptr)
        g_pet = new Pet();
    return g_pet;
}

// Pointers obtained earlier from Instance dangle after this; the next call builds a new pet.
void Pet::DestroyInstance()
{
    delete g_pet;
    g_pet = nullptr;
}

Pet::Pet() : m_propOffset(kDogPropOffset)
{
}

Pet::~Pet()
{
    // Release needs the model, so it runs here while the Model base is still alive.
    m_skin.Release(*this);
}

// The first matching pair wins. Chains come from repeated lookups as each animation ends: 62 leads
// to 63, then 64, then 0, which has no follow-up.
int Pet::GetFollowUp(int id)
{
    for (const auto& pair : kFollowUps)
        if (pair[0] == id)
            return pair[1];
    return kNoAnimation;
}

void Pet::Reset()
{
    Model::Reset();
    m_current = kStandAnimation;
    m_queued = kNoAnimation;
}

// The composed skin is released first because Release works on the model, which must still hold
// its data.
void Pet::Unload()
{
    m_skin.Release(*this);
    DeleteProps();
    FileSystem::Instance()->RemoveShortcut(kAccessoriesShortcut);
    Model::Unload();
    m_loaded = false;
}

// The order matters: ApplyAccessories reads m_breed, the shortcut and m_propOffset, so all three
// are set before it runs.
void Pet::LoadModel(int breed)
{
    breed = ValidBreed(breed, "Pet::LoadModel");
    const bool dog = GameData::IsDogBreed(breed);
    const std::string folder = SpeciesFolder(breed);
    const std::string model = folder + "objects\\" + kBreeds[breed].model;
    // Loading unloads first, which takes the shortcut away: it is set after.
    if (!Load(model.c_str(), (folder + "textures\\").c_str()))
        DebugError("Pet::LoadModel: the model \"%s\" has no skeleton or could not be read\n", model.c_str());
    FileSystem::Instance()->RemoveShortcut(kAccessoriesShortcut);
    FileSystem::Instance()->AddShortcut(kAccessoriesShortcut, dog ? "<PP>\\3d\\accessories\\objects\\dogs"
                                                                  : "<PP>\\3d\\accessories\\objects\\cats");
    m_breed = breed;
    // Set before the props are attached, so the first ones sit right too.
    m_propOffset = dog ? kDogPropOffset : kCatPropOffset;
    ApplyAccessories();
    // Set even if Load reported a failure, so Instance does not read the files again on each call.
    m_loaded = true;
}

// Rebuilds skin and props from nothing, so it can be called again after any change of equipment
// without old items staying on.
void Pet::ApplyAccessories()
{
    const GameData* career = GameData::Instance();
    const std::string folder = SpeciesFolder(m_breed);
    std::string skin = folder + "textures\\" + kBreeds[m_breed].skin;
    const std::string& special = career->GetSpecialTexture();
    // A special texture replaces the breed's base skin only if its file exists. Coat and shoes are
    // still blended over it.
    if (!special.empty() && FileSystem::Instance()->Exists(special))
        skin = special;

    m_skin.Release(*this);
    // If the skin cannot be read, coat and shoes are skipped but the props below are still
    // attached.
    if (m_skin.Load(skin.c_str()))
    {
        const auto& equipped = career->GetEquippedItems();
        if (const char* coat = Pick(kCoats, 5, equipped[kAccessoryBody]))
            m_skin.Blend((std::string(kPetAccessoryTextures) + coat).c_str(), kCoatMask);
        if (const char* shoes = Pick(kShoes, 2, equipped[kAccessoryFeet]))
            m_skin.Blend((std::string(kPetAccessoryTextures) + shoes).c_str(), kShoesMask);
        m_skin.ApplyTo(*this);
    }

    DeleteProps();
    for (const PropGroup& group : kPropGroups)
    {
        // Null means nothing is worn in the group or the item has no model, such as body item 3.
        const char* file = Pick(group.files, group.count, career->GetEquippedItems()[static_cast<size_t>(group.group)]);
        if (file == nullptr)
            continue;
        const std::string path = std::string(kAccessoriesShortcut) + "\\" + file;
        auto* prop = new Prop(path.c_str(), kPetAccessoryTextures, this, group.bone);
        prop->SetAngles(m_propOffset);
        AddProp(prop);
    }
}

void Pet::SetBreed(int breed)
{
    breed = ValidBreed(breed, "Pet::SetBreed");
    // The tables go first; their animations leave this model's list with them.
    AnimationManager::Instance()->Unload();
    // The ids named animations of the tables just unloaded. With no current animation, a newly
    // queued id starts at the next update.
    m_current = kNoAnimation;
    m_queued = kNoAnimation;
    m_fading = kNoAnimation;
    GameData::Instance()->SetBreed(breed);
    Unload();
    LoadModel(breed);
    AnimationManager::Instance()->Load();
}

// No current animation counts as ended, so a queue never waits for it. A looping one ends only
// through IsFinished; being at its end is not enough.
bool Pet::CurrentEnded() const
{
    const Animation* current = PetAnimation(m_current);
    if (current == nullptr)
        return true;
    return current->IsFinished() || (!current->IsLoop() && current->IsAtEnd());
}

bool Pet::IsAnimationDone() const
{
    return CurrentEnded() || IsEndFlagSet();
}

// A queued id replaces one already waiting, and its fadeSeconds is dropped: UpdateAnimation starts
// it without a fade.
void Pet::PlayAnimation(int id, bool immediate, float fadeSeconds)
{
    if (immediate)
        StartAnimation(id, fadeSeconds);
    else
        m_queued = id;
}

// Switches to id and carries over the time by which a one-shot overran its end, so chained
// animations lose none. With a fade of 0.5 and an overrun of 0.1, m_fadeLeft is 0.4, the old
// weight 0.8 and the new 0.2, and the new animation is advanced by 0.1.
void Pet::StartAnimation(int id, float fadeSeconds)
{
    Animation* next = PetAnimation(id);
    if (next == nullptr)
    {
        DebugError("Pet::PlayAnimation: animation %d is not loaded\n", id);
        // Dropping the queued id keeps UpdateAnimation from retrying it on each call; the current
        // animation stays as it was.
        m_queued = kNoAnimation;
        return;
    }
    ClearAnimationWeights();
    Animation* playing = PetAnimation(m_current);
    float overrun = 0.0f;
    if (playing != nullptr && !playing->IsLoop() && playing->IsAtEnd())
        overrun = playing->GetOvershoot();

    float weight = 1.0f;
    m_fading = kNoAnimation;
    // Restarting the current id cannot fade, since one animation would need both weights.
    if (playing != nullptr && id != m_current)
    {
        // Capped so the fade is no longer than the new animation: 0.3 asked for one lasting 0.2
        // gives 0.2.
        const float fade = std::min(fadeSeconds, next->GetDuration());
        if (fade > 0.0f)
        {
            // An overrun longer than the fade ends the fade at once; the new
            // animation still goes on by the whole overrun.
            m_fading = m_current;
            m_fadeLength = fade;
            m_fadeLeft = fade - std::min(overrun, fade);
            playing->SetWeight(m_fadeLeft / fade);
            weight = 1.0f - m_fadeLeft / fade;
        }
    }

    m_current = id;
    m_queued = kNoAnimation;
    // When id was already current, next and playing are the same object, so the overrun had to be
    // read before this restart.
    next->Restart();
    next->SetWeight(weight);
    Animation* locator = AnimationManager::Instance()->GetPetLocatorAnimation(id);
    StartRootMotion(locator);
    if (overrun > 0.0f)
    {
        next->Update(overrun);
        if (locator != nullptr)
            locator->Update(overrun);
    }
}

void Pet::UpdateAnimation(float seconds)
{
    // The queue is looked at before the follow-ups, so a requested animation wins over the
    // automatic one.
    if (m_queued != kNoAnimation && (m_current == kNoAnimation || CurrentEnded() || IsEndFlagSet()))
        StartAnimation(m_queued, 0.0f);
    // Tested afresh after a queued start: a one-shot shorter than the carried overrun has already
    // ended and moves on here. At most one follow-up starts per call.
    if (CurrentEnded() || IsEndFlagSet())
    {
        const int next = GetFollowUp(m_current);
        if (next != kNoAnimation)
            StartAnimation(next, 0.0f);
    }

    GetLocator().ResetMotion();
    if (Animation* current = PetAnimation(m_current))
        current->Update(seconds);
    GetLocator().Update(seconds);

    Animation* fading = PetAnimation(m_fading);
    if (fading == nullptr)
    {
        m_fading = kNoAnimation;
        return;
    }
    fading->Update(seconds);
    m_fadeLeft -= seconds;
    if (m_fadeLeft < 0.0f)
        m_fadeLeft = 0.0f;
    // The two weights add up to 1. With length 0.5 and 0.3 left, the old animation gets 0.6 and
    // the new 0.4.
    const float w = m_fadeLength > 0.0f ? m_fadeLeft / m_fadeLength : 0.0f;
    fading->SetWeight(w);
    if (Animation* current = PetAnimation(m_current))
        current->SetWeight(1.0f - w);
    // Cleared after the final weights 0 and 1 are set, so the old animation is left without
    // influence.
    if (m_fadeLeft <= 0.0f)
        m_fading = kNoAnimation;
}


void Pet::ApplySideTransform()
{
    if (m_current == kSlalomAnimation)
        return;
    const Vector3& at = GetPosition();
    ShowWithHeading(Vector3(at.x, m_current == kRunAnimation ? m_sideHeight : at.y, 0.0f));
}
