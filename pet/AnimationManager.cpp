/*
 * Maps numeric animation ids to the files of the current pet species and avatar character, then
 * loads those animations onto models on request. Load reads the career data once and fills two
 * id-indexed tables, picking from the constant rows below. The loading methods call it themselves
 * when needed and pass table entries to LoadOne, which fills the slot with the same id. A slot
 * owns the body animation and, where the row names one, a root-motion locator animation loaded
 * against a separate locator model. The getters only look into slots and tables, and Unload
 * empties everything, so the next Load can choose another species or character.
 */
#include "pet/AnimationManager.h"

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "framework/Animation.h"
#include "framework/Model.h"
#include "pet/GameData.h"

#include <string>

namespace
{
// Bits of a row's flags, combined with |: kLoop | kOverlay gives 3, and Load tests each bit
// separately.
constexpr unsigned char kLoop = 1;
constexpr unsigned char kOverlay = 2;

// One pet id for both species: the dogs' file, the cats' file (null: none),
// the locator file both share, and each species' flags.
struct PetRow
{
    // A null file means the species has no animation under this id; Load then stores an empty
    // entry, which LoadOne skips.
    const char* dog;
    const char* cat;
    // Null when the id has no root motion. One name serves both species, but it is looked up in
    // the current species' folder.
    const char* locator;
    // Kept per species because the same id can behave differently: id 38 loops for a dog and plays
    // once for a cat.
    unsigned char dogFlags;
    unsigned char catFlags;
};

constexpr PetRow Same(const char* file, unsigned char flags = 0, const char* locator = nullptr)
{
    return {file, file, locator, flags, flags};
}
constexpr PetRow Dog(const char* file, unsigned char flags = 0, const char* locator = nullptr)
{
    return {file, nullptr, locator, flags, 0};
}
constexpr PetRow Cat(const char* file, unsigned char flags = 0, const char* locator = nullptr)
{
    return {nullptr, file, locator, 0, flags};
}
// For ids whose file name or flags differ between the species. It takes no locator, so these rows
// never carry root motion.
constexpr PetRow Each(const char* dog, const char* cat, unsigned char dogFlags = 0, unsigned char catFlags = 0)
{
    return {dog, cat, nullptr, dogFlags, catFlags};
}

// The position in the table is the id, so inserting or removing a row in the middle renumbers
// every row after it. Too many rows fail to compile, but too few leave null rows at the end, which
// act as ids without an animation.
constexpr PetRow kPetRows[AnimationManager::kPetAnimationCount] = {
    Same("sit.anm", kLoop),                                          // 0
    Same("sit_down.anm"),                                            // 1
    Same("stand.anm"),                                               // 2
    Same("jump_ground.anm", 0, "jump_ground_pl.anm"),                // 3
    Same("stroke_L.anm"),                                            // 4
    Same("stroke_R.anm"),                                            // 5
    Same("stroke_C.anm"),                                            // 6
    Same("tickle_L.anm"),                                            // 7
    Same("tickle_R.anm"),                                            // 8
    Same("tickle_C.anm"),                                            // 9
    Same("rub_pose.anm"),                                            // 10
    Same("rub_idle.anm", kLoop),                                     // 11
    Same("rub_reaction.anm", kLoop | kOverlay),                      // 12
    Same("wash_proud.anm"),                                          // 13
    Same("wash_proud_pose.anm"),                                     // 14
    Same("breathing.anm", kLoop | kOverlay),                         // 15
    Each("stand_bark.anm", "stand_meow.anm"),                        // 16
    Each("bark.anm", "meow.anm"),                                    // 17
    Same("grab_rope.anm"),                                           // 18
    Same("stand_rope.anm"),                                          // 19
    Same("pull_back.anm"),                                           // 20
    Same("pull_backloop.anm", kLoop, "pull_backloop_pl.anm"),        // 21
    Same("pulled.anm"),                                              // 22
    Same("loose.anm"),                                               // 23
    Same("on_back.anm"),                                             // 24
    Same("lay_down.anm"),                                            // 25
    Same("roll_over.anm"),                                           // 26
    Each("give_paw.anm", "lick_paw.anm"),                            // 27
    Same("beg.anm"),                                                 // 28
    Each("sitting_bark.anm", "sitting_meow.anm"),                    // 29
    Each("laying_bark.anm", "lay_meow.anm"),                         // 30
    Each("back_bark1.anm", "onback_meow.anm"),                       // 31
    Same("sit_stand.anm"),                                           // 32
    Same("laying_sit.anm"),                                          // 33
    Same("roll_back.anm"),                                           // 34
    Same("stand_eat.anm"),                                           // 35
    Same("start_eat.anm"),                                           // 36
    Same("eat.anm", kLoop),                                          // 37
    Each("ill.anm", "ill.anm", kLoop, 0),                            // 38
    Each("tired.anm", "tired.anm", kLoop, 0),                        // 39
    Same("in_bed.anm", kLoop),                                       // 40
    Same("stand_accessorize.anm", kLoop),                            // 41
    Same("beauty_proud.anm"),                                        // 42
    Same("beauty_proud_pose.anm"),                                   // 43
    Each("petting_sit.anm", "petting_sit.anm", 0, kLoop),            // 44
    Same("select_in.anm"),                                           // 45
    Same("select_pose.anm"),                                         // 46
    Same("select_idle.anm"),                                         // 47
    Same("select_out.anm"),                                          // 48
    Same("start_run.anm", 0, "start_run_pl.anm"),                    // 49
    Same("run.anm", kLoop, "run_pl.anm"),                            // 50
    Same("stop_run.anm", 0, "stop_run_pl.anm"),                      // 51
    Same("lay.anm", kLoop),                                          // 52
    Dog("sliding_stop.anm", 0, "sliding_stop_pl.anm"),               // 53
    Dog("jump_hurdle.anm", 0, "jump_hurdle_pl.anm"),                 // 54
    Dog("jump_table.anm", 0, "jump_table_pl.anm"),                   // 55
    Dog("slalom.anm", 0, "slalom_pl.anm"),                           // 56
    Dog("run_t.anm", kLoop, "run_pl.anm"),                           // 57
    Dog("jump_ca_la.anm", 0, "jump_ca_la_pl.anm"),                   // 58
    Dog("tail_high.anm", kLoop | kOverlay),                          // 59
    Dog("tail_low.anm", kLoop | kOverlay),                           // 60
    Dog("very_ill.anm", kLoop),                                      // 61
    Cat("jump_barrel1.anm", 0, "jump_barrel1_pl.anm"),               // 62
    Cat("jump_barrel2.anm", 0, "jump_barrel2_pl.anm"),               // 63
    Cat("jump_barrel3.anm", 0, "jump_barrel3_pl.anm"),               // 64
    Cat("jump_upbarrel.anm", 0, "jump_upbarrel_pl.anm"),             // 65
    Cat("start_trot.anm", 0, "start_trot_pl.anm"),                   // 66
    Cat("trot.anm", kLoop, "trot_pl.anm"),                           // 67
    Cat("stop_trot.anm", 0, "stop_trot_pl.anm"),                     // 68
    Cat("hunt_sit.anm", kLoop),                                      // 69
    Cat("target_left.anm"),                                          // 70
    Cat("target_mid.anm"),                                           // 71
    Cat("target_right.anm"),                                         // 72
    Cat("stalk_left.anm", 0, "stalk_left_pl.anm"),                   // 73
    Cat("stalk_mid.anm", 0, "stalk_mid_pl.anm"),                     // 74
    Cat("stalk_right.anm", 0, "stalk_right_pl.anm"),                 // 75
    Cat("hunt_jump_1.anm"),                                          // 76
    Cat("hunt_jump_2.anm"),                                          // 77
    Cat("hunt_jump_3.anm"),                                          // 78
    Cat("tired_idle.anm", kLoop),                                    // 79
    Cat("ill_idle.anm", kLoop),                                      // 80
    Cat("very_ill_idle.anm", kLoop),                                 // 81
    Cat("stand_tail.anm", kLoop),                                    // 82
    Cat("sit_tail.anm", kLoop),                                      // 83
    Cat("lay_tail.anm", kLoop),                                      // 84
    Cat("tail_cycl.anm", kLoop | kOverlay),                          // 85
    Cat("tail_vert.anm", kLoop | kOverlay),                          // 86
    Cat("tail_lat.anm", kLoop | kOverlay),                           // 87
    Same("ego/neutral.anm"),                                         // 88
    Same("ego/happy.anm"),                                           // 89
    Same("ego/ill.anm"),                                             // 90
    Same("ego/nervous.anm"),                                         // 91
    Same("ego/ignore.anm"),                                          // 92
    Same("ego/tired.anm"),                                           // 93
};

// Avatar ids: the boy's file, the girl's file, the shared locator, loop.
struct AvatarRow
{
    const char* boy;
    const char* girl;
    const char* locator;
    bool loop;
};

// Indexed by avatar id in the same way. There is no overlay column, since Load sets that field to
// false for every avatar entry.
constexpr AvatarRow kAvatarRows[AnimationManager::kAvatarAnimationCount] = {
    {"dorvik_stand.anm", "lumsa_stand.anm", nullptr, false},
    {"dorvik_start_walk.anm", "lumsa_start_walk.anm", "start_walk_pl.anm", false},
    {"dorvik_walk.anm", "lumsa_walk.anm", "walk_pl.anm", true},
    {"dorvik_stop_walk.anm", "lumsa_stop_walk.anm", "stop_walk_pl.anm", false},
};

constexpr const char* kPetShortcut = "<pet>";
constexpr const char* kAvatarShortcut = "<avatar>";
// The shortcut in front lets one folder constant serve both species: for a dog, "<pet>\objects\"
// plus "sit.anm" stands for "<PP>\3d\dogs\objects\sit.anm".
constexpr const char* kPetObjects = "<pet>\\objects\\";
constexpr const char* kAvatarObjects = "<avatar>\\objects\\";

// The entry getters return a reference, so a bad id needs an object that outlives the call.
const AnimationManager::AnimationEntry kNoEntry{};

// Makes the new value win even when the name is still registered. A leftover "<pet>" that points
// to the dogs would otherwise send a cat's files to the wrong folder.
void SetShortcut(const char* name, const char* value)
{
    // A name listed twice keeps its first value, so the old one goes first.
    FileSystem::Instance()->RemoveShortcut(name);
    FileSystem::Instance()->AddShortcut(name, value);
}
}

AnimationManager::AnimationManager() = default;

// Unload reaches FileSystem while the tables are loaded, so that singleton must still exist here
// unless Unload has already run.
AnimationManager::~AnimationManager()
{
    Unload();
}

// Prepares shortcuts, locator models and tables, but reads no animation files; those wait for the
// two loading methods.
void AnimationManager::Load()
{
    // Species and character are fixed by the first call. A change in the career data has no effect
    // until Unload has cleared the flag.
    if (m_loaded)
        return;
    const GameData* career = GameData::Instance();
    const bool dog = career->IsDog();
    const bool girl = career->GetCharacter() == 1;
    SetShortcut(kPetShortcut, dog ? "<PP>\\3d\\dogs" : "<PP>\\3d\\cats");
    SetShortcut(kAvatarShortcut, "<PP>\\3d\\avatar");

    // Root-motion files are loaded against this model and not against the pet's own;
    // LoadPetAnimations hands it to LoadOne.
    m_petLocatorModel = std::make_unique<Model>();
    if (dog)
        m_petLocatorModel->Load("<PP>\\3d\\dogs\\objects\\player_locator.dff", "<PP>\\3d\\dogs\\textures\\");
    else
        m_petLocatorModel->Load("<PP>\\3d\\cats\\objects\\player_locator.dff", "<PP>\\3d\\cats\\textures\\");
    m_avatarLocatorModel = std::make_unique<Model>();
    m_avatarLocatorModel->Load("<PP>\\3d\\avatar\\objects\\player_locator.dff", "<PP>\\3d\\avatar\\textures\\");

    for (int id = 0; id < kPetAnimationCount; ++id)
    {
        const PetRow& row = kPetRows[id];
        const char* file = dog ? row.dog : row.cat;
        const unsigned char flags = dog ? row.dogFlags : row.catFlags;
        // Id 60 shows both outcomes: a dog gets "tail_low.anm" with flags 3, so loop and overlay
        // are both true, while a cat has a null file and gets the empty entry.
        m_petTable[static_cast<size_t>(id)] =
            file != nullptr ? AnimationEntry{file, row.locator, (flags & kLoop) != 0, (flags & kOverlay) != 0}
                            : AnimationEntry{};
    }
    for (int id = 0; id < kAvatarAnimationCount; ++id)
    {
        const AvatarRow& row = kAvatarRows[id];
        m_avatarTable[static_cast<size_t>(id)] = {girl ? row.girl : row.boy, row.locator, row.loop, false};
    }
    m_loaded = true;
}

// Fills the slot on first use and registers its animation with the model. Later calls for a filled
// slot read no files; they reset the weight, add the animation again and set the looping again.
void AnimationManager::LoadOne(const AnimationEntry& entry, Slot& slot, Model* model, Model* locatorModel,
                               const char* folder)
{
    // An id the species lacks is passed over without an error, so a range may span rows of the
    // other species.
    if (entry.file == nullptr || model == nullptr)
        return;
    if (slot.animation == nullptr)
    {
        auto animation = std::make_unique<Animation>();
        const std::string path = std::string(folder) + entry.file;
        if (!animation->Load(model, path.c_str(), entry.overlay ? kAnimationAdded : kAnimationNormal))
        {
            // The slot stays empty, so its getter returns null and a later call tries the file
            // again.
            DebugError("AnimationManager: could not load the animation \"%s\"\n", path.c_str());
            return;
        }
        slot.animation = std::move(animation);
        if (entry.locatorFile != nullptr)
        {
            // A missing locator is reported but does not undo the body animation. As the slot now
            // counts as filled, later calls do not retry the locator.
            auto locator = std::make_unique<Animation>();
            const std::string locatorPath = std::string(folder) + entry.locatorFile;
            if (locator->Load(locatorModel, locatorPath.c_str(), kAnimationRootMotion))
                slot.locator = std::move(locator);
            else
                DebugError("AnimationManager: could not load the locator animation \"%s\"\n", locatorPath.c_str());
        }
    }
    // At weight 0 the animation adds nothing to the pose until other code raises it.
    slot.animation->SetWeight(0.0f);
    // The slot remains the owner and the model receives a bare pointer, which is no longer valid
    // once Unload has run.
    model->AddAnimation(slot.animation.get());
    if (entry.loop)
    {
        // Body and locator must loop together, or the movement would stop while the legs keep
        // going: "run.anm" repeats along with "run_pl.anm".
        slot.animation->SetLoop(true);
        if (slot.locator != nullptr)
            slot.locator->SetLoop(true);
    }
}

// Loads the ids first to last, both included.
void AnimationManager::LoadPetAnimations(Model* model, int first, int last)
{
    if (!m_loaded)
        Load();
    // With -1 as last only one id is loaded: (37, -1) becomes 37 to 37, the "eat.anm" row.
    if (last == -1)
        last = first;
    // Checked after -1 has been replaced, so (-1, -1) is still refused. A range that is partly
    // outside the table loads nothing at all.
    if (first < 0 || last >= kPetAnimationCount || first > last)
    {
        DebugError("AnimationManager::LoadPetAnimations: no pet animations %d to %d\n", first, last);
        return;
    }
    for (int id = first; id <= last; ++id)
        LoadOne(m_petTable[static_cast<size_t>(id)], m_pet[static_cast<size_t>(id)], model, m_petLocatorModel.get(),
                kPetObjects);
}

// Takes no range: the avatar's whole table is loaded in one go.
void AnimationManager::LoadAvatarAnimations(Model* model)
{
    if (!m_loaded)
        Load();
    for (int id = 0; id < kAvatarAnimationCount; ++id)
        LoadOne(m_avatarTable[static_cast<size_t>(id)], m_avatar[static_cast<size_t>(id)], model,
                m_avatarLocatorModel.get(), kAvatarObjects);
}

// Null for an id out of range, one the species lacks, one not loaded yet or one whose file failed,
// so callers must check.
Animation* AnimationManager::GetPetAnimation(int id) const
{
    return id >= 0 && id < kPetAnimationCount ? m_pet[static_cast<size_t>(id)].animation.get() : nullptr;
}

// Can be null even when GetPetAnimation is not, because many rows have no locator and a locator
// may fail on its own.
Animation* AnimationManager::GetPetLocatorAnimation(int id) const
{
    return id >= 0 && id < kPetAnimationCount ? m_pet[static_cast<size_t>(id)].locator.get() : nullptr;
}

Animation* AnimationManager::GetAvatarAnimation(int id) const
{
    return id >= 0 && id < kAvatarAnimationCount ? m_avatar[static_cast<size_t>(id)].animation.get() : nullptr;
}

Animation* AnimationManager::GetAvatarLocatorAnimation(int id) const
{
    return id >= 0 && id < kAvatarAnimationCount ? m_avatar[static_cast<size_t>(id)].locator.get() : nullptr;
}

// Describes the id as soon as Load has run, before its file is read. The reference points into the
// table, so after Unload it shows an empty entry.
const AnimationManager::AnimationEntry& AnimationManager::GetPetEntry(int id) const
{
    return id >= 0 && id < kPetAnimationCount ? m_petTable[static_cast<size_t>(id)] : kNoEntry;
}

const AnimationManager::AnimationEntry& AnimationManager::GetAvatarEntry(int id) const
{
    return id >= 0 && id < kAvatarAnimationCount ? m_avatarTable[static_cast<size_t>(id)] : kNoEntry;
}

// May be called repeatedly, and also when nothing was loaded.
void AnimationManager::Unload()
{
    // Assigning a fresh slot destroys the animations it owned. This comes before the locator
    // models are released, since the locator animations were loaded against them.
    for (Slot& slot : m_pet)
        slot = Slot{};
    for (Slot& slot : m_avatar)
        slot = Slot{};
    m_petLocatorModel.reset();
    m_avatarLocatorModel.reset();
    // The shortcuts are registered only by Load, so without one there is nothing of ours to
    // remove.
    if (m_loaded)
    {
        FileSystem::Instance()->RemoveShortcut(kPetShortcut);
        FileSystem::Instance()->RemoveShortcut(kAvatarShortcut);
    }
    m_petTable.fill(AnimationEntry{});
    m_avatarTable.fill(AnimationEntry{});
    // Lets the next Load read the species and character again.
    m_loaded = false;
}
