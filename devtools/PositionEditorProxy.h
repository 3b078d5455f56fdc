#pragma once

#include "core/Factory.h"
#include "graphics/RenderObject.h"

// A small render object that stands in the level for an object which cannot
// be drawn or placed by itself (a light, say): the position editor moves and
// turns the proxy, and the proxy passes the change on to the object.
class PositionEditorProxy : public RenderObject
{
public:
    PositionEditorProxy() = default;
    ~PositionEditorProxy() override = default;

    // Whether this kind of proxy can stand in for the object.
    virtual bool CanHandle(Object* object) = 0;
    // Takes the object over; false when there is nothing to show for it.
    virtual bool Attach(Object* object) = 0;
};

// The kinds of proxy, tried in name order; filled by
// PW_REGISTER_CLASS(PositionEditorProxyRegistry, PositionEditorProxy, Class).
Factory<PositionEditorProxy>& PositionEditorProxyRegistry();
