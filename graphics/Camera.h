#pragma once

#include "core/Object.h"
#include "core/Rect.h"
#include "core/Vector3.h"

struct RwCamera;
struct RwFrame;
struct RwRaster;
class Color;

namespace platform
{
class Window;
}

// One renderer camera with its frame raster, optional depth raster and frame.
// View window and clip planes are only stored until SetViewWindow and
// SetClipPlanes hand them to the renderer.
class Camera : public Object
{
public:
    Camera() = default;
    ~Camera() override;
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    // frameDepth: 0 default, 16, 24 or 32; renderTarget: the frame raster can
    // also be drawn as a texture. Creating again without Destroy leaks the old
    // one.
    virtual bool Create(int width, int height, bool withZRaster, bool renderTarget, int frameDepth, int zDepth);
    virtual bool Destroy();
    virtual RwCamera* GetRwCamera() { return m_camera; }
    virtual float GetWidth();
    virtual float GetHeight();
    // clearMode: 1 image, 2 depth, 3 both.
    virtual bool Clear(const Color& colour, int clearMode);
    virtual bool BeginUpdate();
    virtual bool EndUpdate();
    // y is meant for a square raster: it is divided by the aspect ratio so
    // the picture stays undistorted on any raster.
    virtual void SetViewWindow(float x, float y);
    virtual void GetViewWindow(float& x, float& y);
    virtual void SetClipPlanes(float nearPlane, float farPlane);
    virtual void GetClipPlanes(float& nearPlane, float& farPlane);
    virtual void SetRasterSize(int width, int height);
    virtual RwRaster* GetFrameRaster();
    virtual RwRaster* GetZRaster();
    virtual RwFrame* GetFrame();
    virtual bool HasZRaster();

    // Of the frame's modelling matrix.
    Vector3 GetPosition();
    Vector3 GetAt();
    bool IsInUpdate() const { return m_inUpdate; }

protected:
    RwCamera* m_camera = nullptr;
    float m_viewWindowX = 0.5f;
    float m_viewWindowY = 0.5f;
    float m_nearPlane = 1.0f;
    float m_farPlane = 1000.0f;
    bool m_inUpdate = false;
};

// The window's camera: the renderer makes it and it presents the finished
// frame.
class PrimaryCamera : public Camera
{
public:
    PrimaryCamera() = default;
    ~PrimaryCamera() override;

    // True even when the renderer could not make the camera (GetRwCamera is
    // then null).
    bool Create(int width, int height, platform::Window* window);
    using Camera::Create;
    bool ShowRaster();
    platform::Window* GetWindow() const { return m_window; }

private:
    platform::Window* m_window = nullptr;
};

// A camera drawing into a rectangle of another camera's rasters (fractions of
// the parent's size), for overlays such as the HUD and the menus.
class SubCamera : public Camera
{
public:
    SubCamera() = default;
    ~SubCamera() override;

    bool Destroy() override;
    float GetWidth() override;
    float GetHeight() override;
    void SetViewWindow(float x, float y) override;
    void SetClipPlanes(float nearPlane, float farPlane) override;
    virtual bool Create(Camera* parent, const Rect& rect, bool renderTarget);
    virtual bool Recreate();
    using Camera::Create;

    // Points the own rasters at the rectangle of the parent's; again after
    // the parent's rasters change size.
    bool CreateSubRasters();
    Camera* GetParent() const { return m_parent; }
    const Rect& GetRect() const { return m_rect; }

private:
    Camera* m_parent = nullptr;
    RwRaster* m_frameSubRaster = nullptr;
    RwRaster* m_zSubRaster = nullptr;
    bool m_hasDepth = false;
    Rect m_rect;
};

// A render-target camera whose picture is laid over another camera, through
// a circular iris or enlarged about the screen centre.
class EffectsCamera : public Camera
{
public:
    explicit EffectsCamera(Camera* target) : m_target(target) {}

    bool EndUpdate() override;
    // kind 0..3 picks the iris shape; amount 0 (picture fully shown) .. 255.
    void RenderIris(int kind, float amount);
    void RenderScaled(float scale);
    Camera* GetTarget() const { return m_target; }
    float fadeAlpha = 0.25f;

private:
    Camera* m_target = nullptr;
};

// A render-target camera whose picture is smeared over another camera when
// its update ends.
class MotionBlurCamera : public Camera
{
public:
    explicit MotionBlurCamera(Camera* target) : m_target(target) {}

    bool EndUpdate() override;
    Camera* GetTarget() const { return m_target; }
    float blur = 0.25f;

private:
    Camera* m_target = nullptr;
};
