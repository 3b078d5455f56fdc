#pragma once

#include "core/Object.h"

#include <functional>
#include <string>

class CProgressDialog;
class World;

// The light-map tool: computes light maps for a world's sectors from the
// lights marked for static lighting, saves them as TGA images under the
// project folder ("<PP>\lightmaps\lm_<n>.tga", n counting the sectors that
// have a light map, in sector order) and loads them back. Each operation
// shows its progress in a progress dialog of its own. Afterwards only the
// lights marked for dynamic lighting stay in the renderer's world.
//
// Nothing in the game starts the operations; a developer build wires them
// to a command when needed:
//   LightMapping tool;             // or one read from settings ("Light Mapper")
//   tool.SetWorld(world);          // display-mode changes then apply at once
//   tool.CreateLightmaps(world);   // or LoadLightmaps / SaveLightmaps
class LightMapping : public Object
{
public:
    enum DisplayMode : int
    {
        kTexturesAndLightmaps = 0,
        kTextures = 1,
        kLightmaps = 2,
    };

    LightMapping();

    // Section "Light Mapper". Once read back, the display mode shows at once
    // on the world set.
    void Serialize(Serializer& serializer, const char* section) override;

    void CreateLightmaps(World* world);
    void SaveLightmaps(World* world);
    void LoadLightmaps(World* world);

    void SetWorld(World* world) { m_world = world; }
    World* GetWorld() const { return m_world; }
    int GetTextureSize() const { return m_textureSize; }
    void SetTextureSize(int size) { m_textureSize = size; }
    int GetDensity() const { return m_density; }
    void SetDensity(int density) { m_density = density; }
    int GetSupersample() const { return m_supersample; }
    void SetSupersample(int supersample) { m_supersample = supersample; }
    int GetDisplayMode() const { return m_displayMode; }
    void SetDisplayMode(int mode) { m_displayMode = mode; }

    // The light-map render style of a display mode, or 0 for a mode that
    // changes nothing.
    static int RenderStyleOf(int displayMode);
    // Sets the display mode's render style on the world (when it has one).
    void ApplyDisplayMode(World* world) const;

    // The file of the n-th sector that has a light map.
    static std::string LightMapPath(int counter);

    // Called on every progress dialog the tool makes, before it is shown
    // (the tests give it their own event source); empty by default.
    using DialogSetup = std::function<void(CProgressDialog&)>;
    static void SetDialogSetup(DialogSetup setup);

private:
    World* m_world = nullptr;
    int m_textureSize = 256;
    int m_density = 1000;
    int m_supersample = 1;
    int m_displayMode = kTexturesAndLightmaps;
};

// An uncompressed 32-bit TGA of width x height pixels (4 bytes each, rows
// top first in memory) written bottom row first. False (logged) when the
// file does not open.
bool WriteTGA(const char* path, const unsigned char* pixels, int width, int height);
// Reads an uncompressed 32-bit TGA into a raster of rasterWidth x
// rasterHeight pixels, the file's first (bottom) row into the raster's last
// row and upwards from there. Reading stops once the raster's first row is
// filled and each row gives only as many pixels as the raster is wide;
// raster pixels the file does not reach keep their values. False (logged)
// when the file does not open or is no such image.
bool LoadTGA(const char* path, unsigned char* pixels, int rasterWidth, int rasterHeight);
