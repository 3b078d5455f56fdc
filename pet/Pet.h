#pragma once

#include "core/Vector3.h"
#include "framework/Model.h"
#include "pet/ComposedTexture.h"

#include <memory>

class Animation;

// The one pet model of the game: the career's breed, dressed with the
// equipped accessories (coat and shoes copied into its skin, props on its
// bones), animated by the pet table's ids with a queue, automatic follow-ups
// and cross-fades, and placed on the ground of the maps or in the side view.
class Pet : public Model
{
public:
    static constexpr int kNoAnimation = -1;
    static constexpr int kStandAnimation = 2;
    static constexpr int kRunAnimation = 50;
    static constexpr int kSlalomAnimation = 56;

    // Loaded for the career's breed when it is not.
    static Pet* Instance();
    // Created when missing, left loaded or not: for a caller that loads the
    // model itself right after (a breed change), so it is not read twice.
    static Pet* InstanceWithoutLoading();
    // Tests start from a fresh pet.
    static void DestroyInstance();

    Pet();
    ~Pet() override;

    // The model's reset, then animation 2 current and nothing queued.
    void Reset() override;
    // Skin, props and "<ACCESSORIES>" go with the model; not loaded.
    void Unload() override;

    void LoadModel(int breed);
    // Skin with coat and shoes, props, from the career's equipped items.
    void ApplyAccessories();
    // Stores the breed in the career and loads its model and tables afresh.
    void SetBreed(int breed);

    // immediate: starts at once, fading from the playing animation over
    // fadeSeconds; otherwise starts when the current animation has ended.
    void PlayAnimation(int id, bool immediate, float fadeSeconds);
    void UpdateAnimation(float seconds);
    bool IsAnimationDone() const;

    // In the side view: (x, y, 0), y the side height while the run plays;
    // untouched while the slalom plays.
    void ApplySideTransform();
    void SetSideHeight(float height) { m_sideHeight = height; }
    float GetSideHeight() const { return m_sideHeight; }

    bool IsLoaded() const { return m_loaded; }
    int GetCurrentAnimation() const { return m_current; }
    int GetQueuedAnimation() const { return m_queued; }
    int GetFadingAnimation() const { return m_fading; }
    float GetFadeLeft() const { return m_fadeLeft; }
    float GetFadeLength() const { return m_fadeLength; }
    const Vector3& GetPropOffset() const { return m_propOffset; }
    Texture* GetComposedTexture() const { return m_skin.Get(); }

    // The id that follows id when it ends, or -1.
    static int GetFollowUp(int id);

private:
    void StartAnimation(int id, float fadeSeconds);
    // The current animation has run to its end (or was cut short).
    bool CurrentEnded() const;

    bool m_loaded = false;
    int m_breed = 0;
    int m_current = kNoAnimation;
    int m_queued = kNoAnimation;
    int m_fading = kNoAnimation;
    float m_fadeLeft = 0.0f;
    float m_fadeLength = 0.0f;
    ComposedTexture m_skin;
    Vector3 m_propOffset;
    float m_sideHeight = 0.0f;
};
