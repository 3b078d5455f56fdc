#pragma once

#include "core/Color.h"
#include "core/Quaternion.h"
#include "core/Rect.h"
#include "core/Vector3.h"
#include "platform/rw/RwImmediate.h"
#include "platform/rw/RwRaster.h"

// Immediate-mode drawing: the 2D functions build screen-space vertices
// (pixels of the current target) and draw them at once; the 3D functions
// fill Immediate3DCache and flush it as one primitive. Each sets its render
// states through a local RenderStateStack, so the states are back on return.

// While false the 2D functions leave the render states alone: callers that
// set the states themselves around a batch of 2D drawing clear it.
void SetImmediate2DStates(bool apply);
bool GetImmediate2DStates();
// Read by the 3D functions; always true.
bool GetImmediate3DStates();

float Lerp(float t, float a, float b);

RwIm2DVertex MakeVertex2D(float x, float y);
// Corners (x, y), (x + w, y), (x + w, y + h), (x, y + h).
void SetQuadPositions2D(RwIm2DVertex* vertices, const Rect& rect);
void SetQuadUVs2D(RwIm2DVertex* vertices, const Rect& uvRect);
void SetVertexColour2D(RwIm2DVertex* vertices, int n, const Color& colour);

void DrawQuad2D(const Rect& rect, const Color& colour);
// colours: one per corner, in corner order.
void DrawGradientQuad2D(const Rect& rect, const Color colours[4]);
void DrawLine2D(float x1, float y1, float x2, float y2, const Color& colour);
void DrawTriangle2D(float x1, float y1, float x2, float y2, float x3, float y3, const Color& colour);
void DrawTexturedQuad2D(RwRaster* raster, const Rect& rect, const Rect& uvRect, const Color& colour);
// Drawn at a camera depth so that it shares the depth buffer with 3D drawing;
// nothing when the depth lies outside the current camera's clip planes.
void DrawTexturedQuadAtDepth(float depth, RwRaster* raster, const Rect& rect, const Rect& uvRect, const Color& colour);
void DrawBlendedQuad2D(const Rect& rect, const Color& colour);
// Turned by angle (radians) about the pivot.
void DrawRotatedTexturedQuad2D(RwRaster* raster, const Rect& rect, const Rect& uvRect, float pivotX, float pivotY,
                               float angle, const Color& colour);

void DrawLine3D(const Vector3& from, const Vector3& to, const Color& colour);
void DrawGradientLine3D(const Vector3& from, const Vector3& to, const Color& fromColour, const Color& toColour);
void DrawTriangleOutline3D(const Vector3& a, const Vector3& b, const Vector3& c, const Color& colour);
void DrawTriangle3D(const Vector3& a, const Vector3& b, const Vector3& c, const Color& colour);
void DrawGradientTriangle3D(const Vector3& a, const Vector3& b, const Vector3& c, const Color& colourA,
                            const Color& colourB, const Color& colourC);
// Additive strips, depth-tested but not written.
void DrawColouredStrip3D(const Vector3* points, const Color* colours, int n);
// uvs: u, v per point.
void DrawTexturedStrip3D(const Vector3* points, const Color* colours, RwRaster* raster, const float* uvs, int n,
                         RwTextureAddressMode addressMode);
// corners: the strip order top left, top right, bottom left, bottom right.
void DrawTexturedQuad3D(const Vector3 corners[4], RwRaster* raster, const Rect& uvRect, const Color& colour);
// A flat ring in the rotation's x-z plane, from start to end angle (radians)
// in n segments; odd vertices at the odd radius, even ones at the even radius.
void DrawRing3D(const Vector3& centre, const Quaternion& rotation, float oddRadius, float evenRadius, float startAngle,
                float endAngle, int segments, const Color& colour);
// As DrawRing3D, coloured from start over middle to end colour, odd and even
// vertices scaled by their factors, with the steps highlight and
// segments - highlight brightened.
void DrawGaugeRing3D(const Vector3& centre, const Quaternion& rotation, float oddRadius, float evenRadius,
                     float startAngle, float endAngle, int segments, const Color& startColour,
                     const Color& middleColour, const Color& endColour, const Color& oddFactor,
                     const Color& evenFactor, int highlight);
