/*
 * Builds the camera control registry on first use, whatever the start-up order.
 */
#include "graphics/CameraControl.h"

Factory<CameraControl>& CameraControlRegistry()
{
    static Factory<CameraControl> registry;
    return registry;
}
