#pragma once

#include "core/Object.h"
#include "core/Vector3.h"
#include "scene/GenericEmitter.h"

#include <memory>

// Produces one start vector of a new particle; the kind is chosen by number.
class VectorEmitter : public Object
{
public:
    enum Type
    {
        kPoint = 0,
        kBox = 1,
        kSphere = 2,
        kCircle = 3,
    };

    static constexpr int kFallbackType = kPoint;
    static constexpr const char* kFactoryName = "VectorEmitterFactory";
    static constexpr const char* kTypeList = "combobox [Point][Box][Sphere][Circle]";
    // The emitter of the number, null for a number of no kind.
    static std::unique_ptr<VectorEmitter> Make(int type);

    virtual Vector3 Emit() = 0;
    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }

private:
    int m_type = kPoint;
};

// Always the position.
class PointEmitter : public VectorEmitter
{
public:
    void Serialize(Serializer& serializer, const char* section) override;
    Vector3 Emit() override { return m_position; }
    void SetPosition(const Vector3& position) { m_position = position; }

private:
    Vector3 m_position;
};

// Uniformly in the box of half-extents size around the position.
class BoxEmitter : public VectorEmitter
{
public:
    void Serialize(Serializer& serializer, const char* section) override;
    Vector3 Emit() override;
    void Set(const Vector3& position, const Vector3& size)
    {
        m_position = position;
        m_size = size;
    }

private:
    Vector3 m_position;
    Vector3 m_size;
};

// On the sphere of the radius around the position.
class SphereEmitter : public VectorEmitter
{
public:
    void Serialize(Serializer& serializer, const char* section) override;
    Vector3 Emit() override;
    void Set(const Vector3& position, float radius)
    {
        m_position = position;
        m_radius = radius;
    }

private:
    Vector3 m_position;
    float m_radius = 0.0f;
};

// On the circle of the radius around the position, in the plane x = 0
// (plane 0), y = 0 (plane 1) or z = 0 (plane 2).
class CircleEmitter : public VectorEmitter
{
public:
    enum Plane
    {
        kPlaneX = 0,
        kPlaneY = 1,
        kPlaneZ = 2,
    };

    void Serialize(Serializer& serializer, const char* section) override;
    Vector3 Emit() override;
    void Set(const Vector3& position, float radius, int plane)
    {
        m_position = position;
        m_radius = radius;
        m_plane = plane;
    }

private:
    Vector3 m_position;
    float m_radius = 0.0f;
    int m_plane = kPlaneY;
};

using VectorEmitterFactory = EmitterFactory<VectorEmitter>;
extern template struct EmitterFactory<VectorEmitter>;

using GenericVectorEmitter = GenericEmitter<VectorEmitter>;
extern template class GenericEmitter<VectorEmitter>;
