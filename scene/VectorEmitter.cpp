/*
 * Makes start vectors for new particles from four kinds of emitter and passes their parameters
 * through a serializer. Make turns a kind number into an object, Serialize hands over its members
 * by address inside one named section, and Emit works out a fresh vector from those members.
 * Nothing is kept between two Emit calls, so changed parameters take effect with the next one.
 */
#include "scene/VectorEmitter.h"

#include "core/MathUtil.h"
#include "core/Random.h"
#include "core/Serializer.h"

#include <cmath>

void PointEmitter::Serialize(Serializer& serializer, const char* section)
{
    serializer.BeginSection("Point Emitter", section);
    serializer.Vector("Position", &m_position);
    serializer.EndSection();
}

void BoxEmitter::Serialize(Serializer& serializer, const char* section)
{
    serializer.BeginSection("Box Emitter", section);
    serializer.Vector("Position", &m_position);
    serializer.Vector("Size", &m_size);
    serializer.EndSection();
}

Vector3 BoxEmitter::Emit()
{
    const float rx = RandomFloatSigned();
    const float ry = RandomFloatSigned();
    const float rz = RandomFloatSigned();
    // Each axis has its own draw: with size 2 on x, a draw of -0.5 moves the vector by -1 there. A
    // size of 0 pins that axis to the position.
    return m_position + Vector3(m_size.x * rx, m_size.y * ry, m_size.z * rz);
}

void SphereEmitter::Serialize(Serializer& serializer, const char* section)
{
    serializer.BeginSection("Sphere Emitter", section);
    serializer.Vector("Position", &m_position);
    serializer.Float("radius", &m_radius);
    serializer.EndSection();
}

Vector3 SphereEmitter::Emit()
{
    // t turns around the z axis and p leans away from it. The three factors form a vector of
    // length 1, so the distance from the position is the radius.
    const float t = kTwoPi * RandomFloat01();
    const float p = kPi * RandomFloat01();
    return m_position +
           Vector3(std::sin(p) * std::cos(t), std::sin(p) * std::sin(t), std::cos(p)) * m_radius;
}

void CircleEmitter::Serialize(Serializer& serializer, const char* section)
{
    serializer.BeginSection("Circle Emitter", section);
    serializer.Vector("Position", &m_position);
    serializer.Float("radius", &m_radius);
    serializer.Int("plane", &m_plane);
    serializer.EndSection();
}

Vector3 CircleEmitter::Emit()
{
    const float t = kTwoPi * RandomFloat01();
    const float c = m_radius * std::cos(t);
    const float s = m_radius * std::sin(t);
    // The plane number picks the axis that gets no offset; a number outside the enum gives the
    // centre itself.
    switch (m_plane)
    {
    case kPlaneX:
        return m_position + Vector3(0.0f, c, s);
    case kPlaneY:
        return m_position + Vector3(s, 0.0f, c);
    case kPlaneZ:
        return m_position + Vector3(c, s, 0.0f);
    default:
        return m_position;
    }
}

std::unique_ptr<VectorEmitter> VectorEmitter::Make(int type)
{
    switch (type)
    {
    case kPoint:
        return std::make_unique<PointEmitter>();
    case kBox:
        return std::make_unique<BoxEmitter>();
    case kSphere:
        return std::make_unique<SphereEmitter>();
    case kCircle:
        return std::make_unique<CircleEmitter>();
    default:
        return nullptr;
    }
}
