#pragma once

#include "platform/rw/RpClump.h"
#include "platform/rw/RpGeometry.h"
#include "platform/rw/RpWorld.h"

// A lit square grid of cells x cells quads facing -z (towards a camera at the
// origin looking along +z) at depth z, in a clump of its own inside a world,
// so lights added to the world reach it as they reach any model.
class LitGrid
{
public:
    LitGrid(int cells, float halfSize, float z)
    {
        const int side = cells + 1;
        RpGeometry* geometry = RpGeometryCreate(side * side, 2 * cells * cells,
                                                rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYLIGHT);
        RpMorphTarget* target = RpGeometryGetMorphTarget(geometry, 0);
        RwV3d* vertices = RpMorphTargetGetVertices(target);
        RwV3d* normals = RpMorphTargetGetVertexNormals(target);
        const float step = 2.0f * halfSize / static_cast<float>(cells);
        for (int row = 0; row < side; ++row)
            for (int column = 0; column < side; ++column)
            {
                const int i = row * side + column;
                vertices[i] = RwV3d{-halfSize + step * static_cast<float>(column),
                                    -halfSize + step * static_cast<float>(row), z};
                normals[i] = RwV3d{0.0f, 0.0f, -1.0f};
            }
        geometry->triangles.clear();
        for (int row = 0; row < cells; ++row)
            for (int column = 0; column < cells; ++column)
            {
                const auto corner = [&](int r, int c) { return static_cast<RwUInt16>(r * side + c); };
                geometry->triangles.push_back(
                    RpTriangle{{corner(row, column), corner(row, column + 1), corner(row + 1, column + 1)}, 0});
                geometry->triangles.push_back(
                    RpTriangle{{corner(row, column), corner(row + 1, column + 1), corner(row + 1, column)}, 0});
            }
        RpGeometryUnlock(geometry);
        RpAtomic* atomic = RpAtomicCreate();
        RpAtomicSetGeometry(atomic, geometry, 0);
        RpGeometryDestroy(geometry); // the atomic keeps its reference
        RwFrame* frame = RwFrameCreate();
        RpAtomicSetFrame(atomic, frame);
        clump = RpClumpCreate();
        RpClumpSetFrame(clump, frame);
        RpClumpAddAtomic(clump, atomic);
        const RwBBox box{{1000, 1000, 1000}, {-1000, -1000, -1000}};
        world = RpWorldCreate(&box);
        RpWorldAddClump(world, clump);
    }
    ~LitGrid()
    {
        RpClumpDestroy(clump);
        RpWorldDestroy(world);
    }
    LitGrid(const LitGrid&) = delete;
    LitGrid& operator=(const LitGrid&) = delete;

    RpClump* clump = nullptr;
    RpWorld* world = nullptr;
};
