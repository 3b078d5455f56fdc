#pragma once

// GLSL sources of the backend's programs.
namespace rwgl
{
extern const char* const kFragmentShader;
extern const char* const kIm2DVertexShader;
extern const char* const kIm3DVertexShader;
}

namespace rwgl
{
constexpr int kMaxBones = 64;
constexpr int kMaxLights = 8;
extern const char* const kMeshVertexShader;
}
