#pragma once

struct RpLight;

namespace RenderWare
{
// A renderer light of the type (RpLightType: 1 directional, 2 ambient, 128
// point, 129 spot, 130 soft spot) with a frame of its own attached. On
// failure the error is logged, nothing is left behind and light is null.
bool CreateLight(int type, RpLight*& light);
// Detaches and destroys the light's frame, then the light; light becomes null.
void DestroyLight(RpLight*& light);
}
