/*
 * Holds the GLSL sources of the renderer as string constants: one fragment shader and three vertex
 * shaders that feed it. Each vertex shader writes the same five outputs, a smooth and a flat
 * colour, two sets of texture coordinates and a camera depth, and these must match the fragment
 * shader's inputs in name and type or linking fails. All three negate y, because targets store the
 * top row first. In the mesh shader the attribute locations must agree with MeshFor, and the array
 * sizes limit how many bones and lights a draw can use.
 */
#include "platform/rwgl/RwGlShaders.h"

namespace rwgl
{
// Shared by every program: flat or Gouraud colour, optional texture, vertex
// alpha, alpha test on the 8-bit alpha, and fog by camera depth.
const char* const kFragmentShader = R"(#version 330 core
in vec4 vColour;
flat in vec4 vFlatColour;
in vec2 vUv;
in vec2 vLightMapUv;
in float vDepth;
uniform int uFlat;
uniform int uTextured;
uniform sampler2D uTexture;
uniform int uVertexAlpha;
uniform int uAlphaFunc;
uniform int uAlphaRef;
uniform int uFogType;
uniform vec4 uFogColour;
uniform float uFogDensity;
uniform float uFogStart;
uniform float uFogEnd;
uniform int uLightMapStyle;
uniform sampler2D uLightMap;
out vec4 fragColour;

bool AlphaPasses(float alpha)
{
    int a = int(floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5));
    if (uAlphaFunc == 1) return false;
    if (uAlphaFunc == 2) return a < uAlphaRef;
    if (uAlphaFunc == 3) return a == uAlphaRef;
    if (uAlphaFunc == 4) return a <= uAlphaRef;
    if (uAlphaFunc == 5) return a > uAlphaRef;
    if (uAlphaFunc == 6) return a != uAlphaRef;
    if (uAlphaFunc == 7) return a >= uAlphaRef;
    return true;
}

void main()
{
    vec4 colour = uFlat != 0 ? vFlatColour : vColour;
    if (uVertexAlpha == 0)
        colour.a = 1.0;
    if (uTextured != 0)
    {
        vec4 base = texture(uTexture, vUv);
        // The light map alone keeps the texture's cut-outs but not its colours.
        if (uLightMapStyle == 2)
            base.rgb = vec3(1.0);
        colour *= base;
    }
    if ((uLightMapStyle & 2) != 0)
        colour.rgb *= texture(uLightMap, vLightMapUv).rgb;
    if (!AlphaPasses(colour.a))
        discard;
    if (uFogType != 0)
    {
        float f = 1.0;
        if (uFogType == 1)
            f = (uFogEnd - vDepth) / max(uFogEnd - uFogStart, 1e-6);
        else if (uFogType == 2)
            f = exp(-uFogDensity * vDepth);
        else
            f = exp(-(uFogDensity * vDepth) * (uFogDensity * vDepth));
        colour.rgb = mix(uFogColour.rgb, colour.rgb, clamp(f, 0.0, 1.0));
    }
    fragColour = colour;
}
)";

// Pixels of the target (origin top left, pixel edges on integers), screen z
// 0..1 and 1 / camera z for perspective-correct interpolation.
const char* const kIm2DVertexShader = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aColour;
layout(location = 2) in vec2 aUv;
uniform vec2 uTargetSize;
out vec4 vColour;
flat out vec4 vFlatColour;
out vec2 vUv;
out vec2 vLightMapUv;
out float vDepth;

void main()
{
    vLightMapUv = vec2(0.0);
    vec2 ndc = vec2(aPosition.x / uTargetSize.x * 2.0 - 1.0, 1.0 - aPosition.y / uTargetSize.y * 2.0);
    float w = aPosition.w > 0.0 ? 1.0 / aPosition.w : 1.0;
    // Targets hold their picture top row first.
    gl_Position = vec4(ndc.x * w, -ndc.y * w, (aPosition.z * 2.0 - 1.0) * w, w);
    vColour = aColour;
    vFlatColour = aColour;
    vUv = aUv;
    vDepth = w;
}
)";

// Takes vertices straight through uClip with no world matrix, so they must already be in the space
// the view starts from. The depth for fog comes from uDepthRow instead of clip w, which does not
// carry depth in a parallel projection. With a row of (0, 0, 1, -2), a vertex at z 12 has depth
// 10, and linear fog from 0 to 20 then mixes half and half. The light map coordinates are unused
// here but still written, since the shared fragment shader declares them as an input.
const char* const kIm3DVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColour;
layout(location = 2) in vec2 aUv;
uniform mat4 uClip;
uniform vec4 uDepthRow;
out vec4 vColour;
flat out vec4 vFlatColour;
out vec2 vUv;
out vec2 vLightMapUv;
out float vDepth;

void main()
{
    vLightMapUv = vec2(0.0);
    vec4 p = vec4(aPosition, 1.0);
    gl_Position = uClip * p;
    gl_Position.y = -gl_Position.y;
    vColour = aColour;
    vFlatColour = aColour;
    vUv = aUv;
    vDepth = dot(p, uDepthRow);
}
)";
}

namespace rwgl
{
// Atomics (optionally skinned) and world sectors, lit per vertex:
// lit = prelit + ambient x surface ambient + sum of N.L x light x surface
// diffuse, clamped; times the material colour when modulating. A world
// sector drawn with its light map takes the light map's texel in place of
// lit (the style's base bit keeps the texture and material colour).
const char* const kMeshVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aPrelit;
layout(location = 3) in vec2 aUv;
layout(location = 4) in uvec4 aBones;
layout(location = 5) in vec4 aWeights;
layout(location = 6) in vec2 aLightMapUv;
uniform mat4 uClip;
uniform vec4 uDepthRow;
uniform mat4 uWorld;
uniform int uSkinned;
uniform mat4 uBones[64];
uniform int uLighting;
uniform int uPrelit;
uniform vec3 uAmbient;
uniform int uNumLights;
uniform int uLightType[8];
uniform vec3 uLightColour[8];
uniform vec3 uLightPosition[8];
uniform vec3 uLightDirection[8];
uniform float uLightRadius[8];
uniform float uLightCosCone[8];
uniform vec4 uMaterialColour;
uniform int uModulate;
uniform float uSurfaceAmbient;
uniform float uSurfaceDiffuse;
uniform int uLightMapStyle;
out vec4 vColour;
flat out vec4 vFlatColour;
out vec2 vUv;
out vec2 vLightMapUv;
out float vDepth;

void main()
{
    vec4 position = vec4(aPosition, 1.0);
    vec3 normal = aNormal;
    if (uSkinned != 0)
    {
        mat4 skin = aWeights.x * uBones[aBones.x] + aWeights.y * uBones[aBones.y] +
                    aWeights.z * uBones[aBones.z] + aWeights.w * uBones[aBones.w];
        position = vec4((skin * position).xyz, 1.0);
        normal = mat3(skin) * normal;
    }
    vec4 world = uWorld * position;
    vec4 lit = uPrelit != 0 ? aPrelit : vec4(0.0, 0.0, 0.0, 1.0);
    if ((uLightMapStyle & 2) != 0)
    {
        // The light map holds the prelit colours and the static lights in
        // place of the vertex light.
        lit = vec4(1.0, 1.0, 1.0, lit.a);
    }
    else if (uLighting != 0)
    {
        vec3 n = mat3(uWorld) * normal;
        float len = length(n);
        n = len > 0.0 ? n / len : n;
        lit.rgb += uAmbient * uSurfaceAmbient;
        for (int i = 0; i < uNumLights; ++i)
        {
            vec3 l;
            float scale = 1.0;
            if (uLightType[i] == 1)
            {
                l = -uLightDirection[i];
            }
            else
            {
                vec3 toLight = uLightPosition[i] - world.xyz;
                float distance = length(toLight);
                l = distance > 0.0 ? toLight / distance : vec3(0.0);
                scale = uLightRadius[i] > 0.0 ? max(0.0, 1.0 - distance / uLightRadius[i]) : 0.0;
                if (uLightType[i] != 0x80 && dot(-l, uLightDirection[i]) < uLightCosCone[i])
                    scale = 0.0;
            }
            lit.rgb += max(0.0, dot(n, l)) * scale * uLightColour[i] * uSurfaceDiffuse;
        }
    }
    else if (uPrelit == 0)
    {
        lit = vec4(1.0);
    }
    lit = clamp(lit, 0.0, 1.0);
    if (uModulate != 0 && uLightMapStyle == 2)
        lit.a *= uMaterialColour.a; // the light map alone shows no material colour
    else if (uModulate != 0)
        lit *= uMaterialColour;
    gl_Position = uClip * world;
    gl_Position.y = -gl_Position.y;
    vColour = lit;
    vFlatColour = lit;
    vUv = aUv;
    vLightMapUv = aLightMapUv;
    vDepth = dot(world, uDepthRow);
}
)";
}
