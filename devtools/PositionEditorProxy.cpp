/*
 * Holds the one registry of proxy kinds, built on first call.
 */
#include "devtools/PositionEditorProxy.h"

Factory<PositionEditorProxy>& PositionEditorProxyRegistry()
{
    static Factory<PositionEditorProxy> registry;
    return registry;
}
