#pragma once

#include "core/Singleton.h"

#include <array>
#include <memory>

class Animation;
class Model;

// Owns every skeletal animation of the pet and the avatar: maps the ids the
// game states play (pet 0..93 by species, avatar 0..3 by character) to
// files, loads them on demand onto a model, and keeps the locator animation
// whose root motion moves the model for the ids that walk or jump.
class AnimationManager : public Singleton<AnimationManager>
{
public:
    static constexpr int kPetAnimationCount = 94;
    static constexpr int kAvatarAnimationCount = 4;

    // One id's files: none where the species or character lacks it.
    struct AnimationEntry
    {
        const char* file = nullptr;
        const char* locatorFile = nullptr;
        bool loop = false;
        bool overlay = false; // played as the clump's added animation
    };

    AnimationManager();
    ~AnimationManager() override;

    // Unless loaded: the "<pet>" and "<avatar>" shortcuts, both locator
    // models and the tables for the career's breed and character.
    void Load();
    // The ids first..last (first alone when last is -1) onto the model.
    void LoadPetAnimations(Model* model, int first, int last = -1);
    void LoadAvatarAnimations(Model* model);

    Animation* GetPetAnimation(int id) const;
    bool HasPetAnimation(int id) const { return GetPetAnimation(id) != nullptr; }
    Animation* GetPetLocatorAnimation(int id) const;
    bool HasPetLocatorAnimation(int id) const { return GetPetLocatorAnimation(id) != nullptr; }
    Animation* GetAvatarAnimation(int id) const;
    Animation* GetAvatarLocatorAnimation(int id) const;
    bool HasAvatarLocatorAnimation(int id) const { return GetAvatarLocatorAnimation(id) != nullptr; }

    // Deletes the locator models and every loaded animation (they leave the
    // models that list them), removes the shortcuts; not loaded.
    void Unload();
    // The same as Unload: every state ends with it.
    void Release() { Unload(); }

    bool IsLoaded() const { return m_loaded; }
    const AnimationEntry& GetPetEntry(int id) const;
    const AnimationEntry& GetAvatarEntry(int id) const;
    Model* GetPetLocatorModel() const { return m_petLocatorModel.get(); }
    Model* GetAvatarLocatorModel() const { return m_avatarLocatorModel.get(); }

private:
    struct Slot
    {
        std::unique_ptr<Animation> animation;
        std::unique_ptr<Animation> locator;
    };

    void LoadOne(const AnimationEntry& entry, Slot& slot, Model* model, Model* locatorModel, const char* folder);

    bool m_loaded = false;
    std::unique_ptr<Model> m_avatarLocatorModel;
    std::unique_ptr<Model> m_petLocatorModel;
    std::array<AnimationEntry, kPetAnimationCount> m_petTable{};
    std::array<AnimationEntry, kAvatarAnimationCount> m_avatarTable{};
    std::array<Slot, kPetAnimationCount> m_pet;
    std::array<Slot, kAvatarAnimationCount> m_avatar;
};
