#pragma once

#include "platform/rw/RwCamera.h"

// The drawing side of a camera: between begin and end update its frame buffer
// (and z buffer) is the target of every draw.

// Null when the camera has no frame buffer or the backend cannot draw into it.
RwCamera* RwCameraBeginUpdate(RwCamera* camera);
RwCamera* RwCameraEndUpdate(RwCamera* camera);
// clearMode: RwCameraClearMode bits; colour may be null for a depth-only clear.
RwCamera* RwCameraClear(RwCamera* camera, const RwRGBA* colour, RwInt32 clearMode);
// Presents the frame buffer on the window; flags bit 0 (rwRASTERFLIPWAITVSYNC)
// waits for the display's vertical refresh.
constexpr RwUInt32 rwRASTERFLIPWAITVSYNC = 1;
RwCamera* RwCameraShowRaster(RwCamera* camera, void* device, RwUInt32 flags);

// Gives a camera, camera-texture or z raster a new size: the CPU copy and the
// backend's storage are made again at that size (contents cleared). The
// window's camera does this when the window is resized. Null for other
// rasters, sub-rasters, locked rasters and sizes out of range.
RwRaster* RwRasterResize(RwRaster* raster, RwInt32 width, RwInt32 height);
