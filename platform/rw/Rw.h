#pragma once

// The renderer kit: the operations the graphics code calls, under the names
// it calls them by, built on a CPU core and a small drawing backend.
//
// Shape of the layer:
// - CPU core (everything here): matrices and frame hierarchies, streams and
//   the chunk format, images and image formats, rasters (their pixels live on
//   the CPU in the raster's own format), textures and dictionaries, render
//   states and immediate mode. None of it includes OpenGL.
// - RwBackend (RwBackend.h): the only part that draws. The core calls it when
//   a raster is created, written (unlocked after a write lock) or destroyed,
//   when a camera begins and ends its update or clears, and for every
//   immediate-mode draw, each with a copy of the render states and the target
//   raster. The OpenGL 3.3 backend implements it; RwRecordingBackend
//   (RwRecordingBackend.h) stores every call so engine drawing can be tested
//   without a GL context. RwSetBackend installs one; the default draws nothing.
// - The open hook (RwStream.h, RwSetFileOpenHook): every file the kit opens by
//   name (file-name streams, image reads, texture reads) is opened through it,
//   so the engine routes them through its own file system.
// - Plug-in registries (RwPlugin.h): each object family carries extra data
//   that plug-ins register before objects exist (RwFrameRegisterPlugin and
//   the like, returning the data's offset from the object), with optional
//   stream callbacks that read and write it inside the object's Extension
//   chunk; unknown extension chunks are skipped by their size.
// - Scene data (RpClump.h, RpGeometry.h, RpHAnim.h, RtAnim.h, RpWorld.h,
//   RpSpline.h, RpLight.h, RwCamera.h): clumps with atomics, geometry,
//   materials and skins; hierarchies and keyframe animations; worlds of
//   sectors; splines; lights; the camera's maths. All live on the CPU and read
//   and write the kit's chunk streams; atomics and world sectors are drawn by
//   handing them to the backend (DrawAtomic, DrawWorldSector) with their
//   lights, the lighting model being described in RwBackend.h.
// - Image formats (RwImage.h, RwImageRegisterImageFormat): readers and writers
//   by file extension; BMP and DDS are built in, the engine registers TGA.

#include "platform/rw/RpClump.h"
#include "platform/rw/RpGeometry.h"
#include "platform/rw/RpHAnim.h"
#include "platform/rw/RpLight.h"
#include "platform/rw/RpSpline.h"
#include "platform/rw/RpUserData.h"
#include "platform/rw/RpUserDataPlugin.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RtAnim.h"
#include "platform/rw/RwBackend.h"
#include "platform/rw/RwCamera.h"
#include "platform/rw/RwFrame.h"
#include "platform/rw/RwImage.h"
#include "platform/rw/RwImmediate.h"
#include "platform/rw/RwMatrix.h"
#include "platform/rw/RwPlugin.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwRecordingBackend.h"
#include "platform/rw/RwRenderState.h"
#include "platform/rw/RwStream.h"
#include "platform/rw/RwTexture.h"
#include "platform/rw/RwTypes.h"
