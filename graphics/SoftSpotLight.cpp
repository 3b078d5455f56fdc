/*
 * Creates the RenderWare light as a soft spot, then applies the stored cone angle.
 */
#include "graphics/SoftSpotLight.h"

#include "platform/rw/RpLight.h"

bool SoftSpotLight::Init()
{
    if (!InitLocal(rpLIGHTSPOTSOFT))
        return false;
    SetConeAngle(m_coneAngle);
    return true;
}
