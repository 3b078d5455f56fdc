#pragma once

#include "platform/rw/RpLtMap.h"
#include "platform/rw/RwTypes.h"

#include <vector>

struct RpAtomic;
struct RpMaterial;

// Plug-ins that the renderer start-up attaches whose effects this renderer
// does not draw. Like the kit's other plug-ins they are attached when the
// program loads; each attach call reports whether its plug-in is in place.

// Material effects (bump, environment and dual-texture passes): the effect
// data of materials and the effects flag of atomics are kept as they were
// read and written back unchanged, so models pass through a read and a write
// intact; drawing uses the material's base texture and colour only.
RwBool RpMatFXPluginAttach();
// The stored effect data of a material (the extension sub-chunk's payload),
// or null when it carries none.
const std::vector<RwUInt8>* RpMatFXMaterialGetStoredData(const RpMaterial* material);

// Light maps have their own plug-in (RpLtMapPluginAttach); a stream's
// light-map data is still skipped with the other extensions the kit does not
// know, since light maps are kept in image files of their own.

// Random numbers: the engine draws them from its own seedable generator, so
// the kit's generator has nothing to hold. Always true.
RwBool RpRandomPluginAttach();
