/*
 * Builds and runs a glow from two offscreen cameras and four lists of deferred steps. Init creates
 * the targets and must succeed before Build, which fills the lists with settings from
 * FullscreenEffectsParams. Run then executes A on request, followed by C and D; B has no call of
 * its own there and is reached through the branch that ends A. The lists are made from the cameras
 * and rasters held here, so they are deleted before the targets.
 */
#include "graphics/FullscreenEffects.h"

#include "core/Color.h"
#include "core/Debug.h"
#include "graphics/Camera.h"
#include "graphics/DeferredShader.h"
#include "graphics/DeferredShaderList.h"
#include "graphics/FullscreenEffectsParams.h"
#include "graphics/ImmediateDraw.h"
#include "graphics/RenderStateStack.h"
#include "graphics/RwGraphics.h"

namespace
{
constexpr int kTargetFrameDepth = 24;
// Scene pixels whose alpha is below this glow.
constexpr uintptr_t kGlowAlphaLimit = 5;
const Color kTargetClearColour(0.0f, 0.01f, 0.05f, 0.1f);
constexpr float kShownTargetHeight = 128.0f;

size_t Slot(FullscreenEffects::ListId id)
{
    return static_cast<size_t>(id);
}
}

FullscreenEffects::FullscreenEffects() = default;

FullscreenEffects::~FullscreenEffects()
{
    // The parameters must not rebuild effects that are gone.
    if (FullscreenEffectsParams::HasInstance() && FullscreenEffectsParams::Instance()->GetEffects() == this)
        FullscreenEffectsParams::Instance()->SetEffects(nullptr);
    Shutdown();
}

bool FullscreenEffects::Init(Camera* mainCamera)
{
    // Starting from nothing lets Init be called again. It also deletes the lists, so Build has to
    // follow.
    Shutdown();
    m_built = false;
    // A negative value means no override, so GetMotionBlurAmount uses the parameters.
    m_motionBlurOverride = -1.0f;
    if (mainCamera == nullptr)
    {
        DebugError("FullscreenEffects::Init: no main camera\n");
        return false;
    }
    m_mainCamera = mainCamera;
    m_renderTarget1 = std::make_unique<Camera>();
    m_renderTarget2 = std::make_unique<Camera>();
    if (!m_renderTarget1->Create(kTargetSize, kTargetSize, false, true, kTargetFrameDepth, 0) ||
        !m_renderTarget2->Create(kTargetSize, kTargetSize, false, true, kTargetFrameDepth, 0))
    {
        DebugError("FullscreenEffects::Init: cannot create the render targets\n");
        Shutdown();
        return false;
    }
    // The raster is fetched once, so Init must run again if the main camera gets another one. The
    // places in the list are the source numbers of the copy steps: 0 is the scene, 1 and 2 are the
    // targets.
    m_mainRaster = mainCamera->GetFrameRaster();
    m_renderTargets = {m_mainRaster, m_renderTarget1->GetFrameRaster(), m_renderTarget2->GetFrameRaster(), nullptr};
    return true;
}

void FullscreenEffects::Build()
{
    // The old lists go first, so a Build that stops early leaves none behind.
    DeleteLists();
    if (m_renderTarget1 == nullptr || m_renderTarget2 == nullptr)
    {
        DebugError("FullscreenEffects::Build: not initialised\n");
        return;
    }
    const FullscreenEffectsParams* params = FullscreenEffectsParams::Instance();
    // Entry i is the camera for m_lists[i], so the order here must match the values of ListId.
    Camera* const listCameras[] = {m_renderTarget1.get(), m_renderTarget2.get(), m_renderTarget2.get(),
                                   m_renderTarget1.get()};
    for (size_t i = 0; i < 4; ++i)
        m_lists[i] = std::make_unique<DeferredShaderList>(m_renderTargets, listCameras[i]);
    // All four lists exist before any step is added, because A's last step needs the address of B.
    DeferredShaderList& a = *m_lists[Slot(ListId::A)];
    DeferredShaderList& b = *m_lists[Slot(ListId::B)];
    DeferredShaderList& c = *m_lists[Slot(ListId::C)];
    DeferredShaderList& d = *m_lists[Slot(ListId::D)];

    d.Add(std::make_unique<DSAddToScreen>(m_mainCamera, false, params->skydomeGlowBrightness));

    a.Add(std::make_unique<DSClear>(kTargetClearColour));
    a.Add(std::make_unique<DSBeginUpdate>());
    a.Add(std::make_unique<DSRenderState>(rwRENDERSTATEFOGENABLE, 0));
    // With the limit at 5, scene pixels with alpha 0 to 4 are copied and those with 5 or more are
    // dropped, leaving the clear colour in their place.
    a.Add(std::make_unique<DSRenderState>(rwRENDERSTATEALPHATESTFUNCTION, rwALPHATESTFUNCTIONLESS));
    a.Add(std::make_unique<DSRenderState>(rwRENDERSTATEALPHATESTFUNCTIONREF, kGlowAlphaLimit));
    a.Add(std::make_unique<DSCopySource>(0));
    // The test must be opened again before the blur, or it would go on dropping pixels by their
    // alpha.
    a.Add(std::make_unique<DSRenderState>(rwRENDERSTATEALPHATESTFUNCTION, rwALPHATESTFUNCTIONALWAYS));
    a.Add(std::make_unique<DSBlur>());
    a.Add(std::make_unique<DSEndUpdate>());
    // Comes after the end of A's camera update because B begins an update of its own.
    a.Add(std::make_unique<DSBranch>(&b));

    b.Add(std::make_unique<DSBeginUpdate>());
    b.Add(std::make_unique<DSCopySource>(0));
    b.Add(std::make_unique<DSBlurDownwards>());
    // Target 1 upside down, added: the glow's reflection.
    b.Add(std::make_unique<DSCopySource>(1, 0.0f, 1.0f, 1.0f, -1.0f, rwBLENDONE, rwBLENDONE,
                                         Color(1.0f, 1.0f, 1.0f, 1.0f)));
    b.Add(std::make_unique<DSEndUpdate>());

    c.Add(std::make_unique<DSAddToScreen>(m_mainCamera, true, params->finalBlendAlpha));
    // Set last, once all four lists are filled.
    m_built = true;
}

void FullscreenEffects::Run(bool withListA)
{
    RenderStateStack states;
    Camera* current = RwGraphics::Instance()->GetCamera();
    // RenderWare allows one camera update at a time, so the caller's is closed before the lists
    // begin theirs and is opened again afterwards. Without a current camera both steps are
    // skipped.
    if (current != nullptr)
        current->EndUpdate();
    // Without A, its branch to B is not taken either, so C and D work with what the targets
    // already hold.
    if (withListA && m_lists[Slot(ListId::A)] != nullptr)
        m_lists[Slot(ListId::A)]->Execute(states);
    for (ListId id : {ListId::C, ListId::D})
    {
        // Before Build the lists are null and nothing is drawn.
        if (m_lists[Slot(id)] != nullptr)
            m_lists[Slot(id)]->Execute(states);
    }
    if (current != nullptr)
        current->BeginUpdate();
    // The same stack was handed to every list, so one restore at the end covers them all.
    states.Restore();
}

void FullscreenEffects::DeleteLists()
{
    for (std::unique_ptr<DeferredShaderList>& list : m_lists)
        list.reset();
    m_built = false;
}

// Clearing members that are already empty does nothing, so this may run at any time and more than
// once, as in Init and the destructor.
void FullscreenEffects::Shutdown()
{
    DeleteLists();
    m_renderTarget1.reset();
    m_renderTarget2.reset();
    m_renderTargets.clear();
    m_mainRaster = nullptr;
    m_mainCamera = nullptr;
}

void FullscreenEffects::ShowRenderTargets()
{
    if (m_renderTarget1 == nullptr || m_renderTarget2 == nullptr)
        return;
    RenderStateStack states;
    states.Set(rwRENDERSTATEVERTEXALPHAENABLE, uintptr_t{1});
    // One and zero replace the screen pixels with the raster's colour whatever its alpha, and with
    // the depth test off the scene cannot cover the quads.
    states.Set(rwRENDERSTATESRCBLEND, static_cast<uintptr_t>(rwBLENDONE));
    states.Set(rwRENDERSTATEDESTBLEND, static_cast<uintptr_t>(rwBLENDZERO));
    states.Set(rwRENDERSTATEZTESTENABLE, uintptr_t{0});
    states.Set(rwRENDERSTATEZWRITEENABLE, uintptr_t{0});
    const bool applied = GetImmediate2DStates();
    // Keeps the 2D drawing helper from applying its own states over the ones set above; the
    // earlier setting is put back at the end.
    SetImmediate2DStates(false);
    const float size = static_cast<float>(kTargetSize);
    const Rect whole(0.0f, 0.0f, 1.0f, 1.0f);
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    states.Set(rwRENDERSTATETEXTURERASTER, m_renderTarget1->GetFrameRaster());
    DrawTexturedQuad2D(m_renderTarget1->GetFrameRaster(), Rect(0.0f, 0.0f, size, kShownTargetHeight), whole, white);
    states.Set(rwRENDERSTATETEXTURERASTER, m_renderTarget2->GetFrameRaster());
    // Starts at x = size, right beside the first; both are shown 128 high.
    DrawTexturedQuad2D(m_renderTarget2->GetFrameRaster(), Rect(size, 0.0f, size, kShownTargetHeight), whole, white);
    SetImmediate2DStates(applied);
}

float FullscreenEffects::GetMotionBlurAmount() const
{
    // Zero counts as an override, so blur can be forced to 0 whatever the parameters say.
    if (m_motionBlurOverride >= 0.0f)
        return m_motionBlurOverride;
    return static_cast<float>(FullscreenEffectsParams::Instance()->motionBlurAmount);
}

DeferredShaderList* FullscreenEffects::GetList(ListId id) const
{
    return m_lists[Slot(id)].get();
}

// The numbers match the source numbers of the copy steps. Index 0, the scene, has no camera here
// and gives null, as do 1 and 2 before Init.
Camera* FullscreenEffects::GetRenderTarget(int index) const
{
    if (index == 1)
        return m_renderTarget1.get();
    if (index == 2)
        return m_renderTarget2.get();
    return nullptr;
}
