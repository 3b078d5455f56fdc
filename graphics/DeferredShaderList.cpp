/*
 * Keeps the steps of a pass in the order they were added and runs them in that order, handing over
 * the same target camera.
 */
#include "graphics/DeferredShaderList.h"

#include "graphics/DeferredShader.h"

DeferredShaderList::DeferredShaderList(const std::vector<RwRaster*>& renderTargets, Camera* camera)
    : m_renderTargets(renderTargets), m_camera(camera)
{
}

// Defined here, where DeferredShader is a complete type, because destroying the unique_ptr
// elements needs its destructor.
DeferredShaderList::~DeferredShaderList() = default;

void DeferredShaderList::Add(std::unique_ptr<DeferredShader> shader)
{
    if (shader == nullptr)
        return;
    shader->SetOwner(this);
    m_commands.push_back(std::move(shader));
}

RwRaster* DeferredShaderList::GetRenderTarget(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_renderTargets.size())
        return nullptr;
    return m_renderTargets[static_cast<size_t>(index)];
}

void DeferredShaderList::Execute(RenderStateStack& states)
{
    for (const std::unique_ptr<DeferredShader>& command : m_commands)
        command->Execute(states, m_camera);
}
