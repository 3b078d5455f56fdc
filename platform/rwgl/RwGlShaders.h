#pragma once

// GLSL sources of the backend's programs.
namespace rwgl
{
extern const char* const kFragmentShader;
extern const char* const kIm2DVertexShader;
extern const char* const kIm3DVertexShader;
}
