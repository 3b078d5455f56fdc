#pragma once

#include "core/Singleton.h"
#include "framework/NDSIntRect.h"

#include <memory>
#include <vector>

class Color;
class Light;
struct Quaternion;
class Texture;
struct RwIm2DVertex;

// The handheld layer's 2D drawing: rectangles, textured quads and line bands
// on a virtual screen of 1024 x 768 units with an integer depth from 0 (near
// clip plane) to 8192 (far clip plane), drawn at once as 2D immediate-mode
// triangles over the current camera's raster so that 2D pictures and 3D
// models share one depth buffer. It also keeps the two screens' brightness
// and the directional lights of a state's scene.
class GraphicsManager : public Singleton<GraphicsManager>
{
public:
    static constexpr int kScreenWidth = 1024;
    static constexpr int kScreenHeight = 768;
    static constexpr int kNearDepth = 0;
    static constexpr int kFarDepth = 8192;
    // Quad corners are given in sixteenths of a unit.
    static constexpr int kSubUnits = 16;
    static constexpr int kMainScreen = 0;
    static constexpr int kSubScreen = 1;
    static constexpr float kBlack = -16.0f;

    GraphicsManager();
    ~GraphicsManager() override;

    // Untextured, corners (x, y), (x + w, y), (x + w, y + h), (x, y + h).
    void DrawRect(const NDSIntRect& rect, int depth, const Color& colour);
    // corners in sixteenths of a unit, texels in raster pixels; corner i takes
    // texel i, in the order top-left, top-right, bottom-right, bottom-left of
    // the source picture. Nothing without a loaded texture.
    void DrawTexturedQuad(Texture* texture, const int corners[4][2], int depth, const int texels[4][2],
                          const Color& colour);
    // The texels of the source rectangle's corners.
    void DrawTextureQuad(Texture* texture, const int corners[4][2], int depth, const NDSIntRect& source,
                         const Color& colour);
    void DrawTextureRect(Texture* texture, const NDSIntRect& dest, int depth, const NDSIntRect& source,
                         const Color& colour);
    // The whole texture at (x, y) in its raster's size, opaque white.
    void DrawTexture(Texture* texture, int x, int y, int depth);
    // A band of the given width beside the segment, on the side of
    // (d.y, -d.x) for d = to - from: from (0, 0) to (100, 0) it covers y -w..0.
    // A segment without length has no direction and draws nothing.
    static void DrawLine(const float from[2], const float to[2], int depth, int width, const Color& colour);
    static void DrawLine(const int from[2], const int to[2], int depth, int width, const Color& colour);

    // -16 (black) .. 0 (full); screen 0 main, 1 sub. The game loop's overlay
    // does the darkening. Other screen numbers are refused with a log line.
    void SetBrightness(float value, int screen);
    float GetBrightness(int screen) const;
    // The alpha of the black overlay that the main screen's brightness asks
    // for: -b / 16 when that lies in 0 < a <= 1, otherwise 0 (nothing drawn).
    float GetDimming() const;
    // The game loop's overlay: a black rectangle over the whole screen at
    // depth 0 with the dimming alpha, when there is any.
    void DrawDimming();

    // A directional light lighting atomics and world sectors, dynamic, turned
    // by the orientation, colour at intensity 1, added to the current world
    // (kept out of any world while there is none) and kept by the manager.
    Light* AddDirectionalLight(const Quaternion& orientation, const Color& colour);
    // Takes each of the manager's lights out of its world and deletes it.
    void RemoveAllLights();
    // The manager's light at the index; null (logged) outside the list.
    Light* GetLight(int index) const;
    int GetLightCount() const { return static_cast<int>(m_lights.size()); }

    // Called before a state draws its models; nothing to do on this machine.
    void BeginRender() {}
    void BeginScene() {}

private:
    float m_brightness[2] = {0.0f, 0.0f};
    std::vector<std::unique_ptr<Light>> m_lights;
};
