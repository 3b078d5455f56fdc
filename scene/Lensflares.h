#pragma once

#include "core/Color.h"
#include "scene/GameElement.h"

#include <string>
#include <vector>

class Texture;

// One flare of the row: where it sits on the line from the light through
// the screen centre (0 at the light, 1 at the centre, 2 mirrored beyond),
// how large it is and how it is drawn.
struct LensFlare
{
    static constexpr float kDefaultSize = 10.0f;

    float distance = 0.0f;
    // Pixels.
    float size = kDefaultSize;
    // Shift across the line.
    float offset = 0.0f;
    // Radians.
    float rotation = 0.0f;
    // Turn with the direction of the line.
    bool doRotate = false;
    // Grow as the light nears the centre.
    bool doScale = false;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    int blendSource = 5;
    int blendDestination = 2;
    std::string textureName;
    // Belongs to the texture manager.
    Texture* texture = nullptr;
};

// Where and how one flare is drawn: its centre and size in pixels, its angle
// and its faded colour.
struct FlarePlacement
{
    float x = 0.0f;
    float y = 0.0f;
    float size = 0.0f;
    float angle = 0.0f;
    Color colour;
};

// A row of textured screen quads along the line from a light's projected
// position through the screen centre, fading as the light leaves the centre.
// The element position is the light's. Drawn after the 3D scene.
class Lensflares : public GameElement
{
public:
    static constexpr float kFadeRadius = 0.5f;
    // More flares than this in a file are refused as corrupt.
    static constexpr int kMaxFlares = 256;

    const char* GetClassName() const override { return "Lensflares"; }
    void Serialize(Serializer& serializer, const char* section) override;
    void Render() override;
    void Update(float /*seconds*/) override {}

    // The point in the current camera's view-window units (0..1 across the
    // screen, z 0); false when it lies behind the camera or there is none.
    static bool ProjectToScreen(const Vector3& point, Vector3* projected);
    // A flare for a light projected to (px, py) on a width x height screen.
    static FlarePlacement PlaceFlare(const LensFlare& flare, float px, float py, float width, float height,
                                     float fadeRadius);

    std::vector<LensFlare>& GetFlares() { return m_flares; }

private:
    std::vector<LensFlare> m_flares;
    float m_fadeRadius = kFadeRadius;
};
