#pragma once

#include "graphics/RenderObject.h"

#include <memory>

class AmbientLight;
class Clump;
class Fog;
class World;
struct RpAtomic;

// The sky model around the camera, drawn first, opaque and without depth,
// lit only by its own ambient light and under its own fog. Its textures are
// prepared so that the glow pass picks the sky up.
class Skydome : public RenderObject
{
public:
    static constexpr const char* kModelFile = "<LP>\\objects\\skydome.dff";
    static constexpr const char* kTextureFolder = "<LP>\\";

    // Loads the model and adds the sky light to the world (none: the sky
    // switches no lights), which must outlive the sky dome.
    explicit Skydome(World* world);
    ~Skydome() override;
    Skydome(const Skydome&) = delete;
    Skydome& operator=(const Skydome&) = delete;

    void Serialize(Serializer& serializer, const char* name) override;
    void SetPosition(const Vector3& position) override;
    void Update(float seconds) override;
    void Render() override;
    // Tints the sky's textures again from their saved colours; the effects
    // parameters call it after they change.
    virtual void ApplyTextureSettings();

    Clump* GetClump() const { return m_clump.get(); }
    Fog* GetFog() const { return m_fog.get(); }
    AmbientLight* GetLight() const { return m_light.get(); }

private:
    static RpAtomic* RenderSkyAtomic(RpAtomic* atomic);

    std::unique_ptr<Clump> m_clump;
    std::unique_ptr<Fog> m_fog;
    std::unique_ptr<AmbientLight> m_light;
    World* m_world; // not owned
};
