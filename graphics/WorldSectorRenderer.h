#pragma once

class World;
struct RpWorldSector;

// Draws a level world's sectors in two passes: the opaque pass draws only the
// triangles of opaque materials, the transparent pass only those of
// transparent ones (as recorded by WorldPVS::SetupWorld).
class WorldSectorRenderer
{
public:
    enum Pass : int
    {
        kOpaquePass = 0,
        kTransparentPass = 1,
    };

    WorldSectorRenderer() = default;
    ~WorldSectorRenderer();
    WorldSectorRenderer(const WorldSectorRenderer&) = delete;
    WorldSectorRenderer& operator=(const WorldSectorRenderer&) = delete;

    // Puts the pass filter under every sector of the world.
    bool Create(World* world);
    // Gives the world its plain sector drawing back.
    void Destroy();

    // The opaque pass is drawn by WorldPVS::RenderWorld while the pass is opaque.
    void RenderOpaque() {}
    void RenderTransparent();
    static void SetPass(Pass pass) { s_pass = pass; }
    static Pass GetPass() { return s_pass; }

    static RpWorldSector* DrawSectorPass(RpWorldSector* sector);

private:
    World* m_world = nullptr;
    static inline Pass s_pass = kOpaquePass;
};
