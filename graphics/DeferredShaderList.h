#pragma once

#include <memory>
#include <vector>

class Camera;
class DeferredShader;
class RenderStateStack;
struct RwRaster;

// An ordered list of full-screen pass steps, built once in code and replayed
// every frame, all drawing into one target camera. The render targets are
// the rasters the steps may read, by index.
class DeferredShaderList
{
public:
    DeferredShaderList(const std::vector<RwRaster*>& renderTargets, Camera* camera);
    ~DeferredShaderList();
    DeferredShaderList(const DeferredShaderList&) = delete;
    DeferredShaderList& operator=(const DeferredShaderList&) = delete;

    // Takes the step and becomes its owner.
    void Add(std::unique_ptr<DeferredShader> shader);
    // Null for an index outside the array.
    RwRaster* GetRenderTarget(int index) const;
    void Execute(RenderStateStack& states);

    Camera* GetCamera() const { return m_camera; }
    const std::vector<std::unique_ptr<DeferredShader>>& GetCommands() const { return m_commands; }

private:
    std::vector<std::unique_ptr<DeferredShader>> m_commands;
    std::vector<RwRaster*> m_renderTargets;
    Camera* m_camera; // not owned
};
