#pragma once

#include "core/Matrix3.h"
#include "core/Object.h"
#include "core/Singleton.h"
#include "core/Vector3.h"
#include "graphics/Camera.h"
#include "platform/rwgl/RwEngine.h"

#include <memory>
#include <vector>

struct RpWorld;
class Serializer;

namespace platform
{
class Window;
}

// Owns the renderer for the whole process: starts the engine with its
// plug-ins on the render window, picks the video mode, makes the window's
// camera, keeps the current camera and world and brackets every frame.
class RwGraphics : public Singleton<RwGraphics>
{
public:
    RwGraphics() = default;
    ~RwGraphics() override;

    // Written by the application before the window exists.
    int screenWidth = 0;
    int screenHeight = 0;
    bool fullscreen = false;

    // videoMode -1: chosen by Initialise from the screen size.
    void SetWindow(platform::Window* window, int videoMode);
    bool Initialise();
    // True when it shut a started engine down.
    bool Exit();
    bool IsStarted() const { return m_started; }

    // The window's camera: a frame raster of the screen size, less the rows a
    // bar at the window's top takes, with a z raster. It follows the render
    // window's client area from then on.
    void CreateCamera();
    void DestroyCamera();

    bool BeginFrame();
    // present: show the window camera's picture on the window.
    bool EndFrame(bool present);

    PrimaryCamera* GetPrimaryCamera() const { return m_primaryCamera.get(); }
    Camera* GetCamera() const { return m_camera; }
    RpWorld* GetWorld() const { return m_world; }
    bool IsFullscreen() const { return fullscreen; }
    platform::Window* GetWindow() const { return m_window; }
    // Client size of the render window (the screen size without a window).
    void GetWindowSize(int& width, int& height) const;

    void SetCamera(Camera* camera, bool moveIntoWorld);
    void SetWorld(RpWorld* world);
    // A RenderWare camera about to be destroyed stops being the one recorded
    // in the world, so the next switch does not read it.
    void ForgetWorldCamera(const RwCamera* camera);

    // Queries on the current camera; the pointers stay valid until the next call.
    const Vector3* GetCameraPosition();
    float GetCameraDistance(const Vector3& position);
    const Vector3* GetCameraAt();
    // Rotation of the camera frame's modelling matrix (columns right, up, at).
    const Matrix3* GetCameraRotation();
    const Matrix3* GetInverseCameraRotation();
    const Matrix3* GetCameraRotationOf(Camera* owner);
    const Vector3* GetCameraPositionOf(Camera* owner);
    const Vector3* GetCameraAtOf(Camera* owner);

    int GetNumVideoModes() const { return static_cast<int>(m_videoModes.size()); }
    const RwVideoMode* GetVideoMode(int index) const;
    // 0: 800 x 600, 1: 1024 x 768, 2: 1280 x 960; full screen only.
    void ChangeResolution(int size);

    // The mode of the screen size with the greatest depth (the first of
    // equals), else 0.
    static int ChooseVideoMode(const std::vector<RwVideoMode>& modes, int width, int height);
    const RwMetrics& GetMetrics() const { return m_metrics; }
    unsigned GetArenaSize() const { return m_arenaSize; }

private:
    void ListVideoModes();

    platform::Window* m_window = nullptr;
    int m_videoMode = -1;
    bool m_started = false;
    std::unique_ptr<PrimaryCamera> m_primaryCamera;
    Camera* m_camera = nullptr;
    Vector3 m_cameraPosition;
    Vector3 m_cameraAt;
    Matrix3 m_cameraRotation;
    Matrix3 m_inverseCameraRotation;
    RpWorld* m_world = nullptr;
    RwCamera* m_cameraInWorld = nullptr;
    std::vector<RwVideoMode> m_videoModes;
    RwMetrics m_metrics{};
    unsigned m_arenaSize = 0;
};

// Clip planes and view window of the window's camera, stored in the level's
// "display" cast.
class RwGraphicsSettings : public Object
{
public:
    void Serialize(Serializer& serializer, const char* name) override;

    float nearClip = 0.1f;
    float farClipLow = 500.0f;
    float farClipMedium = 500.0f;
    float farClipHigh = 500.0f;
    float viewX = 0.8f;
    float viewY = 0.8f;
};

extern RwGraphicsSettings g_rwGraphicsSettings;

// Prints the kit's messages through the debug log.
void RenderWareMessageHandler(int kind, const char* text);
