#pragma once

#include "levelgame/menu/MenuItem.h"
#include "platform/rw/RwBackend.h"

#include <string>

class AnimatedClump;
class World;

// A 3D model in a menu ("Clump"), drawn with a parallel projection in front
// of the screen. Models are loaded once per file and shared by every item
// that names the file, on any screen, through the cache that the engine's
// level states open and close (InitSystem, ShutdownSystem). A disabled item
// shows its model half transparent.
class MenuClump : public MenuItem
{
public:
    static constexpr const char* kClumpFolder = "<CP>\\Menu\\Screens\\Clumps\\";
    static constexpr const char* kTextureFolder = "<PP>\\Menu\\Screens\\Textures\\";
    static constexpr int kLoadFlags = 9;
    // The materials a menu model colours.
    static constexpr int kColouredMaterials = 2;

    MenuClump() = default;
    // Puts the shared model's colours back.
    ~MenuClump() override;

    void* HandleMessage(int, void*) override { return nullptr; }
    void Update(float seconds) override;
    void Create(XmlNode* element) override;
    void Render() override;
    Rect GetBounds() const override { return Rect(); }
    virtual void SetPosition(float x, float y, float z);
    // Null once the cache that held the model has been shut down.
    virtual AnimatedClump* GetClump() const;

    // Material colours at alpha 128 (on) or the stored colours (off).
    void SetDisabledLook(bool on);
    bool HasDisabledLook() const { return m_disabledLook; }
    float GetUniformScale() const { return m_scale; }

    // ownCamera: the models draw through a camera of their own over the
    // current one, lit by an ambient light of their own in world (when
    // given) while the world's lights are off; otherwise the current camera
    // draws them.
    static void InitSystem(bool ownCamera, World* world = nullptr);
    // Deletes the cached models: the screens that show them must be gone.
    static void ShutdownSystem();
    static bool IsSystemRunning();
    // The world whose lights the own camera's light replaces while a model
    // draws; null when none was given.
    static World* GetLightWorld();
    static int GetCachedClumpCount();

private:
    // False once the cache that held the model has been shut down.
    bool HasLiveModel() const;
    // The model drawn between the camera changes of its mode; false when a
    // camera would not begin.
    bool RenderThroughOwnCamera();
    bool RenderThroughCurrentCamera();
    void DrawModel();

    std::string m_clumpPath;
    // Shared through the cache, which owns it.
    AnimatedClump* m_clump = nullptr;
    float m_position[3] = {0.0f, 0.0f, 0.0f};
    RwRGBA m_colours[kColouredMaterials] = {};
    bool m_colourGiven[kColouredMaterials] = {false, false};
    float m_scale = 1.0f;
    bool m_disabledLook = false;
    int m_generation = 0;
};
