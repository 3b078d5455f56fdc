#pragma once

#include "core/Color.h"
#include "graphics/RenderObject.h"

// When drawn, switches the renderer's fog for everything drawn after it and
// sets the current camera's fog distance. The states are not put back: the
// fog lasts until the next fog or state change.
class Fog : public RenderObject
{
public:
    enum Type : int
    {
        kLinear = 0,
        kExponential = 1,
        kExponential2 = 2,
        // Kinds of another console, drawn here as linear fog.
        kReversedExp = 3,
        kReversedExp2 = 4,
    };

    void Serialize(Serializer& serializer, const char* name) override;
    void Render() override;
    void Update(float seconds) override;

    void SetEnabled(bool enable) { m_enable = enable; }
    bool IsEnabled() const { return m_enable; }
    void SetType(int type) { m_type = type; }
    int GetType() const { return m_type; }
    void SetColor(const Color& colour) { m_colour = colour; }
    const Color& GetColor() const { return m_colour; }
    void SetDensity(float density) { m_density = density; }
    float GetDensity() const { return m_density; }
    void SetDistance(float distance) { m_distance = distance; }
    float GetDistance() const { return m_distance; }

    // The renderer's fog type for a type of ours; linear for any other number.
    static int RendererFogType(int type);

private:
    bool m_enable = false;
    int m_type = kLinear;
    Color m_colour{1.0f, 1.0f, 1.0f};
    float m_density = 0.0f;
    float m_distance = 0.0f;
    // Kept for the settings files of other consoles; never applied here.
    float m_ps2EndDistance = 500.0f;
    float m_gcStartDistance = 1000.0f;
    float m_gcEndDistance = 1000.0f;
};
