/*
 * Runs a state's own slots between the game loop's services. The loop is initialised before
 * InitState and shut down after ExitState, so both slots run with it set up. Update advances the
 * state unless it is held back, then the loop's cursor, pause menu, sound and fade; Render draws
 * the state and the loop's overlay inside one camera update.
 */
#include "framework/NDSGameState.h"

#include "core/Color.h"
#include "framework/GameLoop.h"
#include "framework/NDSSoundEngine.h"
#include "graphics/Camera.h"
#include "graphics/RwGraphics.h"
#include "platform/rw/RwBackend.h"

#include <cstring>

void* NDSGameState::HandleMessage(int, void*)
{
    return nullptr;
}

bool NDSGameState::Init()
{
    GameLoop::Instance()->Init();
    InitState();
    m_loaded = true;
    return true;
}

bool NDSGameState::Exit()
{
    ExitState();
    GameLoop::Instance()->Shutdown();
    return true;
}

bool NDSGameState::Update(float seconds)
{
    GameLoop* loop = GameLoop::Instance();
    if (!loop->IsPaused(GameLoop::kMainScreen) && !loop->HasPendingState(GameLoop::kMainScreen) &&
        !loop->HasPendingState(GameLoop::kSubScreen))
        UpdateState(seconds);
    loop->UpdateCursorAndPause(seconds);
    NDSSoundEngine::Instance()->Update();
    loop->UpdateFade(seconds);
    return true;
}

bool NDSGameState::Render()
{
    RwGraphics* graphics = RwGraphics::Instance();
    if (!graphics->BeginFrame())
        return false;
    bool rendered = false;
    if (Camera* camera = graphics->GetCamera())
    {
        // Only the depth: every state covers the screen with its own picture.
        camera->Clear(Color(0.0f, 0.0f, 0.0f, 1.0f), rwCAMERACLEARZ);
        if (camera->BeginUpdate())
        {
            RenderState();
            GameLoop::Instance()->DrawOverlay();
            rendered = camera->EndUpdate();
        }
    }
    // Pairs with the successful BeginFrame even when there is no camera or its update did not
    // begin; rendered then stays false.
    graphics->EndFrame(true);
    return rendered;
}

bool NDSGameState::IsNamed(const char* name) const
{
    const char* own = GetName();
    return name != nullptr && own != nullptr && std::strcmp(name, own) == 0;
}
