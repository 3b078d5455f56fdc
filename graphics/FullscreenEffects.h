#pragma once

#include <memory>
#include <vector>

class Camera;
class DeferredShaderList;
struct RwRaster;

// The level's glow pass over the opaque scene: the scene's pixels of low
// alpha are copied into a small target and blurred, the scene is smeared
// downwards into a second target with the first mirrored onto it, and both
// targets are added back onto the screen. The steps are command lists built
// from the current parameters and replayed every frame.
class FullscreenEffects
{
public:
    // The lists: A fills target 1 and ends by running B, which fills target 2;
    // C adds target 2 where the scene's alpha lets it, D adds target 1.
    enum class ListId
    {
        A,
        B,
        C,
        D,
    };

    static constexpr int kTargetSize = 256;

    FullscreenEffects();
    ~FullscreenEffects();
    FullscreenEffects(const FullscreenEffects&) = delete;
    FullscreenEffects& operator=(const FullscreenEffects&) = delete;

    // mainCamera: the camera whose picture is the scene. False, logged,
    // without it or when a target cannot be made.
    bool Init(Camera* mainCamera);
    // Deletes any lists there are and builds them from the parameters.
    void Build();
    // Ends the renderer's current camera's update for the passes and begins
    // it again afterwards; withListA false adds the targets as they stand.
    void Run(bool withListA);
    void DeleteLists();
    // Deletes the targets and the lists.
    void Shutdown();

    // Nothing runs around the effects yet; the level calls these after them.
    void PreEffectsHook() {}
    void PostEffectsHook() {}
    // Debugging aid: both targets side by side in the top half of the
    // current camera.
    void ShowRenderTargets();

    // The override when it is 0 or above, else the parameters' amount.
    float GetMotionBlurAmount() const;
    void SetMotionBlurOverride(float amount) { m_motionBlurOverride = amount; }
    float GetMotionBlurOverride() const { return m_motionBlurOverride; }
    void SetIrisKind(int kind) { m_irisKind = kind; }
    int GetIrisKind() const { return m_irisKind; }

    bool IsBuilt() const { return m_built; }
    DeferredShaderList* GetList(ListId id) const;
    Camera* GetMainCamera() const { return m_mainCamera; }
    // 1 or 2; null otherwise or before Init.
    Camera* GetRenderTarget(int index) const;

private:
    std::unique_ptr<DeferredShaderList> m_lists[4];
    Camera* m_mainCamera = nullptr; // not owned
    std::unique_ptr<Camera> m_renderTarget1;
    std::unique_ptr<Camera> m_renderTarget2;
    RwRaster* m_mainRaster = nullptr;
    // The lists' sources: the scene, target 1, target 2 and none.
    std::vector<RwRaster*> m_renderTargets;
    float m_motionBlurOverride = -1.0f;
    int m_irisKind = 0;
    bool m_built = false;
};
