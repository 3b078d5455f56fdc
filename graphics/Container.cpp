/*
 * Empties from the front; stopping at a refused removal prevents endless looping.
 */
#include "graphics/Container.h"

void Container::Clear()
{
    while (Count() > 0)
    {
        if (!Remove(GetAt(0)))
            return;
    }
}
