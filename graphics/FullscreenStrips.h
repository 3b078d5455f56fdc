#pragma once

// Full-screen drawing for additive passes: a triangle strip of 16-pixel
// columns over the raster being drawn into (the renderer's current camera
// when nothing is open), texture u running 0..1 across and v 0..1 down, with
// the states already set by the caller.

// Opaque grey of the level (0..255; held to that range), at the near plane.
void DrawFullscreenStrips(float level);
// At a camera distance (held between the current camera's clip planes),
// coloured from the bytes given.
void DrawDepthStrips(float distance, int alpha, int red, int green, int blue);
