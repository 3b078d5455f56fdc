#pragma once

#include "core/Color.h"
#include "core/Rect.h"
#include "platform/rw/RwRenderState.h"

#include <cstdint>

class Camera;
class DeferredShaderList;
class RenderStateStack;

// One step of a full-screen pass, replayed every frame from a command list.
// Each step draws into (or works on) the list's target camera and hands that
// camera back.
class DeferredShader
{
public:
    virtual ~DeferredShader() = default;

    virtual Camera* Execute(RenderStateStack& states, Camera* target) = 0;

    void SetOwner(DeferredShaderList* owner) { m_owner = owner; }
    DeferredShaderList* GetOwner() const { return m_owner; }

private:
    DeferredShaderList* m_owner = nullptr;
};

// Clears the target's picture (not its depth) to a colour.
class DSClear : public DeferredShader
{
public:
    explicit DSClear(const Color& colour) : m_colour(colour) {}
    Camera* Execute(RenderStateStack& states, Camera* target) override;
    const Color& GetColour() const { return m_colour; }

private:
    Color m_colour;
};

class DSBeginUpdate : public DeferredShader
{
public:
    Camera* Execute(RenderStateStack& states, Camera* target) override;
};

class DSEndUpdate : public DeferredShader
{
public:
    Camera* Execute(RenderStateStack& states, Camera* target) override;
};

// Sets one render state for the rest of the pass; the pass's stack puts it
// back afterwards.
class DSRenderState : public DeferredShader
{
public:
    DSRenderState(RwRenderState state, uintptr_t value) : m_state(state), m_value(value) {}
    Camera* Execute(RenderStateStack& states, Camera* target) override;

private:
    RwRenderState m_state;
    uintptr_t m_value;
};

// Runs another list (with that list's own target) in the middle of this one.
class DSBranch : public DeferredShader
{
public:
    explicit DSBranch(DeferredShaderList* list) : m_list(list) {}
    Camera* Execute(RenderStateStack& states, Camera* target) override;
    DeferredShaderList* GetList() const { return m_list; }

private:
    DeferredShaderList* m_list; // not owned
};

// Draws one of the owner list's render targets over the whole target, with
// the texture rectangle, blend functions and colour given.
class DSCopySource : public DeferredShader
{
public:
    // The whole source, copied as it is.
    explicit DSCopySource(int sourceIndex);
    DSCopySource(int sourceIndex, float x, float y, float width, float height, RwBlendFunction sourceBlend,
                 RwBlendFunction destinationBlend, const Color& colour);
    Camera* Execute(RenderStateStack& states, Camera* target) override;

private:
    int m_sourceIndex;
    Rect m_sourceRect;
    RwBlendFunction m_sourceBlend;
    RwBlendFunction m_destinationBlend;
    Color m_colour;
};

// Softens the target's picture by laying it over itself, shifted down and
// then sideways, at a quarter opacity each time. Every copy reads the picture
// as it stood before the blur (the renderer's copy of it), never the one
// being written.
class DSBlur : public DeferredShader
{
public:
    Camera* Execute(RenderStateStack& states, Camera* target) override;
};

// Smears the target's picture downwards (and one pixel left), as a
// reflection runs down a wet surface.
class DSBlurDownwards : public DeferredShader
{
public:
    Camera* Execute(RenderStateStack& states, Camera* target) override;
};

// Adds the target's picture onto the main camera over full-screen strips,
// scaled by the amount; with the destination-alpha flag only where the
// main picture's alpha lets it through.
class DSAddToScreen : public DeferredShader
{
public:
    DSAddToScreen(Camera* mainCamera, bool destinationAlpha, float amount)
        : m_mainCamera(mainCamera), m_destinationAlpha(destinationAlpha), m_amount(amount)
    {
    }
    Camera* Execute(RenderStateStack& states, Camera* target) override;
    float GetAmount() const { return m_amount; }

private:
    Camera* m_mainCamera; // not owned
    bool m_destinationAlpha;
    float m_amount;
};
