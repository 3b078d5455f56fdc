#pragma once

#include "core/Object.h"
#include "core/Singleton.h"

#include <memory>

class AmbientLight;
class SubCamera;
class Serializer;

// The HUD pass: rendering moves to a sub-camera over the main camera with a
// parallel projection and its own ambient light, with the text display scaled
// to the 800 x 600 virtual screen, and everything is switched back after it.
class Hud : public Singleton<Hud>, public Object
{
public:
    // The virtual screen the HUD is laid out on.
    static constexpr float kVirtualWidth = 800.0f;
    static constexpr float kVirtualHeight = 600.0f;
    static constexpr float kNearClip = 0.1f;
    static constexpr float kFarClip = 1000.0f;
    static constexpr float kViewWindowX = 0.4f;
    static constexpr float kViewWindowY = 0.3f;

    Hud();
    ~Hud() override;

    // Makes the sub-camera over the renderer's current camera and the light
    // in the renderer's world; false without a current camera.
    virtual bool Init();
    virtual void Exit();
    virtual void Render();
    virtual void Update() {}
    void Serialize(Serializer& serializer, const char* name) override;

    void Enable() { m_enabled = true; }
    void Disable() { m_enabled = false; }
    bool IsEnabled() const { return m_enabled; }
    SubCamera* GetCamera() const { return m_camera.get(); }
    AmbientLight* GetLight() const { return m_light.get(); }
    float GetScaleX() const { return m_scaleX; }
    float GetScaleY() const { return m_scaleY; }

private:
    bool m_enabled = true;
    std::unique_ptr<SubCamera> m_camera;
    std::unique_ptr<AmbientLight> m_light;
    float m_mainWidth = 0.0f;
    float m_mainHeight = 0.0f;
    float m_scaleX = 0.0f;
    float m_scaleY = 0.0f;
};
