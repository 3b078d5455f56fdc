#pragma once

#include "core/Object.h"
#include "core/Singleton.h"
#include "core/Vector3.h"

class World;
struct RpWorld;

// Utilities on level worlds: reading and writing the pre-instanced form, and
// scaling the prelit vertex colours.
class WorldUtil : public Singleton<WorldUtil>
{
public:
    static constexpr const char* kLevelWorldPath = "<CLP>\\Objects\\level.bsp";
    static constexpr const char* kInstancedWorldPath = "<LP>\\Objects\\level.bsp.inst";

    // The level world read through the kit's file opening; null (logged)
    // when it cannot be opened or read.
    RpWorld* InstanceWorld(const char* path = kLevelWorldPath);
    // Instances the world with every sector visible and writes it.
    bool WriteInstancedWorld(RpWorld* world, const char* path = kInstancedWorldPath);
    // Every prelit red, green and blue becomes c * contrast + brightness * 255,
    // limited to 0..255; alpha stays. An instanced world is left alone.
    void ModifyVertexColors(World* world, const Vector3& contrast, const Vector3& brightness);
};

// The prelight scaling of a level, stored with its parameters.
class WorldPrelightingSettings : public Object
{
public:
    void Serialize(Serializer& serializer, const char* name) override;

    Vector3 contrast{1.0f, 1.0f, 1.0f};
    Vector3 brightness{0.0f, 0.0f, 0.0f};
};
