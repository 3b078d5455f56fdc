#pragma once

#include "core/Color.h"
#include "core/Object.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"

struct RpLight;
struct RwFrame;

// One renderer light with its frame and the values the editor shows. The
// renderer light exists from a successful Init until Destroy; until then the
// setters only store their values, and Init hands them over.
class Light : public Object
{
public:
    // Bits of the light flags. Only the two renderer bits reach the renderer;
    // the world reads the lighting kind when it relinks its lights.
    enum Flag : int
    {
        kLightAtomics = 1,
        kLightWorld = 2,
        kRendererFlags = kLightAtomics | kLightWorld,
        kDynamicLighting = 256,
        kStaticLighting = 512,
    };

    Light() = default;
    ~Light() override;
    Light(const Light&) = delete;
    Light& operator=(const Light&) = delete;

    // The light part of every kind's parameters.
    void Serialize(Serializer& serializer, const char* name) override;

    // Creates the renderer light (after destroying a previous one); false,
    // logged, without one.
    virtual bool Init() = 0;

    virtual void Enable(bool on);
    virtual void Disable();
    virtual bool IsEnabled() const { return m_enabled; }
    // The renderer light gets flags & kRendererFlags while enabled, else 0.
    virtual void SetFlags(int flags);
    virtual int GetFlags() const { return m_flags; }
    // The renderer light gets the colour times the intensity.
    virtual void SetColor(const Color& colour, float intensity);
    virtual const Color& GetColor() const { return m_colour; }
    virtual void SetIntensity(float intensity);
    virtual float GetIntensity() const { return m_intensity; }
    // Replaces the frame's matrix with the translation.
    virtual void SetPosition(const Vector3& position);
    virtual const Vector3& GetPosition() const { return m_position; }
    // A light does not turn unless its kind says so.
    virtual void SetRotation(const Quaternion& rotation);
    virtual const Quaternion& GetRotation() const { return m_rotation; }
    virtual RwFrame* GetFrame() const;
    virtual RpLight* GetRpLight() const { return m_light; }
    virtual bool Destroy();
    // The world keeps a light that is not in it out of the renderer's world.
    virtual void SetInWorld(bool inWorld) { m_inWorld = inWorld; }
    virtual bool IsInWorld() const { return m_inWorld; }

protected:
    // Creates the renderer light and hands it the stored colour and flags.
    bool CreateRpLight(int type);

    Color m_colour{1.0f, 1.0f, 1.0f};
    float m_intensity = 1.0f;
    Vector3 m_position;
    Quaternion m_rotation;
    int m_flags = kRendererFlags;
    bool m_enabled = true;
    bool m_inWorld = true;

private:
    RpLight* m_light = nullptr;
};
