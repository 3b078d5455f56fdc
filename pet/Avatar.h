#pragma once

#include "core/Vector3.h"
#include "framework/Model.h"
#include "pet/ComposedTexture.h"

// The player's figure on the maps and in the avatar screens: the boy or the
// girl, its skin composed from colour variants through the cloth and hair
// masks, an optional hat, eight facings and the four avatar animations.
class Avatar : public Model
{
public:
    static constexpr int kNoAnimation = -1;
    static constexpr int kStand = 0;
    static constexpr int kStartWalk = 1;
    static constexpr int kWalk = 2;
    static constexpr int kStopWalk = 3;
    static constexpr int kNoHat = 3;
    static constexpr int kDirectionCount = 8;

    // Loaded when it is not.
    static Avatar* Instance();
    // Tests start from a fresh avatar.
    static void DestroyInstance();

    Avatar() = default;
    ~Avatar() override;

    // Loads when needed, then the model's reset, standing, nothing queued.
    void Reset() override;
    // Skin and props go with the model; not loaded.
    void Unload() override;

    // Unless loaded: the character's model, its animations and skin.
    void Load();
    // Skin with the chosen cloth and hair colours, and the hat.
    void ComposeTextures();
    // Facing 0..7 to the heading; any other value faces 0 degrees.
    void SetDirection(int direction);
    static float GetDirectionHeading(int direction);

    void PlayAnimation(int id, bool immediate);
    void UpdateAnimation(float seconds);

    bool IsLoaded() const { return m_loaded; }
    int GetCurrentAnimation() const { return m_current; }
    int GetQueuedAnimation() const { return m_queued; }
    const Vector3& GetPropOffset() const { return m_propOffset; }
    Texture* GetComposedTexture() const { return m_skin.Get(); }

private:
    void StartAnimation(int id);
    bool CurrentEnded() const;

    bool m_loaded = false;
    ComposedTexture m_skin;
    Vector3 m_propOffset;
    int m_current = kNoAnimation;
    int m_queued = kNoAnimation;
};
