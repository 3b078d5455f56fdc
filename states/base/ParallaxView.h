#pragma once

#include "core/Vector3.h"

#include <memory>
#include <vector>

class ParallaxLayer;
class XmlNode;

// The side view's picture layers and the spring that scrolls them: the
// course position shown at the left screen edge follows a target, and each
// layer shows it times its scroll speed. Also the side view's projection:
// the camera looks along the depth axis with a 30-degree half-angle, the
// pet's plane 22 units before it.
class ParallaxView
{
public:
    static constexpr float kHalfAngle = 30.0f;
    static constexpr float kPlaneDistance = 22.0f;
    static constexpr int kCentreX = 512;
    static constexpr int kCentreY = 384;
    static constexpr float kDamping = 0.2f;
    static constexpr float kStiffness = 5.0f;
    // Far beyond any side view of the game; a longer list is cut (logged).
    static constexpr int kMaxLayers = 64;
    // Far beyond any layer of the game (the front hedge runs at 1.4 and the
    // strips stand on the 768-unit screen); larger values are cut (logged).
    static constexpr int kMaxLayerTop = 100000;
    static constexpr float kMaxScrollSpeed = 1000.0f;
    // The pet models are built for cameras far from the pet: from this
    // distance the dog at its own size stands about 220 screen units tall,
    // which is the pet's size in every side-view game (the dog runs through
    // the agility tunnel and holds the tug rope at its right end, the cat
    // fits on a leap barrel). Closer cameras shrink the model to keep that
    // size. The stride shrinks with it: at its own size the pet would cross
    // an agility command's 640 units in a fifth of a second; at this one it
    // runs some 370 units a second, leaving more than a second per command.
    static constexpr float kPetSizeDistance = 180.0f;
    // The pet's size and stride on the side view's plane.
    static constexpr float kPetScale = kPlaneDistance / kPetSizeDistance;

    ParallaxView();
    ~ParallaxView();
    ParallaxView(const ParallaxView&) = delete;
    ParallaxView& operator=(const ParallaxView&) = delete;

    // World units per screen unit on the pet's plane (about 0.03308).
    static float PlaneScale();
    // out: the screen point of the world point; a point in the camera's own
    // plane lands on the centre.
    static void WorldToScreen(int out[2], float x, float y, float z);
    // The point of the pet's plane under the screen point; centred: measured
    // from the screen's centre (as the screen is), else from the top-left
    // corner.
    static Vector3 ScreenToWorld(int sx, int sy, bool centred);
    // The pet's scale that shows it at the side view's size to a camera that
    // far from the pet's plane.
    static float PetScaleAt(float cameraDistance) { return cameraDistance / kPetSizeDistance; }

    // One layer per child, back to front: "texture", "transparent", "y", "z"
    // and "scrollSpeed". Replaces the layers there were; null gives none.
    void LoadLayers(const XmlNode* layers);
    void Release();

    // The spring step toward the target; returns target - the new position.
    float UpdateScroll(float seconds, float target);
    // Every layer but the last, and the last (the pet is drawn between).
    void RenderBackLayers();
    void RenderFrontLayer();

    float GetScrollPos() const { return m_scrollPos; }
    float GetLastDiff() const { return m_lastDiff; }
    int GetLayerCount() const { return static_cast<int>(m_layers.size()); }
    const ParallaxLayer& GetLayer(int index) const { return *m_layers[static_cast<size_t>(index)]; }

private:
    std::vector<std::unique_ptr<ParallaxLayer>> m_layers;
    float m_scrollPos = 0.0f;
    float m_lastDiff = 0.0f;
};
