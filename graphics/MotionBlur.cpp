/*
 * Reads or writes the motion-blur factors by key; currentFactor is left out, since the level picks
 * it anew each update.
 */
#include "graphics/MotionBlur.h"

#include "core/Serializer.h"

void MotionBlur::Serialize(Serializer& serializer, const char* name)
{
    serializer.BeginSection("MotionBlur", name);
    serializer.Float("normalFactor", &normalFactor);
    serializer.Float("boostFactor", &boostFactor);
    serializer.Float("velmooringFactor", &velmooringFactor);
    serializer.Float("woozyFactor", &woozyFactor);
    serializer.EndSection();
}
