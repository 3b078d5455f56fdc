#pragma once

// A camera of the handheld layer as the camera manager holds it: it is
// updated every frame and applied to the renderer's current camera.
class NDSBaseCamera
{
public:
    NDSBaseCamera() = default;
    virtual ~NDSBaseCamera() = default;
    NDSBaseCamera(const NDSBaseCamera&) = delete;
    NDSBaseCamera& operator=(const NDSBaseCamera&) = delete;

    virtual void Apply() {}
    virtual void Update(float seconds) { (void)seconds; }
};
