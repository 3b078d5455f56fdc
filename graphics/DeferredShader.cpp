/*
 * Implements the steps of a deferred shader list. Each Execute works on the target camera it is
 * given and returns that same camera, also when it had nothing to do. Steps that draw into the
 * target need it to be inside its update, which DSBeginUpdate opens and DSEndUpdate closes. Render
 * states go through the shared stack, so a state set by one step is in force for the next unless
 * something changes it.
 */
#include "graphics/DeferredShader.h"

#include "core/Debug.h"
#include "graphics/Camera.h"
#include "graphics/DeferredShaderList.h"
#include "graphics/FullscreenStrips.h"
#include "graphics/ImmediateDraw.h"
#include "graphics/RenderStateStack.h"

namespace
{
constexpr int kCameraClearImage = 1;
// Each copy leaves three quarters of what lies beneath, so after five copies about 24 % (0.75 to
// the fifth) of the starting picture remains.
constexpr float kPassAlpha = 0.25f;
constexpr float kBlurDownOffsets[] = {10.0f, 8.0f, 6.0f, 4.0f, 2.0f};
constexpr float kBlurSideOffsets[] = {-4.0f, -2.0f, 0.0f, 2.0f, 4.0f};
constexpr float kSmearSideOffset = -1.0f;
// The grey level of an amount of 1 when a picture is added to the screen.
constexpr float kAddLevelPerAmount = 80.0f;
const Rect kWholeTexture(0.0f, 0.0f, 1.0f, 1.0f);
const Color kPassColour(1.0f, 1.0f, 1.0f, kPassAlpha);

// The target's own picture laid over it at the offsets, a quarter opaque.
void DrawShiftedCopies(RenderStateStack& states, Camera& target, const float* xs, const float* ys, int count)
{
    // The two offset arrays are read in step and must each hold at least count values. Copies keep
    // the full target size, so a shifted one runs over the far edge.
    states.Set(rwRENDERSTATEVERTEXALPHAENABLE, uintptr_t{1});
    RwRaster* picture = target.GetFrameRaster();
    const float width = target.GetWidth();
    const float height = target.GetHeight();
    for (int i = 0; i < count; ++i)
        DrawTexturedQuad2D(picture, Rect(xs[i], ys[i], width, height), kWholeTexture, kPassColour);
}
}

Camera* DSClear::Execute(RenderStateStack& /*states*/, Camera* target)
{
    // Only the picture is cleared; depth values stay.
    if (target != nullptr)
        target->Clear(m_colour, kCameraClearImage);
    return target;
}

Camera* DSBeginUpdate::Execute(RenderStateStack& /*states*/, Camera* target)
{
    if (target != nullptr)
        target->BeginUpdate();
    return target;
}

Camera* DSEndUpdate::Execute(RenderStateStack& /*states*/, Camera* target)
{
    if (target != nullptr)
        target->EndUpdate();
    return target;
}

Camera* DSRenderState::Execute(RenderStateStack& states, Camera* target)
{
    states.Set(m_state, m_value);
    return target;
}

Camera* DSBranch::Execute(RenderStateStack& states, Camera* target)
{
    // The nested list is given the states but not the target, so it runs even when the target is
    // null.
    if (m_list != nullptr)
        m_list->Execute(states);
    return target;
}

// Takes the whole source in plain white; one and zero as blend factors make the copy replace what
// the target held.
DSCopySource::DSCopySource(int sourceIndex)
    : DSCopySource(sourceIndex, 0.0f, 0.0f, 1.0f, 1.0f, rwBLENDONE, rwBLENDZERO, Color(1.0f, 1.0f, 1.0f, 1.0f))
{
}

// The source rectangle is in fractions of the texture: x 0.5 with width 0.5 takes the right half.
DSCopySource::DSCopySource(int sourceIndex, float x, float y, float width, float height, RwBlendFunction sourceBlend,
                           RwBlendFunction destinationBlend, const Color& colour)
    : m_sourceIndex(sourceIndex),
      m_sourceRect(x, y, width, height),
      m_sourceBlend(sourceBlend),
      m_destinationBlend(destinationBlend),
      m_colour(colour)
{
}

Camera* DSCopySource::Execute(RenderStateStack& states, Camera* target)
{
    // The index is resolved through the owning list at each run, so a step without an owner has no
    // source and ends in the error below.
    RwRaster* source = GetOwner() != nullptr ? GetOwner()->GetRenderTarget(m_sourceIndex) : nullptr;
    if (target == nullptr || source == nullptr)
    {
        DebugError("DSCopySource: no render target %d to copy from\n", m_sourceIndex);
        return target;
    }
    states.Set(rwRENDERSTATETEXTURERASTER, source);
    states.Set(rwRENDERSTATEZTESTENABLE, uintptr_t{0});
    states.Set(rwRENDERSTATESRCBLEND, static_cast<uintptr_t>(m_sourceBlend));
    states.Set(rwRENDERSTATEDESTBLEND, static_cast<uintptr_t>(m_destinationBlend));
    states.Set(rwRENDERSTATESHADEMODE, static_cast<uintptr_t>(rwSHADEMODEFLAT));
    states.Set(rwRENDERSTATEVERTEXALPHAENABLE, uintptr_t{1});
    states.Set(rwRENDERSTATETEXTUREADDRESS, static_cast<uintptr_t>(rwTEXTUREADDRESSCLAMP));
    states.Set(rwRENDERSTATEZWRITEENABLE, uintptr_t{0});
    // The blend functions above are the point: the quad must not set its own.
    const bool applied = GetImmediate2DStates();
    // This switch outlives the call, so the earlier setting is put back after the quad.
    SetImmediate2DStates(false);
    // Fills the whole target, stretching the source part if the sizes differ.
    DrawTexturedQuad2D(source, Rect(0.0f, 0.0f, target->GetWidth(), target->GetHeight()), m_sourceRect, m_colour);
    SetImmediate2DStates(applied);
    return target;
}

Camera* DSBlur::Execute(RenderStateStack& states, Camera* target)
{
    if (target == nullptr)
        return target;
    constexpr float kNoShift[] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // The second pass works on the result of the first. Downward shifts run from 10 to 2, while
    // sideways shifts lie evenly around 0.
    DrawShiftedCopies(states, *target, kNoShift, kBlurDownOffsets, 5);
    DrawShiftedCopies(states, *target, kBlurSideOffsets, kNoShift, 5);
    return target;
}

Camera* DSBlurDownwards::Execute(RenderStateStack& states, Camera* target)
{
    if (target == nullptr)
        return target;
    // A constant shift of -1 makes the smear lean slightly left as it runs down.
    constexpr float kLeft[] = {kSmearSideOffset, kSmearSideOffset, kSmearSideOffset, kSmearSideOffset,
                               kSmearSideOffset};
    DrawShiftedCopies(states, *target, kLeft, kBlurDownOffsets, 5);
    return target;
}

Camera* DSAddToScreen::Execute(RenderStateStack& states, Camera* target)
{
    if (target == nullptr || m_mainCamera == nullptr)
        return target;
    // Opens the main camera itself, so the target's own update must have ended before this step.
    m_mainCamera->BeginUpdate();
    states.Set(rwRENDERSTATESRCBLEND, static_cast<uintptr_t>(m_destinationAlpha ? rwBLENDDESTALPHA : rwBLENDSRCALPHA));
    // A destination factor of one keeps the screen's picture and adds to it.
    states.Set(rwRENDERSTATEDESTBLEND, static_cast<uintptr_t>(rwBLENDONE));
    states.Set(rwRENDERSTATEFOGENABLE, uintptr_t{0});
    states.Set(rwRENDERSTATESHADEMODE, static_cast<uintptr_t>(rwSHADEMODEFLAT));
    states.Set(rwRENDERSTATEVERTEXALPHAENABLE, uintptr_t{1});
    states.Set(rwRENDERSTATETEXTURERASTER, target->GetFrameRaster());
    states.Set(rwRENDERSTATEZTESTENABLE, uintptr_t{0});
    states.Set(rwRENDERSTATEZWRITEENABLE, uintptr_t{0});
    // An amount of 0.5 gives a grey level of 40.
    DrawFullscreenStrips(m_amount * kAddLevelPerAmount);
    m_mainCamera->EndUpdate();
    return target;
}
